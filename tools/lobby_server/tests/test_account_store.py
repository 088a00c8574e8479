"""The account store survives restarts and a kill in the middle of a write."""

import asyncio
import contextlib
import errno
import gc
import io
import json
import os
import random
import socket
import sqlite3
import stat
import subprocess
import sys
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from unittest import mock

from lobbyserver.accounts import (AccountStore, PendingWrite, StoreError, StoreWriteError, _commit, database_path,
                                  password_hash)
from lobbyserver.app import Config, Server
from lobbyserver.eventlog import RotatingFile
from tests import rawclient as rc
from tests.patience import PATIENCE
from tests.serverproc import ServerProcess, StoreCase, stored_accounts
from tests.test_players import BUDDY_ACK, PLAYER_IMAGE, PLAYER_LIST, items_of, list_players

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KILLS = 20          # servers killed in the middle of registrations, each at a point of its own
KILL_LANES = 4      # stores those kills go to side by side

# The store as servers wrote it before accounts kept their user id.
OLD_SCHEMA = """
CREATE TABLE accounts (name TEXT PRIMARY KEY, key TEXT NOT NULL, hash TEXT NOT NULL,
    location TEXT, comment TEXT, picture TEXT, coins INTEGER, other TEXT NOT NULL DEFAULT '{}');
CREATE TABLE relations (name TEXT NOT NULL, kind TEXT NOT NULL, other TEXT NOT NULL,
    PRIMARY KEY (name, kind, other));
"""


class OlderPython:
    """A connection whose errors do not name SQLite's error, as before Python 3.11: only their
    text tells which it is."""

    def __init__(self, db):
        self._db = db

    def execute(self, *args):
        try:
            return self._db.execute(*args)
        except sqlite3.OperationalError as err:
            raise sqlite3.OperationalError(str(err)) from None

    def __getattr__(self, name):
        return getattr(self._db, name)


