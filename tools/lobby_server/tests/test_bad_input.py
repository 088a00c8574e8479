"""Bad input and misbehaving clients: each case must leave the server serving others."""

import asyncio
import gc
import json
import os
import socket
import subprocess
import sys
import threading
import time
import unittest

from lobbyserver.app import Config, Server
from tests import rawclient as rc
from tests.controlclient import ControlClient
from tests.patience import PATIENCE
from tests.serverproc import SERVER
from tests.test_match import MatchCase, event

BURST = 2000   # requests in one write; their log lines are many times what a pipe holds


class BadInput(MatchCase, unittest.TestCase):
    server_args = ("--control-port", "0")

    def setUp(self):
        super().setUp()
        self.a, self.b, starts, _ = self.start_match()
        self.sid = starts[0].long(0)

    def assert_still_serving(self):
        client, user_id, _ = rc.guest(self.server.lobby_port)
        self.track(client)
        self.assertGreater(user_id, 0)
        payload = event(25, user_id)
        self.a.game.send(rc.game_message(payload))
        self.assertEqual(self.b.game.expect(rc.GAME_MESSAGE_ID).fields()[0], payload)

    def test_one_byte_chunks(self):
        client = self.track(rc.RawClient(self.server.lobby_port))
        for byte in rc.CONNECTION + rc.GUEST_LOGIN:
            client.send(bytes([byte]))
        client.expect(rc.CONNECT_ACK_ID)
        self.assertGreater(client.expect(rc.LOGIN_ACK_ID).int(0), 0)
        self.assert_still_serving()

    def test_header_split_at_every_position(self):
        payload = event(43, 9, 0, bytes(range(200)) + bytes(88))     # 300 bytes: long lengths
        whole = rc.game_message(payload)
        self.assertEqual(whole[:8], bytes.fromhex("AD 82 01 30 80 82 01 2C"))
        control = ControlClient(self.server.control_port)
        self.addCleanup(control.close)

        def in_two(client, kind, data, cut):
            # The rest goes once the server holds the first part: a loaded machine could
            # otherwise read both in one and the cut would go untried.
            client.send(data[:cut])
            deadline = time.monotonic() + PATIENCE
            while time.monotonic() < deadline:
                held = [c["pending"] for c in control.ok("connections")["connections"]
                        if (c["kind"], c["user"]) == (kind, self.a.id)]
                if held == [cut]:
                    break
                time.sleep(0.01)
            self.assertEqual(held, [cut])
            client.send(data[cut:])

        for cut in list(range(1, 12)) + [150, len(whole) - 1]:
            in_two(self.a.game, "game", whole, cut)
            self.assertEqual(self.b.game.expect(rc.GAME_MESSAGE_ID).fields()[0], payload, cut)
        for cut in range(1, len(rc.ALIVE_MINUS_ONE)):
            in_two(self.a.lobby, "lobby", rc.ALIVE_MINUS_ONE, cut)
            self.a.lobby.expect_bytes(rc.ALIVE_MINUS_ONE)

    def test_two_messages_in_one_chunk(self):
        self.a.lobby.send(rc.ALIVE_MINUS_ONE + rc.GROUPS_401)
        self.a.lobby.expect_bytes(rc.ALIVE_MINUS_ONE)
        self.a.lobby.expect_bytes(rc.GROUPS_401_ANSWER)

    def test_framing_errors_close_only_that_connection(self):
        for bad in ("A5 84 7F FF FF FF", "A5 85 01 02 03 04 05", "05 00", "BF 05 00", "A5 80"):
            client = self.track(rc.connected(self.server.lobby_port))
            client.send(rc.ALIVE_MINUS_ONE + bytes.fromhex(bad))
            client.expect_bytes(rc.ALIVE_MINUS_ONE)     # handled: it came whole before the fault
            client.expect_closed()
            self.assert_still_serving()
        self.expected_violations = 5
        reasons = [v["reason"] for v in self.server.wait_for("violation", 5)]
        self.assertTrue(all(r.startswith("framing") for r in reasons), reasons)

    def test_framing_error_on_a_game_connection_tells_the_opponent(self):
        self.a.game.send(bytes.fromhex("05 00"))
        self.a.game.expect_closed()
        gone = self.b.game.expect(rc.GAME_DISCONNECT_ID)
        self.assertEqual((gone.long(0), gone.int(1)), (self.sid, self.a.id))
        self.expected_violations = 1

    def test_end_of_stream_in_the_middle_of_a_message(self):
        client = self.track(rc.RawClient(self.server.lobby_port))
        client.send(rc.CONNECTION + rc.GUEST_LOGIN[:5])
        client.expect(rc.CONNECT_ACK_ID)
        client.sock.shutdown(socket.SHUT_WR)
        client.expect_closed()
        self.expected_violations = 1
        self.assertIn("truncated (5 of 17 bytes)", self.server.wait_for("violation")[0]["reason"])
        self.assert_still_serving()

    def test_game_message_with_overrunning_inner_length_is_dropped(self):
        self.a.game.send(bytes.fromhex("AD 04 80 05 01 02"))
        self.a.game.send(bytes.fromhex("AD 00"))          # no payload field at all
        self.a.game.send(rc.game_message(b"\x01\x02"))     # shorter than any event
        self.expected_violations = 3
        self.server.wait_for("violation", 3)
        self.assert_still_serving()      # same connections keep working


