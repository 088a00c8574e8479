#!/usr/bin/env python3
"""How long the heaviest request of each kind holds the server: another client's echo delay
while one player sends it, with its targets reading their connections and with them not reading,
and while one player sends a burst of one small request, as many as one write of 64 KiB holds.

    python3 tools/lobby_server/stalltest.py [--accounts 10000] [--repeat 5] [--online 5000]
                                            [--relations 300000] [--crowd-only]

Starts the server on loopback with a store of that many accounts (each with a few matches and
follows) and a small shop, logs in the players each request names, and sends each request
--repeat times while a guest echoes Alive as fast as the server answers. Prints, per request,
the worst and the median echo delay in milliseconds, and the bytes its targets were sent over all repeats.
The bursts follow, each --repeat times, with the sender reading every answer.
Then, with --online guests logged in, the player lists of 100 rows (all, followed) of one guest
who follows 100 of them, how long each took to answer (its pictures included) and the echo
delays beside it, before and after that guest sent --relations follows and blocks of ids that
are no player, and the server's memory (RSS) before, after them and after he left.
A benchmark, not a test: the figures depend on the machine.
"""

import argparse
import json
import multiprocessing
import os
import select
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, ROOT)

from tests import rawclient as rc  # noqa: E402
from tests.shopcase import write_catalogue  # noqa: E402

COPIES = 16000              # one id this many times: the largest list a frame holds
TARGETS = 42                # players the challenges and gifts name
SMALL_RECEIVE_BUFFER = 4096  # bytes: a target that does not read fills this and stops
ALIVE = rc.message(44, rc.integer(-1))
BURST_END = rc.message(44, rc.integer(-2))   # answered after every request of a burst before it
BURST_BYTES = 1 << 16      # one write: as much as the server reads at once
NOBODY = 10 ** 8            # ids from here on are no player's
FOLLOWED = 100              # crowd players the lists' guest follows: a followed list of 100 rows
RELATION_BATCH = 1000       # relations sent before the guest reads what came back
# The crowd logs in and stays silent for the whole run: it is neither probed nor closed as idle.
CROWD_IDLE = ["--idle-probe", "86400", "--idle-close", "86400"]


def write_store(path, count):
    stamp = int(time.time())
    accounts = {}
    for i in range(count):
        accounts["load%06d" % i] = {
            "key": "k%d" % i, "hash": "%032x" % i,
            "follows": ["load%06d" % ((i + n) % count) for n in (1, 2, 3)],
            "matches": [{"opponent": "load%06d" % ((i + 1) % count), "result": r, "points": 3 * (r == 1),
                         "time": stamp - n} for n, r in enumerate((1, -1, 0, 1))]}
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"version": 1, "accounts": accounts}, f)


def start_server(folder, accounts):
    store = os.path.join(folder, "accounts.json")
    write_store(store, accounts)
    catalogue = write_catalogue(folder)
    proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "server.py"), "--port", "0", "--game-port", "0",
                             "--accounts", store, "--catalogue", catalogue, "--log", os.devnull,
                             "--exit-with-stdin"] + CROWD_IDLE, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    line = proc.stdout.readline()
    if not line:
        raise SystemExit("the server did not start")
    return proc, json.loads(line)["lobby_port"]


def _echo(port, pipe):
    """The echo guest's loop, in a process of its own: sharing the benchmark's process, it
    would hold up the measured client's reading for its turns of the interpreter's lock."""
    client, _id, _name = rc.guest(port)
    pipe.send(None)
    delays = []
    while True:
        if pipe.poll():
            if pipe.recv() == "stop":
                break
            pipe.send(delays)
            delays = []
        start = time.perf_counter()
        client.send(ALIVE)
        client.expect_bytes(ALIVE, timeout=60)
        delays.append(time.perf_counter() - start)
    client.close()