class Persistence(StoreCase, unittest.TestCase):
    def test_the_standings_are_made_before_the_server_listens_and_take_in_every_later_change(self):
        # Made by the first list or challenge instead, their walk over a large store held every
        # other client meanwhile.
        server = Server(Config(accounts=self.path, port=0, game_port=0), io.StringIO())

        async def made_at_start():
            await server.start()
            made = "_standings_cache" in vars(server.lobby)
            # Two accounts made between two looks: the next look counts both.
            for i, name in enumerate(("alice", "bob")):
                await server.accounts.create(name, "k", "%032x" % i)
            counted = server.lobby.standings().higher(-1)
            await server.stop()
            return made, counted
        self.assertEqual(asyncio.run(made_at_start()), (True, 2))

    def test_registered_and_seeded_accounts_survive_a_restart(self):
        first = self.start("--account", "alice:secret")
        client = self.connect(first)
        client.send(rc.message(107, rc.text("bob_42")))
        key = client.expect(108).text(1)
        hashed = rc.md5_hash("pw", key)
        client.send(rc.message(109, rc.text("bob_42"), rc.text(""), rc.text(hashed), rc.integer(0),
                               rc.text(""), rc.text("")))
        self.assertEqual(client.expect(110).int(0), 0)
        client.close()
        self.assertEqual(first.stop(), 0)

        second = self.start()
        client = self.connect(second)
        client.send(rc.login("bob_42", hashed))
        self.assertGreater(client.expect(rc.LOGIN_ACK_ID).int(0), 0)
        client.send(rc.get_random_key("alice"))
        alice_key = client.expect(rc.RANDOM_KEY_ID).text(0)
        other = self.connect(second)
        other.send(rc.login("alice", rc.md5_hash("secret", alice_key)))
        self.assertGreater(other.expect(rc.LOGIN_ACK_ID).int(0), 0)

    def register(self, client, name, password):
        """ConfirmUserName then ConfirmEmail; the hash, once the server acknowledged it."""
        client.send(rc.message(107, rc.text(name)))
        hashed = rc.md5_hash(password, client.expect(108).text(1))
        client.send(rc.message(109, rc.text(name), rc.text(""), rc.text(hashed), rc.integer(0),
                               rc.text(""), rc.text("")))
        return hashed, client

    def login(self, server, name, password="pw"):
        """A logged-in client of the account and its user id."""
        client = self.connect(server)
        client.send(rc.get_random_key(name))
        client.send(rc.login(name, rc.md5_hash(password, client.expect(rc.RANDOM_KEY_ID).text(0))))
        return client, client.expect(rc.LOGIN_ACK_ID).int(0)

    @staticmethod
    def everyone(client):
        """{name: (user id, followers, picture)} of the list of every player."""
        client.send(list_players(0, 0, 50))
        rows = items_of(client.expect(PLAYER_LIST))
        pictures = {}
        for _ in rows:
            image = client.expect(PLAYER_IMAGE)
            pictures[image.int(0)] = image.fields()[2]
        return {name: (user_id, stats[6], pictures[user_id]) for user_id, name, _flags, stats in rows}

    def test_ids_pictures_and_follows_outlive_a_restart_and_no_guest_takes_a_stored_id(self):
        first = self.start("--account", "alpha1:pw")
        _hashed, client = self.register(self.connect(first), "bravo2", "pw")
        self.assertEqual(client.expect(110).int(0), 0)
        alpha, alpha_id = self.login(first, "alpha1")
        bravo, bravo_id = self.login(first, "bravo2")
        bravo.send(rc.message(21, rc.integer(alpha_id), rc.integer(bravo_id), rc.integer(1), rc.integer(0),
                              rc.text("")))
        bravo.expect(BUDDY_ACK)
        before = self.everyone(alpha)
        self.assertEqual(first.stop(), 0)

        second = self.start()
        # A guest logs in first and the accounts in the other order: each keeps its own id.
        guest, guest_id, _name = rc.guest(second.lobby_port)
        self.addCleanup(guest.close)
        _bravo, bravo_again = self.login(second, "bravo2")
        alpha, alpha_again = self.login(second, "alpha1")
        self.assertEqual((alpha_again, bravo_again), (alpha_id, bravo_id))
        self.assertNotIn(guest_id, (alpha_id, bravo_id))
        after = self.everyone(alpha)
        self.assertEqual({n: after[n] for n in ("alpha1", "bravo2")}, {n: before[n] for n in ("alpha1", "bravo2")})
        self.assertEqual(after["alpha1"][1], 1, "bravo2 still follows alpha1")
        # A later registration takes an id nobody had.
        _hashed, client = self.register(self.connect(second), "charlie3", "pw")
        self.assertEqual(client.expect(110).int(0), 0)
        self.assertNotIn(self.login(second, "charlie3")[1], (alpha_id, bravo_id, guest_id))

    def test_a_follow_the_store_cannot_take_is_answered_as_not_made_and_is_not_kept(self):
        # The lock wait (BUSY_TIMEOUT) is longer than a started message may stay incomplete.
        first = self.start("--account", "alpha1:pw", "--account", "bravo2:pw", "--partial-timeout", "4")
        alpha, alpha_id = self.login(first, "alpha1")
        bravo, bravo_id = self.login(first, "bravo2")

        request = rc.message(21, rc.integer(alpha_id), rc.integer(bravo_id), rc.integer(1), rc.integer(0),
                             rc.text(""))

        def follow():
            bravo.send(request)
            return bravo.expect(BUDDY_ACK, 30).int(3)
        # Another process holds the store's write lock until the server gives up waiting for it.
        other = sqlite3.connect(os.path.join(self.dir, "accounts.sqlite3"), isolation_level=None)
        other.execute("BEGIN IMMEDIATE")
        # So is a registration meanwhile: its mail, written first, is taken back.
        carol = self.connect(first)
        carol.send(rc.message(107, rc.text("carol3")))
        carol.send(rc.message(109, rc.text("carol3"), rc.text("carol@example.org"),
                              rc.text(rc.md5_hash("pw", carol.expect(108).text(1))), rc.integer(0), rc.text(""),
                              rc.text("")))
        # A message begun behind the follow and ended while the follow waits is whole by the
        # time the server reads on: it is answered, not closed as incomplete.
        echo = rc.message(44, rc.integer(-5))
        bravo.send(request + echo[:3])
        first.wait_for("in", name="BuddyRequest")
        bravo.send(echo[3:])
        refused = bravo.expect(BUDDY_ACK, 30).int(3)
        bravo.expect_bytes(echo)
        other.execute("ROLLBACK")
        other.close()
        # A request's wait for the store counts from when that request came, not from the
        # connection's first bytes, more than the lock wait ago by now.
        other = sqlite3.connect(os.path.join(self.dir, "accounts.sqlite3"), isolation_level=None,
                                check_same_thread=False)
        other.execute("BEGIN IMMEDIATE")
        threading.Timer(0.3, other.execute, ("ROLLBACK",)).start()
        self.assertEqual(follow(), 0)
        other.close()
        bravo.send(rc.message(21, rc.integer(alpha_id), rc.integer(bravo_id), rc.integer(1), rc.integer(1),
                              rc.text("")))
        self.assertEqual(bravo.expect(BUDDY_ACK, 30).int(3), 1)   # and taken back
        self.assertEqual(refused, 1, "acknowledged as still not followed")
        self.assertEqual(carol.expect(110).int(0), -4)
        self.assertEqual(os.listdir(os.path.join(self.dir, "mail")), [])
        self.assertEqual(len(first.events("store_error")), 2)
        self.assertEqual(first.violations(), [])
        self.assertEqual(self.everyone(alpha)["alpha1"][1], 0)
        self.assertEqual(first.stop(), 0)
        second = self.start()
        alpha, _ = self.login(second, "alpha1")
        self.assertEqual(self.everyone(alpha)["alpha1"][1], 0)
        bravo, _ = self.login(second, "bravo2")
        self.assertEqual(follow(), 0)
        self.assertEqual(self.everyone(alpha)["alpha1"][1], 1)

    def test_an_older_database_keeps_every_account_and_numbers_them_in_row_order(self):
        database = os.path.join(self.dir, "accounts.sqlite3")
        db = sqlite3.connect(database)
        db.executescript(OLD_SCHEMA)
        names = ["zulu", "alpha", "mike"]
        db.executemany("INSERT INTO accounts (name, key, hash) VALUES (?, 'k', ?)",
                       [(name, password_hash("pw", "k")) for name in names])
        db.execute("INSERT INTO relations VALUES ('alpha', 'follows', 'zulu')")
        db.commit()
        db.close()
        server = self.start("--accounts", database)
        guest, guest_id, _name = rc.guest(server.lobby_port)
        self.addCleanup(guest.close)
        ids = {name: self.login(server, name)[1] for name in reversed(names)}
        self.assertEqual(ids, {"zulu": 1001, "alpha": 1002, "mike": 1003})
        self.assertEqual(guest_id, 1004)
        self.assertEqual(server.stop(), 0)
        store = AccountStore(database)
        store.close()
        self.assertEqual((store.ids, store.accounts["alpha"]["follows"]), (ids, ["zulu"]))

    def test_an_older_database_without_accounts_starts_and_numbers_from_the_first_id(self):
        database = os.path.join(self.dir, "accounts.sqlite3")
        db = sqlite3.connect(database)
        db.executescript(OLD_SCHEMA)
        db.close()
        server = self.start("--accounts", database)
        _hashed, client = self.register(self.connect(server), "alpha1", "pw")
        self.assertEqual(client.expect(110).int(0), 0)
        self.assertEqual(self.login(server, "alpha1")[1], 1001)
        self.assertEqual(server.stop(), 0)
        self.assertEqual(self.login(self.start("--accounts", database), "alpha1")[1], 1001)

    def test_no_acknowledged_registration_is_lost_to_kill_9(self):
        # The kills go to stores side by side: a start is most of a round's time, and one
        # store's rounds need not wait for another's.
        def kill_rounds(lane):
            rng = random.Random(64 + lane)
            folder = os.path.join(self.dir, "lane%d" % lane)
            os.mkdir(folder)
            args = ("--accounts", os.path.join(folder, "accounts.json"))
            acknowledged = {}
            for round_number in range(KILLS // KILL_LANES):
                server = ServerProcess(*args, workdir=folder)
                client = rc.connected(server.lobby_port)
                try:
                    for i in range(rng.randrange(6)):
                        name = "l%d_r%02d_%d" % (lane, round_number, i)
                        hashed, _ = self.register(client, name, "pw")
                        self.assertEqual(client.expect(110).int(0), 0)
                        acknowledged[name] = hashed
                    # The next registration is under way when the server dies.
                    name = "l%d_r%02d_x" % (lane, round_number)
                    if rng.random() < 0.5:
                        client.send(rc.message(107, rc.text(name)))
                    else:
                        self.register(client, name, "pw")
                finally:
                    server.kill()
                    server.stop()
                    client.close()
            server = ServerProcess(*args, workdir=folder)
            try:
                for name, hashed in acknowledged.items():
                    client = rc.connected(server.lobby_port)
                    client.send(rc.login(name, hashed))
                    logged_in = client.expect(rc.LOGIN_ACK_ID).int(0)
                    client.close()
                    self.assertGreater(logged_in, 0, name)
            finally:
                server.stop()
            return len(acknowledged)

        with ThreadPoolExecutor(KILL_LANES) as lanes:
            self.assertGreater(sum(lanes.map(kill_rounds, range(KILL_LANES))), 20)

    def test_an_older_json_store_is_read_once_into_the_database(self):
        alice = {"key": "k1", "hash": password_hash("pw", "k1"), "location": "Harbour",
                 "follows": ["bob"], "blocks": ["bob"], "custom": [1, 2],
                 "matches": [{"opponent": "bob", "result": 1, "time": 1700000000}],
                 "shop": {"coins": 40, "items": {"21": {"amount": 2, "enabled": 1}}}}
        bob = {"key": "k2", "hash": password_hash("x", "k2")}
        with open(self.path, "w", encoding="utf-8") as f:
            json.dump({"version": 1, "accounts": {"alice": alice, "bob": bob}}, f)
        database = os.path.join(self.dir, "accounts.sqlite3")
        server = self.start("--accounts", database)   # the JSON beside it is migrated
        client = self.connect(server)
        client.send(rc.login("alice", alice["hash"]))
        self.assertGreater(client.expect(rc.LOGIN_ACK_ID).int(0), 0)
        self.assertEqual(server.stop(), 0)
        # A start killed after the new store's commit, before its rename, leaves it under its
        # temporary name and the JSON as it was: the next start makes the store afresh.
        os.rename(database, database + ".migrating")
        stored_accounts(database)
        self.assertFalse(os.path.lexists(database + ".migrating"))
        with open(self.path, "w", encoding="utf-8") as f:
            json.dump({"version": 1, "accounts": {}}, f)   # read once: no longer looked at
        for path in (database, self.path):
            store = AccountStore(path)
            store.close()
            alice["matches"][0]["points"] = 3
            self.assertEqual(store.accounts, {"alice": alice, "bob": bob})
            self.assertEqual(store.ids, {"alice": 1001, "bob": 1002})   # in the file's order
        self.assertEqual(database_path(self.path), database)

    def test_only_a_log_file_of_its_own_moves_aside_at_its_size_and_keeps_three_older_parts(self):
        def logged(folder, log):
            """Starts a server with the log in a folder of its own, past its size; the folder's names."""
            server = self.start("--log", log, "--log-max-bytes", "2000")
            server.proc.stdin.write(b"input\n")   # only its end stops the server
            server.proc.stdin.flush()
            for _ in range(30):
                client, _id, _name = rc.guest(server.lobby_port)
                client.close()
            server.proc.stdin.close()   # its end stops it; nothing held it up on the way
            self.assertEqual(server.proc.wait(PATIENCE), 0)
            self.assertEqual(server.proc.stderr.read(), b"")
            server.stop()
            return sorted(os.listdir(folder))

        folder = self.folder("file")
        # What a rotation cut short by a kill left is its own: it does not stop the next one.
        with open(os.path.join(folder, "server.log.new"), "w") as f:
            f.write("cut short\n")
        parts = logged(folder, os.path.join(folder, "server.log"))
        self.assertEqual(parts, ["server.log", "server.log.1", "server.log.2", "server.log.3"])
        for part in parts:
            with open(os.path.join(folder, part), encoding="utf-8") as f:
                text = f.read()
            self.assertLessEqual(len(text), 2000)
            self.assertTrue(all(json.loads(line)["event"] for line in text.splitlines()))
        # A device (as /dev/null is) and a FIFO are only written: nothing moves, nothing is made
        # beside them, also through a link.
        for kind in ("device", "FIFO", "link to a device"):
            with self.subTest(kind):
                folder = self.folder(kind)
                log = os.path.join(folder, "log")
                if kind == "FIFO":
                    os.mkfifo(log)
                    lines = []

                    def read():
                        with open(log, "rb") as fifo:   # until the server closes it
                            lines.extend(fifo)
                    reader = threading.Thread(target=read)
                    reader.start()
                else:
                    self.device(log)
                if kind == "link to a device":
                    os.symlink(log, os.path.join(folder, "link"))
                before = os.lstat(log)
                self.assertEqual(logged(folder, os.path.join(folder, "link" if "link" in kind else "log")),
                                 ["link", "log"] if "link" in kind else ["log"])
                self.assertTrue(os.path.samestat(os.lstat(log), before))
                self.assertEqual(os.lstat(log).st_mode, before.st_mode)
                if kind == "FIFO":
                    reader.join(PATIENCE)
                    self.assertGreater(sum(map(len, lines)), 2000)
                    self.assertEqual(json.loads(lines[-1])["event"], "shutdown")
        # A link to a file, or to nothing, is refused: moving the file would rename elsewhere.
        # So is another user's file.
        folder = self.folder("links")
        with open(os.path.join(folder, "target"), "w") as f:
            f.write("kept")
        cases = [("to-target", b"symbolic link to a file"), ("to-nothing", b"symbolic link")]
        os.symlink(os.path.join(folder, "target"), os.path.join(folder, "to-target"))
        os.symlink(os.path.join(folder, "nothing"), os.path.join(folder, "to-nothing"))
        if os.geteuid() == 0:
            self.others(os.path.join(folder, "others"))
            cases.append(("others", b"a file of user 65534"))

        def state(name):
            status = os.lstat(os.path.join(folder, name))
            return status.st_ino, status.st_mode, status.st_uid, status.st_size, status.st_mtime_ns
        for name, words in cases:
            before = state(name)
            proc = subprocess.run([sys.executable, os.path.join(ROOT, "server.py"), "--port", "0", "--game-port",
                                   "0", "--log", os.path.join(folder, name), "--exit-with-stdin"], input=b"",
                                  capture_output=True, timeout=PATIENCE)
            self.assertEqual(proc.returncode, 2, proc.stderr)
            self.assertIn(words, proc.stderr)
            self.assertNotIn(b"Traceback", proc.stderr)
            self.assertEqual(state(name), before)
        self.assertEqual(sorted(os.listdir(folder)), sorted(["target"] + [name for name, _ in cases]))
        with open(os.path.join(folder, "target")) as f:
            self.assertEqual(f.read(), "kept")
        # A log that cannot be opened at all is told the same way.
        proc = subprocess.run([sys.executable, os.path.join(ROOT, "server.py"), "--port", "0", "--game-port", "0",
                               "--log", os.path.join(folder, "nothing", "log"), "--exit-with-stdin"], input=b"",
                              capture_output=True, timeout=PATIENCE)
        self.assertEqual(proc.returncode, 2, proc.stderr)
        self.assertIn(b"cannot open the log", proc.stderr)
        self.assertNotIn(b"Traceback", proc.stderr)

    def test_a_log_does_not_move_aside_while_a_name_it_uses_is_not_its_own(self):
        outside = os.path.join(self.dir, "outside")
        with open(outside, "w") as f:
            f.write("kept")
        plantings = (("log.1", lambda p: os.symlink(outside, p), "a symbolic link"), ("log.2", os.mkdir, "a folder"),
                     ("log.3", os.mkfifo, "a FIFO"), ("log.new", self.device, "a character device"),
                     ("log.drop", self.others, "a file of user 65534"),
                     ("log.1", lambda p: os.symlink("none", p), "a symbolic link"))
        for name, plant, words in plantings:
            with self.subTest(name), contextlib.redirect_stderr(io.StringIO()) as told:
                folder = self.folder(name + str(plantings.index((name, plant, words))))
                log = os.path.join(folder, "log")
                stream = RotatingFile(log, 100)
                self.addCleanup(stream.close)
                plant(os.path.join(folder, name))
                before = os.lstat(os.path.join(folder, name))
                for n in range(10):
                    stream.write("%02d" % n * 20 + "\n")
                self.assertEqual(sorted(os.listdir(folder)), sorted(["log", name]))
                self.assertTrue(os.path.samestat(os.lstat(os.path.join(folder, name)), before))
                self.assertEqual(os.path.getsize(log), 410)   # grows on
                self.assertEqual(len(told.getvalue().splitlines()), 1, told.getvalue())
                self.assertIn("%s is %s" % (name, words), told.getvalue())
                # Taken away, the next line moves the log aside.
                (os.rmdir if os.path.isdir(os.path.join(folder, name)) else os.unlink)(os.path.join(folder, name))
                stream.write("x" * 40 + "\n")
                self.assertEqual(sorted(os.listdir(folder)), ["log", "log.1"])
                # Held up again after that, it is told again.
                os.mkdir(os.path.join(folder, "log.new"))
                for n in range(10):
                    stream.write("%02d" % n * 20 + "\n")
                self.assertEqual(len(told.getvalue().splitlines()), 2, told.getvalue())
                self.assertIn("log.new", told.getvalue().splitlines()[-1])
        # Nor while its own name holds another file than the one it writes.
        folder = self.folder("taken")
        stream = RotatingFile(os.path.join(folder, "log"), 100)
        self.addCleanup(stream.close)
        os.unlink(os.path.join(folder, "log"))
        os.symlink(outside, os.path.join(folder, "log"))
        with contextlib.redirect_stderr(io.StringIO()) as told:
            for n in range(10):
                stream.write("%02d" % n * 20 + "\n")
        self.assertEqual(os.listdir(folder), ["log"])
        self.assertTrue(os.path.islink(os.path.join(folder, "log")))
        self.assertIn("no longer the file it writes", told.getvalue())
        with open(outside) as f:
            self.assertEqual(f.read(), "kept")
        os.unlink(os.path.join(folder, "log"))   # nor another file of its own
        with open(os.path.join(folder, "log"), "w") as f:
            f.write("another\n")
        with contextlib.redirect_stderr(io.StringIO()):
            for n in range(10):
                stream.write("%02d" % n * 20 + "\n")
        self.assertEqual(os.listdir(folder), ["log"])
        with open(os.path.join(folder, "log")) as f:
            self.assertEqual(f.read(), "another\n")
        # A log someone removed is made anew at its name when it would move aside.
        folder = self.folder("removed")
        stream = RotatingFile(os.path.join(folder, "log"), 100)
        self.addCleanup(stream.close)
        os.unlink(os.path.join(folder, "log"))
        with contextlib.redirect_stderr(io.StringIO()) as told:
            for n in range(3):
                stream.write("%02d" % n * 20 + "\n")
        self.assertEqual(os.listdir(folder), ["log"])
        with open(os.path.join(folder, "log")) as f:
            self.assertEqual(f.read(), "02" * 20 + "\n")
        self.assertEqual(told.getvalue(), "")

    def folder(self, name):
        path = os.path.join(self.dir, name)
        os.mkdir(path)
        return path

    def others(self, path):
        """A file of another user."""
        with open(path, "w") as f:
            f.write("another's")
        try:
            os.chown(path, 65534, 65533)   # a group of another number: the message names the user
        except PermissionError:
            self.skipTest("no other user's file can be made here (not root)")

    def device(self, path):
        """A character device as /dev/null is (1, 3), made in the test's own folder."""
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            self.skipTest("device nodes cannot be made here (mknod is not permitted)")

    def test_a_rotation_that_fails_at_any_step_keeps_every_part_and_each_one_closes_its_file(self):
        log = os.path.join(self.dir, "run.log")
        stream = RotatingFile(log, 100)
        self.addCleanup(stream.close)
        for n in range(6):
            stream.write(("%02d" % n) * 30 + "\n")   # one line per part: the current and three older
        parts = {}
        for name in os.listdir(self.dir):
            with open(os.path.join(self.dir, name)) as f:
                parts[name] = f.read()
        self.assertEqual(sorted(parts), ["run.log", "run.log.1", "run.log.2", "run.log.3"])
        descriptors = len(os.listdir("/proc/self/fd"))
        real_replace = os.replace
        # Each step in turn fails (the last, the new file into place, included), for ten lines each.
        for step in range(5):
            moved = []

            def replace(source, target):
                moved.append(source)
                if len(moved) == step + 1:   # once per line: the moves back work
                    raise OSError(errno.EIO, "injected")
                real_replace(source, target)
            with mock.patch("os.replace", replace):
                for _ in range(10):
                    moved.clear()
                    stream.write("x" * 10 + "\n")
            with open(log) as f:
                current = f.read()
            self.assertEqual(sorted(os.listdir(self.dir)), sorted(parts), "step %d" % step)
            for name, text in parts.items():
                with open(os.path.join(self.dir, name)) as f:
                    self.assertEqual(f.read(), text + ("x" * 10 + "\n") * 10 * (step + 1) if name == "run.log"
                                     else text, "step %d: %s" % (step, name))
            self.assertTrue(current.endswith("x" * 10 + "\n"))
        # Neither the rotations that fail nor those that work leave a descriptor behind.
        self.assertEqual(len(os.listdir("/proc/self/fd")), descriptors)
        for n in range(50):
            stream.write("%03d" % n * 40 + "\n")
        self.assertEqual(len(os.listdir("/proc/self/fd")), descriptors)
        # Started again (as after a kill), the log counts what it holds; a part takes lines up to
        # its size, whole.
        again = RotatingFile(log, 100)
        self.addCleanup(again.close)
        for line in ("a" * 59 + "\n", "b" * 39 + "\n", "c" * 9 + "\n"):
            again.write(line)
        with open(log + ".1") as f:
            self.assertEqual(f.read(), "a" * 59 + "\n" + "b" * 39 + "\n")
        with open(log + ".2") as f:
            self.assertEqual(f.read(), "%03d" % 49 * 40 + "\n")
        # A first line past the size is written; nothing empty moves aside before it.
        first = RotatingFile(os.path.join(self.dir, "first.log"), 100)
        self.addCleanup(first.close)
        first.write("d" * 150 + "\n")
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n.startswith("first")), ["first.log"])

    def test_kill_during_writes_leaves_a_complete_store(self):
        writer = ("import sys; sys.path.insert(0, %r)\n"
                  "import asyncio\n"
                  "from lobbyserver.accounts import AccountStore\n"
                  "store = AccountStore(%r)\n"
                  "i = first = len(store.accounts) + 1\n"
                  "while True:\n"
                  "    asyncio.run(store.create('user%%05d' %% i, 'key%%d' %% i, '%%032x' %% i))\n"
                  "    if i == first:   # each kill comes after a write of this run\n"
                  "        print('go', flush=True)\n"
                  "    i += 1\n") % (ROOT, self.path)
        for delay in (0.05, 0.13, 0.21, 0.3):
            proc = subprocess.Popen([sys.executable, "-c", writer], stdout=subprocess.PIPE)
            proc.stdout.readline()
            time.sleep(delay)
            proc.kill()
            proc.wait(PATIENCE)
            proc.stdout.close()
            accounts = stored_accounts(self.path)
            numbers = sorted(int(name[4:]) for name in accounts)
            self.assertEqual(numbers, list(range(1, len(numbers) + 1)))   # one whole version
            for n in numbers:
                self.assertEqual(accounts["user%05d" % n], {"key": "key%d" % n, "hash": "%032x" % n})
        self.assertGreater(len(numbers), 0)
        server = self.start()
        self.assertEqual([f for f in os.listdir(self.dir) if f.endswith(".tmp")], [])
        client = self.connect(server)
        client.send(rc.login("user00001", "%032x" % 1))
        self.assertGreater(client.expect(rc.LOGIN_ACK_ID).int(0), 0)

    def test_unreadable_store_is_refused_and_kept(self):
        with open(self.path, "w") as f:
            f.write('{"accounts": {"x": ')
        with self.assertRaises(StoreError):
            AccountStore(self.path)
        proc = subprocess.run([sys.executable, os.path.join(ROOT, "server.py"), "--port", "0",
                               "--game-port", "0", "--accounts", self.path, "--log", os.devnull],
                              capture_output=True, timeout=PATIENCE)
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"unreadable", proc.stderr)
        with open(self.path) as f:
            self.assertEqual(f.read(), '{"accounts": {"x": ')
        # A database refused at its opening or its load keeps no connection open on it.
        for name, damage in (("garbage", None), ("no columns", "CREATE TABLE accounts (name TEXT)")):
            with self.subTest(name):
                database = os.path.join(self.dir, name + ".sqlite3")
                if damage is None:
                    with open(database, "wb") as f:
                        f.write(b"not a database" * 100)
                else:
                    db = sqlite3.connect(database)
                    db.execute(damage)
                    db.close()
                with self.assertRaises(StoreError) as refusal:
                    AccountStore(database)
                open_files = [os.path.realpath("/proc/self/fd/" + fd) for fd in os.listdir("/proc/self/fd")]
                self.assertNotIn(os.path.realpath(database), open_files, refusal.exception)

    def test_damaged_stores_stop_the_start_with_a_message_and_are_kept(self):
        def refused(path, contents, words):
            with open(path, "w", encoding="utf-8") as f:
                f.write(contents)
            proc = subprocess.run([sys.executable, os.path.join(ROOT, "server.py"), "--port", "0",
                                   "--game-port", "0", "--accounts", path, "--log", os.devnull],
                                  capture_output=True, timeout=PATIENCE)
            self.assertEqual(proc.returncode, 2, proc.stderr)
            self.assertNotIn(b"Traceback", proc.stderr)
            self.assertIn(words, proc.stderr)
            with open(path, encoding="utf-8") as f:
                self.assertEqual(f.read(), contents)
            self.assertEqual(os.listdir(self.dir), [os.path.basename(path)])   # nothing made beside it
            os.unlink(path)
        # An empty file is no new store: this server makes its store beside it, then renames it.
        refused(os.path.join(self.dir, "accounts.sqlite3"), "", b"empty (0 bytes)")
        alice = {"key": "k", "hash": password_hash("pw", "k"), "shop": {"coins": 1 << 64, "items": {}}}
        refused(self.path, json.dumps({"accounts": {"alice": alice}}), b"does not fit 64 bits")
        refused(self.path, '{"accounts": ' + "[" * 100000 + "]" * 100000 + "}", b"nested too deeply")
        self.assertEqual(os.listdir(self.dir), [])
        # What is not a file of the server's own at the store's names (a link, a FIFO, a device,
        # another user's file) is refused before anything changes, and left as it is.
        database = os.path.join(self.dir, "accounts.sqlite3")
        outside = self.folder("outside")
        for name, plant, words in (("", lambda p: os.symlink(os.path.join(outside, "db"), p), b"a symbolic link"),
                                   ("-wal", os.mkfifo, b"a FIFO"),
                                   ("-shm", lambda p: os.symlink(os.path.join(outside, "shm"), p), b"a symbolic link"),
                                   (".migrating", self.device, b"a character device"),
                                   ("", self.others, b"a file of user 65534")):
            with self.subTest(name):
                plant(database + name)
                before = os.lstat(database + name)
                proc = subprocess.run([sys.executable, os.path.join(ROOT, "server.py"), "--port", "0", "--game-port",
                                       "0", "--accounts", database, "--log", os.devnull, "--exit-with-stdin"],
                                      input=b"", capture_output=True, timeout=PATIENCE)
                self.assertEqual(proc.returncode, 2, proc.stderr)
                self.assertIn(b"sqlite3%s is %s, not this server's own; it is left as it is" % (name.encode(), words),
                              proc.stderr)
                self.assertTrue(os.path.samestat(os.lstat(database + name), before))
                self.assertEqual(sorted(os.listdir(self.dir)), sorted(["outside", "accounts.sqlite3" + name]))
                os.unlink(database + name)
        self.assertEqual(os.listdir(outside), [])

    def test_a_standard_input_whose_end_cannot_be_waited_for_stops_the_start_naming_it(self):
        # The system's poll refuses a regular file and /dev/null, at their end at once or never;
        # a closed standard input is none at all.
        given = os.path.join(self.dir, "input")
        with open(given, "w") as f:
            f.write("x")
        closed = ["sh", "-c", 'exec "$@" <&-', "sh"]
        for path, words, starter in ((os.devnull, b"it is /dev/null", []), (given, b"it is a regular file", []),
                                     (os.devnull, b"it is closed", closed)):
            with open(path, "rb") as source:
                proc = subprocess.run(starter + [sys.executable, os.path.join(ROOT, "server.py"), "--port", "0",
                                                 "--game-port", "0", "--accounts", self.path, "--log",
                                                 os.path.join(self.dir, "server.log"), "--exit-with-stdin"],
                                      stdin=source, capture_output=True, timeout=PATIENCE)
            self.assertEqual(proc.returncode, 2, proc.stderr)
            self.assertIn(b"--exit-with-stdin cannot wait for the end of standard input: " + words, proc.stderr)
            self.assertNotIn(b"Traceback", proc.stderr)
            self.assertEqual(os.listdir(self.dir), ["input"])   # before anything is made
        # Nor does one that cannot listen where it is told to.
        taken = socket.socket()
        self.addCleanup(taken.close)
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        proc = subprocess.run([sys.executable, os.path.join(ROOT, "server.py"), "--port", str(taken.getsockname()[1]),
                               "--game-port", "0", "--log", os.devnull, "--exit-with-stdin"], input=b"",
                              capture_output=True, timeout=PATIENCE)
        self.assertEqual(proc.returncode, 2, proc.stderr)
        self.assertIn(b"lobby server: cannot listen: ", proc.stderr)
        self.assertNotIn(b"Traceback", proc.stderr)

    def test_a_write_on_a_full_disk_is_told_as_such_and_changes_nothing(self):
        for connection in (lambda db: db, OlderPython):
            with self.subTest(connection=connection.__name__):
                path = os.path.join(self.dir, "%s.sqlite3" % connection.__name__)
                store = AccountStore(path)
                self.addCleanup(store.close)
                store._db = connection(store._db)
                asyncio.run(store.create("alice", "k", "%032x" % 1))
                store._db.execute("PRAGMA max_page_count = %d" % store._db.execute("PRAGMA page_count").fetchone()[0])
                names = ["alice"]
                with self.assertRaises(OSError) as caught:
                    for i in range(2, 200):
                        names.append("user%03d" % i)
                        asyncio.run(store.create(names[-1], "k" * 2000, "%032x" % i))
                self.assertIn("disk full", str(caught.exception))
                self.assertNotIn("rollback", str(caught.exception))
                store.close()
                self.assertEqual(list(stored_accounts(path)), names[:-1])

    def test_the_writer_s_lock_wait_and_the_writes_a_stop_leaves(self):
        # A stop's last write takes the results its cancelled tries have not written, each once.
        store = AccountStore(self.path)
        asyncio.run(store.create("alice", "k", "%032x" % 1))
        written, waiting = (store.add_match("alice", "bob", result, 100) for result in (1, -1))
        asyncio.run(written.attempt())
        self.assertEqual(asyncio.run(PendingWrite.store_all(store, [written, waiting], time.monotonic())), 0)
        store.close()
        self.assertEqual([m["result"] for m in stored_accounts(self.path)["alice"]["matches"]], [1, -1])
        database = database_path(self.path)
        other = sqlite3.connect(database, isolation_level=None, check_same_thread=False)
        self.addCleanup(other.close)
        db = sqlite3.connect(database, isolation_level=None, timeout=0)
        self.addCleanup(db.close)

        def count(db):
            return db.execute("SELECT COUNT(*) FROM counters").fetchone()[0]
        before = count(db)
        log, printed = io.StringIO(), []
        served = Server(Config(accounts=database), log).accounts   # opened before the lock below
        served.start_writer()
        self.addCleanup(served.close)

        def write(db):
            db.execute("INSERT INTO counters VALUES ('n%d', 0)" % count(db))
        # The lock wait knows a busy store by the error's text where Python does not name it.
        other.execute("BEGIN IMMEDIATE")
        threading.Timer(0.3, other.execute, ("ROLLBACK",)).start()
        _commit(OlderPython(db), write, time.monotonic() + 10)
        other.execute("BEGIN IMMEDIATE")
        with self.assertRaises(StoreWriteError) as caught:
            _commit(OlderPython(db), write, time.monotonic() + 0.2)
        self.assertIn("locked", str(caught.exception))
        self.assertEqual(count(db), before + 1)

        # A try whose caller stopped waiting (a stop cancels them) still runs. The server's log
        # is told its failure: once it is done while the loop runs, or when the writer closes,
        # the loop's last step, before the loop could tell it; asyncio finds nothing to print.
        def told():
            return [json.loads(line)["error"] for line in log.getvalue().splitlines()
                    if json.loads(line)["event"] == "store_error"]

        async def stopped_callers():
            asyncio.get_running_loop().set_exception_handler(lambda loop, context: printed.append(context))
            try:
                first = asyncio.ensure_future(served._writer.write(write, deadline=time.monotonic() + 0.3))
                behind = asyncio.ensure_future(served._writer.write(write))
                await asyncio.sleep(0)
                behind.cancel()
                with self.assertRaises(StoreWriteError):
                    await first
                for _ in range(250):
                    if told():
                        break
                    await asyncio.sleep(0.02)
                self.assertEqual(told(), ["database is locked"])
                last = asyncio.ensure_future(served._writer.write(write))
                await asyncio.sleep(0)
                last.cancel()
            finally:
                served.close()
            self.assertEqual(told(), ["database is locked"] * 2)
        asyncio.run(stopped_callers())
        gc.collect()
        self.assertEqual(told(), ["database is locked"] * 2)
        self.assertEqual(printed, [])

    def test_seeding_keeps_the_key_and_updates_the_password(self):
        store = AccountStore(self.path)
        self.addCleanup(store.close)
        asyncio.run(store.seed("alice", "one"))
        key = store.key_for("alice")
        asyncio.run(store.seed("alice", "two"))
        reloaded = AccountStore(self.path)
        self.addCleanup(reloaded.close)
        self.assertEqual(reloaded.key_for("alice"), key)
        self.assertTrue(reloaded.check("alice", password_hash("two", key)))


if __name__ == "__main__":
    unittest.main()