IDLE_PROBE = 0.5
# Seconds from a probe to the idle close: a loaded machine's client answers well within them.
IDLE_CLOSE = IDLE_PROBE + 3.0
PARTIAL_TIMEOUT = 0.5


class Timers(MatchCase, unittest.TestCase):
    server_args = ("--idle-probe", str(IDLE_PROBE), "--idle-close", str(IDLE_CLOSE), "--partial-timeout", str(PARTIAL_TIMEOUT),
                   "--handshake-timeout", "1.0")

    def test_silent_client_is_probed_then_closed(self):
        client = self.track(rc.RawClient(self.server.lobby_port))
        client.send(rc.CONNECTION)
        client.expect(rc.CONNECT_ACK_ID)
        client.expect_bytes(rc.ALIVE_ZERO)
        client.send(rc.ALIVE_ZERO)           # the client's answer to a probe is not echoed
        client.expect_bytes(rc.ALIVE_ZERO)
        client.expect_closed()
        self.assertEqual(client.buf, b"", "one probe for each silence, not one for each pass of the loop")

    def test_the_idle_time_counts_from_the_last_message(self):
        client, _, _ = rc.guest(self.server.lobby_port)
        self.track(client)
        talking_until = time.monotonic() + IDLE_CLOSE + 1     # longer than the idle close after opening
        while time.monotonic() < talking_until:
            last_sent = time.monotonic()
            client.send(rc.ALIVE_MINUS_ONE)
            answer = client.recv()
            while answer.data == rc.ALIVE_ZERO:   # a probe, when a busy machine held this loop up
                answer = client.recv()
            self.assertEqual(answer.data, rc.ALIVE_MINUS_ONE)
            time.sleep(0.2)
        client.expect_bytes(rc.ALIVE_ZERO)
        client.expect_closed()
        # The server's silence counts from its reading of the last message, which came after it was sent.
        self.assertGreaterEqual(time.monotonic() - last_sent, IDLE_CLOSE)

    def test_incomplete_message_times_out(self):
        client = self.track(rc.RawClient(self.server.lobby_port))
        client.send(rc.CONNECTION + rc.GUEST_LOGIN[:3])
        client.expect(rc.CONNECT_ACK_ID)
        client.expect_closed()
        self.expected_violations = 1
        # A client each of whose writes ends inside its next message completes one message a
        # write: it is answered for longer than the time-out, never closed as incomplete.
        steady, _, _ = rc.guest(self.server.lobby_port)
        self.track(steady)
        half = len(rc.ALIVE_MINUS_ONE) // 2
        steady.send(rc.ALIVE_MINUS_ONE[:half])
        writing_until = time.monotonic() + 3 * PARTIAL_TIMEOUT
        while time.monotonic() < writing_until:
            steady.send(rc.ALIVE_MINUS_ONE[half:] + rc.ALIVE_MINUS_ONE[:half])
            steady.expect_bytes(rc.ALIVE_MINUS_ONE)
        steady.send(rc.ALIVE_MINUS_ONE[half:])
        steady.expect_bytes(rc.ALIVE_MINUS_ONE)
        # Whole messages after it leave nothing pending: the time-out is over with the message.
        writing_until = time.monotonic() + 3 * PARTIAL_TIMEOUT
        while time.monotonic() < writing_until:
            steady.send(rc.ALIVE_MINUS_ONE)
            steady.expect_bytes(rc.ALIVE_MINUS_ONE)

    def test_connections_that_never_identify_are_closed(self):
        lobby = self.track(rc.RawClient(self.server.lobby_port))
        game = self.track(rc.RawClient(self.server.game_port))
        game.send(rc.ALIVE_MINUS_ONE)
        game.expect_bytes(rc.ALIVE_MINUS_ONE)
        lobby.expect_closed()
        game.expect_closed()


class DeadlineBeforeItsTimer(MatchCase, unittest.TestCase):
    # Every other time is longer than the test waits: only the incomplete message can close it.
    server_args = ("--idle-probe", "86400", "--idle-close", "86400", "--handshake-timeout", "86400",
                   "--login-timeout", "86400", "--partial-timeout", str(PARTIAL_TIMEOUT))

    def test_a_deadline_that_comes_before_the_armed_one_still_closes(self):
        client, _, _ = rc.guest(self.server.lobby_port)
        self.track(client)
        client.send(rc.ALIVE_MINUS_ONE[:2])
        client.expect_closed()
        self.expected_violations = 1