class Echo:
    """A guest that sends Alive and waits for its echo, over and over; take() gives the delays
    since the last take."""

    def __init__(self, port):
        self._pipe, theirs = multiprocessing.get_context("spawn").Pipe()
        self._process = multiprocessing.get_context("spawn").Process(target=_echo, args=(port, theirs), daemon=True)

    def start(self):
        self._process.start()
        self._pipe.recv()   # logged in
        self.take()

    def take(self):
        self._pipe.send("take")
        return self._pipe.recv()

    def stop(self):
        self._pipe.send("stop")
        self._process.join(60)


class Drain(threading.Thread):
    """Reads the targets' connections as a game does; counts the bytes."""

    def __init__(self, clients):
        super().__init__(daemon=True)
        self.socks = [c.sock for c in clients]
        self.bytes = 0
        self.running = True

    def run(self):
        while self.running:
            ready, _, _ = select.select(self.socks, [], [], 0.05)
            for sock in ready:
                try:
                    self.bytes += len(sock.recv(1 << 20))
                except OSError:
                    self.socks.remove(sock)


def requests(target_ids, item_ids):
    first = target_ids[0]
    make = lambda ids: rc.message(38, rc.integer(64), rc.int_list(ids), rc.text(""), tags={1: 0xA1})  # noqa: E731
    return [
        ("MakeChallenge, one id %d times" % COPIES, make([first] * COPIES)),
        ("MakeChallenge, %d players" % len(target_ids), make(target_ids)),
        ("GetTournamentScores, one id %d times" % COPIES, rc.message(14, rc.int_list([first] * COPIES),
                                                                    rc.integer(2), rc.integer(1))),
        ("GetTournamentScores, 100 players", rc.message(14, rc.int_list(list(range(1000, 1100))),
                                                       rc.integer(2), rc.integer(1))),
        ("ListPlayers, all, 100 rows", rc.message(19, rc.integer(0), rc.integer(0), rc.integer(100), rc.text(""),
                                                  rc.integer(0), rc.integer(0))),
        ("ListPlayers, all, header", rc.message(19, rc.integer(0), rc.integer(-1), rc.integer(0), rc.text(""),
                                                rc.integer(0), rc.integer(0))),
        ("ListPlayers, followed, 100 rows", rc.message(19, rc.integer(64), rc.integer(0), rc.integer(100),
                                                       rc.text(""), rc.integer(0), rc.integer(0))),
        ("GetLatestGameSessions", rc.message(74, rc.integer(64), rc.integer(6))),
        ("GetAchievementList", rc.message(10, rc.integer(0), rc.integer(5), rc.integer(0), rc.integer(64))),
        ("GetShopItems, 100 rows", rc.message(96, rc.integer(0), rc.integer(100), rc.integer(0))),
        ("GetShopItemImage, one id %d times" % COPIES, rc.message(99, rc.int_list([item_ids[0]] * COPIES),
                                                                 rc.integer(1))),
        ("GetShopItemImage, 40 ids", rc.message(99, rc.int_list((item_ids * 40)[:40]), rc.integer(1))),
        ("ConfirmBuyItem, gift to %d players" % len(target_ids),
         rc.message(104, rc.integer(item_ids[0]), rc.integer(1), rc.int_list(target_ids))),
        ("ConfirmBuyPlayerItems, one item %d times" % COPIES,
         rc.message(115, rc.integer(first), rc.integer(0), rc.int_list([item_ids[0]] * COPIES))),
        ("GetPossibleGiftItems", rc.message(113, rc.integer(first))),
    ]