class InProcessServer:
    """A server on a loop of its own in this process, for what only its own objects show."""

    def __init__(self):
        self.loop = asyncio.new_event_loop()
        self._log = open(os.devnull, "w")
        self.server = self.call(self._start())
        self._thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self._thread.start()

    async def _start(self):
        server = Server(Config(port=0, game_port=0), self._log)
        await server.start()
        return server

    def call(self, coroutine):
        if self.loop.is_running():
            return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(PATIENCE)
        return self.loop.run_until_complete(coroutine)

    def close(self):
        self.call(self.server.stop())
        self.loop.call_soon_threadsafe(self.loop.stop)
        self._thread.join(PATIENCE)
        self.loop.close()
        self._log.close()


class Reads(unittest.TestCase):
    def test_reads_leave_no_timer_behind_in_the_loop(self):
        # A timer made and cancelled for each read would wait in the loop's queue until swept
        # out; handles that live that long push the collector into full passes over every
        # online connection's objects, which holds everyone once per so many reads.
        host = InProcessServer()
        self.addCleanup(host.close)

        async def timers():
            return sum(isinstance(o, asyncio.TimerHandle) for o in gc.get_objects())
        idle = [rc.guest(host.server.lobby_port)[0] for _ in range(10)]
        talker = rc.guest(host.server.lobby_port)[0]
        for client in idle + [talker]:
            self.addCleanup(client.close)
        before = host.call(timers())
        for _ in range(60):
            talker.send(rc.ALIVE_MINUS_ONE)
            talker.expect_bytes(rc.ALIVE_MINUS_ONE)
        # The games' sweep may have renewed its own timer meanwhile.
        self.assertLessEqual(host.call(timers()), before + 1)


class SlowReader(MatchCase, unittest.TestCase):
    server_args = ("--max-output", "300000", "--drain-timeout", "1.0")

    def test_a_peer_that_does_not_read_is_closed_and_others_go_on(self):
        a, b, _, _ = self.start_match()
        c, d, _, _ = self.start_match()
        big = rc.game_message(bytes(60000))
        stop = threading.Event()

        def flood():   # c sends to d, which never reads
            try:
                while not stop.is_set():
                    c.game.send(big)
            except OSError:
                pass

        flooder = threading.Thread(target=flood)
        flooder.start()
        try:
            a.game.send(rc.game_message(event(25, 1)))
            b.game.expect(rc.GAME_MESSAGE_ID)    # the other session is served meanwhile
            c.game.expect(rc.GAME_DISCONNECT_ID)    # the server gave up on d
        finally:
            stop.set()
            flooder.join(PATIENCE)
        d.game.expect_closed()
        reasons = [v["reason"] for v in self.server.violations()]
        self.assertTrue(reasons and all(r.startswith("output not") for r in reasons), reasons)
        self.expected_violations = len(reasons)

if __name__ == "__main__":
    unittest.main()


class Burst(unittest.TestCase):
    def test_a_burst_in_one_write_is_answered_in_order_while_another_connection_is_served(self):
        # The log goes to a pipe this test reads: while it reads no more, the server stops at a
        # line early in the burst, so another client's request is surely waiting when it goes on.
        proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", "--game-port", "0", "--exit-with-stdin"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        log = (json.loads(line) for line in proc.stdout)

        def stop():
            proc.stdin.close()
            for _ in log:   # the server writes on until it ends
                pass
            proc.wait(PATIENCE)
            proc.stdout.close()
        self.addCleanup(stop)
        port = next(r for r in log if r["event"] == "ready")["lobby_port"]
        a, _id, _name = rc.guest(port)   # L1
        self.addCleanup(a.close)
        b, _id, _name = rc.guest(port)   # L2
        self.addCleanup(b.close)
        a.send(b"".join(rc.message(44, rc.integer(-n)) for n in range(1, BURST + 1)))
        next(r for r in log if r["event"] == "in" and r["conn"] == "L1" and r.get("name") == "Alive")
        b.send(rc.message(44, rc.integer(-BURST - 1)))
        answered = []   # the connection of each Alive answer, in the order the server wrote them
        for record in log:
            if record["event"] == "out" and record["name"] == "Alive":
                answered.append(record["conn"])
                if answered.count("L1") == BURST and "L2" in answered:
                    break
        self.assertLess(answered.index("L2"), len(answered) - 1, "the other connection waited for the whole burst")
        for n in range(1, BURST + 1):
            a.expect_bytes(rc.message(44, rc.integer(-n)))
        b.expect_bytes(rc.message(44, rc.integer(-BURST - 1)))