def measure(port, reading, repeat):
    targets = []
    for _ in range(TARGETS):
        client = rc.RawClient(port, receive_buffer=None if reading else SMALL_RECEIVE_BUFFER)
        client.send(rc.CONNECTION)
        client.expect_bytes(rc.CONNECT_ACK)
        client.send(rc.GUEST_LOGIN)
        targets.append((client, client.expect(rc.LOGIN_ACK_ID).int(0)))
    sender, _id, _name = rc.guest(port)
    drain = Drain([c for c, _ in targets])
    if reading:
        drain.start()
    echo = Echo(port)
    echo.start()
    rows = []
    for name, request in requests([uid for _, uid in targets], [11, 12, 21, 31]):
        worst, medians, before = 0.0, [], drain.bytes
        for _ in range(repeat):
            echo.take()
            sender.send(request + ALIVE)
            while True:   # what it sent back, then the echo that comes after it
                if sender.recv(timeout=120).data == ALIVE:
                    break
            time.sleep(0.05)   # a few more echoes after the request was handled
            delays = echo.take()
            worst = max(worst, max(delays))
            medians.append(statistics.median(delays))
        sent = drain.bytes - before   # over every repeat: a challenge shown already is not sent again
        rows.append((name, worst * 1000, statistics.median(medians) * 1000, sent if reading else None))
    echo.stop()
    drain.running = False
    for client, _ in targets:
        client.close()
    sender.close()
    return rows


def small_requests():
    """(name, one request) of each kind of small request the lobby answers."""
    ints = lambda *values: [rc.integer(v) for v in values]  # noqa: E731
    return [
        ("Alive", ALIVE),
        ("GetKeyValue", rc.GET_KEY_VALUE_GUEST),
        ("GetRandomKey", rc.get_random_key("load000001")),
        ("ListPlayers, all, 100 rows", rc.message(19, *ints(0, 0, 100), rc.text(""), *ints(0, 0))),
        ("ListPlayers, all, header", rc.message(19, *ints(0, -1, 0), rc.text(""), *ints(0, 0))),
        ("ListPlayers, followed, 100 rows", rc.message(19, *ints(64, 0, 100), rc.text(""), *ints(0, 0))),
        ("GetTournamentScores, 10 players", rc.message(14, rc.int_list(list(range(1001, 1011))), *ints(2, 1))),
        ("GetLatestGameSessions", rc.message(74, *ints(64, 6))),
        ("GetAchievementList", rc.message(10, *ints(0, 5, 0, 64))),
        ("GetPlayerImage", rc.message(84, *ints(1001, 0))),
        ("GetGameSessionPlayers", rc.message(18, rc.long_integer(1))),
        ("GetImageAndLink", rc.message(51, rc.text("moregames"), rc.text(""))),
        ("GetWalletBalance", rc.message(90)),
        ("GetShopItemGroups", rc.message(92, *ints(0))),
        ("GetShopItems, 100 rows", rc.message(96, *ints(0, 100, 0))),
        ("GetAvailableShopItemDatas", rc.ITEM_DATAS),
        ("GetShopItemData, 32 KiB", rc.message(88, *ints(201, 0, 32768))),
        ("GetShopItemImage, 4 ids", rc.message(99, rc.int_list([11, 12, 21, 31]), *ints(1))),
        ("BuyItem", rc.message(102, *ints(11, 0))),
        ("GetPossibleGiftItems", rc.message(113, *ints(1001))),
    ]


class Answers:
    """Reads one connection's answers as fast as they come, in order, until BURST_END: the
    server closes a sender that leaves more than its output bound unread."""

    def __init__(self, client):
        self.sock = client.sock
        self.buf = bytearray(1 << 22)
        self.start = self.end = 0

    def until_end(self):
        """The bytes of the answers read, BURST_END included."""
        size = 0
        while True:
            while True:
                total = rc.total_length(self.buf[self.start:min(self.end, self.start + 8)])
                if total is None or self.end - self.start < total:
                    break
                self.start += total
                size += total
                if self.buf[self.start - total:self.start] == BURST_END:
                    return size
            if self.start:   # what is left of a message goes to the front
                self.buf[:self.end - self.start] = self.buf[self.start:self.end]
                self.start, self.end = 0, self.end - self.start
            try:
                got = self.sock.recv_into(memoryview(self.buf)[self.end:])
            except ConnectionResetError:
                got = 0
            if not got:
                raise ConnectionError("closed by the server")
            self.end += got


def burst_sender(port):
    sender = rc.RawClient(port)
    sender.send(rc.CONNECTION + rc.GUEST_LOGIN)
    sender.expect(rc.CONNECT_ACK_ID)
    sender.expect(rc.LOGIN_ACK_ID)
    return sender


def send_quietly(client, data):
    try:
        client.send(data)
    except OSError:   # closed by the server meanwhile: told by the reading
        pass


def measure_bursts(port, repeat):
    """Rows of (name, worst, median, bytes the sender got per burst, or None when the server
    closed it: more than its output bound waited)."""
    sender = burst_sender(port)
    answers = Answers(sender)
    echo = Echo(port)
    echo.start()
    rows = []
    for name, request in small_requests():
        burst = request * ((BURST_BYTES - len(BURST_END)) // len(request))
        worst, medians, got = 0.0, [], 0
        for _ in range(repeat):
            echo.take()
            # Sent beside the reading: a server waits for its answers to be read before it reads on.
            writer = threading.Thread(target=send_quietly, args=(sender, burst + BURST_END))
            writer.start()
            try:
                got += answers.until_end()
            except ConnectionError:
                got = None
            writer.join()
            time.sleep(0.05)   # a few more echoes after the burst was answered
            delays = echo.take()
            worst = max(worst, max(delays))
            medians.append(statistics.median(delays))
            if got is None:
                sender.close()
                sender = burst_sender(port)
                answers = Answers(sender)
                break
        rows.append(("%s x %d" % (name, len(burst) // len(request)), worst * 1000,
                     statistics.median(medians) * 1000, got if got is None else got // repeat))
    echo.stop()
    sender.close()
    return rows


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


def list_request(kind, count, first=0):
    return rc.message(19, rc.integer(kind), rc.integer(first), rc.integer(count), rc.text(""), rc.integer(0),
                      rc.integer(0))


def timed_lists(asker, echo, repeat):
    """(name, answer median ms, answer worst ms, echo median ms, echo worst ms) of each list."""
    rows = []
    for name, request in (("ListPlayers, all, 100 rows", list_request(0, 100)),
                          ("ListPlayers, followed, 100 rows", list_request(64, 100)),
                          ("ListPlayers, all, header", list_request(0, 0, first=-1))):
        answers, echoes = [], []
        for _ in range(repeat):
            echo.take()
            start = time.perf_counter()
            asker.send(request + ALIVE)
            while asker.recv(timeout=120).data != ALIVE:   # the list, its pictures, then the echo
                pass
            answers.append(time.perf_counter() - start)
            time.sleep(0.05)   # a few more echoes after the list
            echoes += echo.take() or [0.0]
        rows.append((name, statistics.median(answers) * 1000, max(answers) * 1000,
                     statistics.median(echoes) * 1000, max(echoes) * 1000))
    return rows


def print_lists(title, rows):
    print(title)
    for name, median, worst, echo_median, echo_worst in rows:
        print("  %-35s answer median %6.1f ms worst %6.1f ms; echo median %6.1f ms worst %6.1f ms" % (
            name, median, worst, echo_median, echo_worst))


def send_relations(asker, echo, count):
    """count follows and blocks of ids that are no player, in batches, each batch's answers
    read; returns (seconds, echo median ms, echo worst ms)."""
    echo.take()
    start = time.perf_counter()
    for first in range(0, count, RELATION_BATCH):
        batch = []
        for target in range(NOBODY + first, NOBODY + min(count, first + RELATION_BATCH)):
            if target % 2:
                batch.append(rc.message(76, rc.integer(target), rc.integer(1)))
            else:
                batch.append(rc.message(21, rc.integer(target), rc.integer(0), rc.integer(1), rc.integer(0),
                                        rc.text("")))
        asker.send(b"".join(batch) + ALIVE)
        while asker.recv(timeout=600).data != ALIVE:
            pass
    spent, delays = time.perf_counter() - start, echo.take() or [0.0]
    return spent, statistics.median(delays) * 1000, max(delays) * 1000


def crowd_guest(port):
    """A guest logged in on a plain socket (select() takes no descriptor above 1023); its
    socket and user id."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=60)
    sock.sendall(rc.CONNECTION + rc.GUEST_LOGIN)
    data = b""
    while True:
        more = sock.recv(4096)
        if not more:
            raise SystemExit("the server closed a guest's connection before his login")
        data += more
        first = rc.total_length(data)
        second = rc.total_length(data[first:]) if first is not None and len(data) > first else None
        if second is not None and len(data) >= first + second:
            return sock, rc.Message(data[first:first + second]).int(0)


def measure_crowd(proc, port, online, relations, repeat):
    # The clients that read come first, with descriptors that select() takes.
    asker, asker_id, _name = rc.guest(port)
    watcher, _id, _name = rc.guest(port)
    echo = Echo(port)
    crowd = [crowd_guest(port) for _ in range(online)]
    for _client, user_id in crowd[:FOLLOWED]:
        asker.send(rc.message(21, rc.integer(user_id), rc.integer(asker_id), rc.integer(1), rc.integer(0),
                              rc.text("")))
        asker.expect(22, timeout=60)
    echo.start()
    print_lists("%d guests online, the asker following %d of them" % (online, FOLLOWED),
                timed_lists(asker, echo, repeat))
    before = rss_kib(proc.pid)
    spent, echo_median, echo_worst = send_relations(asker, echo, relations)
    after = rss_kib(proc.pid)
    print("%d relations to ids of nobody: %.1f s; echo median %.1f ms worst %.1f ms" % (
        relations, spent, echo_median, echo_worst))
    print_lists("after them", timed_lists(asker, echo, repeat))
    echo.stop()
    header = list_request(0, 0, first=-1)
    watcher.send(header)
    listed = watcher.expect(20, timeout=60).int(0)
    asker.close()
    # Gone once the count of the listed players has dropped (a benchmark may ask until then).
    while True:
        watcher.send(header)
        if watcher.expect(20, timeout=60).int(0) < listed:
            break
        time.sleep(0.01)
    left = rss_kib(proc.pid)
    watcher.close()
    print("server RSS: %d KiB before the relations, %d KiB after them, %d KiB after the guest left (%+.1f %%)" % (
        before, after, left, 100.0 * (left - before) / before))
    for client, _id in crowd:
        client.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--accounts", type=int, default=10000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--online", type=int, default=5000)
    parser.add_argument("--relations", type=int, default=300000)
    parser.add_argument("--crowd-only", action="store_true", help="only the lists beside the crowd, no single requests or bursts")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="lobby-stall-") as folder:
        proc, port = start_server(folder, args.accounts)
        try:
            for reading in () if args.crowd_only else (True, False):
                print("targets %s; %d stored accounts" % ("reading" if reading else "not reading", args.accounts))
                for name, worst, median, sent in measure(port, reading, args.repeat):
                    print("  %-45s worst %7.1f ms  median %6.1f ms%s" % (
                        name, worst, median, "" if sent is None else "  targets got %d bytes" % sent))
            if not args.crowd_only:
                print("bursts of %d bytes in one write, the sender reading; %d stored accounts" % (
                    BURST_BYTES, args.accounts))
                for name, worst, median, got in measure_bursts(port, args.repeat):
                    print("  %-45s worst %7.1f ms  median %6.1f ms  %s" % (
                        name, worst, median, "sender closed" if got is None else "sender got %d bytes" % got))
            if args.online:
                print("%d stored accounts" % args.accounts)
                measure_crowd(proc, port, args.online, args.relations, args.repeat)
        finally:
            proc.stdin.close()
            proc.wait(60)


if __name__ == "__main__":
    main()
