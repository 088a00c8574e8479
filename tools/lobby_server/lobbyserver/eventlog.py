"""JSON-lines log of every message in and out, every connection event and every protocol
violation. Tests of the client read it and fail on any "violation" line.

The log never holds what logs a player in (catalogue.SECRETS), its file is readable by its
owner only, and a log that cannot be written (a full disk) never stops the service: the
first failure is told once on standard error, and the lines are lost until writing works again,
when a "log_lost" line counts them. A line is written whole or not at all.

Only a regular file of the server's own user moves aside, and only by names beside it that
hold nothing or files of that user: a log that is a device or a FIFO (also through a link, as
/dev/stdout is) is only written, and a link to a regular file is refused, since moving what it
leads to would rename files elsewhere.
"""

import contextlib
import errno
import json
import os
import stat
import sys
import time

from .ownfiles import foreign, not_own

_BYTES_SHOWN = 48
LOG_MAX_BYTES = 8 << 20
LOG_KEPT = 3
_APPEND = os.O_WRONLY | os.O_APPEND


class LogError(Exception):
    """The log cannot be opened, or is not the server's to write."""


def _open_log(path):
    """The log's descriptor, and whether it is a file of the server's own that moves aside."""
    try:
        fd = os.open(path, _APPEND | os.O_CREAT | os.O_NOFOLLOW, 0o600)
    except OSError as err:
        if err.errno != errno.ELOOP:
            raise LogError("cannot open the log %s: %s" % (path, err)) from None
        return _open_through_link(path), False
    status = os.fstat(fd)
    if not stat.S_ISREG(status.st_mode):
        return fd, False
    reason = not_own(status)
    if reason is not None:
        os.close(fd)
        raise LogError("the log %s is %s, not this server's own; it is left as it is" % (path, reason))
    os.fchmod(fd, 0o600)   # also a log an older server left readable by all
    return fd, True


def _open_through_link(path):
    """What a link at the log's name leads to, only when it is a device or a FIFO (as
    /dev/stdout may be): never made through the link, never moved."""
    try:
        fd = os.open(path, _APPEND)
    except OSError as err:
        raise LogError("cannot open the log %s (a symbolic link): %s" % (path, err)) from None
    if stat.S_ISREG(os.fstat(fd).st_mode):
        os.close(fd)
        raise LogError("the log %s is a symbolic link to a file: name that file itself (a log file moves aside "
                       "at --log-max-bytes, which would rename files elsewhere); the link is left as it is" % path)
    return fd


class RotatingFile:
    """An append-only log file that moves aside when it reaches max_bytes: FILE.1 is the
    newest older part, FILE.<kept> the oldest; older parts are dropped. Each line is written
    at once, unbuffered, in one write: one that fails part way (a disk that fills) is cut
    off again, so the line is lost whole and the next one starts on a line of its own.
    While no new file can be made (no descriptor, no inode) the current one grows on, and
    so it does while a name it would use holds something not its own (told once).
    A log that is no regular file (a device, a FIFO) is only written."""

    def __init__(self, path, max_bytes=LOG_MAX_BYTES, kept=LOG_KEPT):
        self.path = path
        self.max_bytes = max_bytes
        self.kept = kept
        self._fd, self._moves_aside = _open_log(path)
        self._size = os.fstat(self._fd).st_size if self._moves_aside else 0
        self._told = False   # a rotation refused for a name not its own, told on standard error

    def write(self, text):
        data = text.encode("utf-8")
        if self._moves_aside and self._size > 0 and self._size + len(data) > self.max_bytes:
            self._rotate()
        try:
            written = os.write(self._fd, data)
        except OSError:
            self._cut_back()
            raise
        if written != len(data):
            self._cut_back()
            raise OSError(errno.ENOSPC, "short write to the log (%d of %d bytes)" % (written, len(data)))
        self._size += written

    def _cut_back(self):
        """Removes what a failed write left of its line (of a file of its own only)."""
        if not self._moves_aside:
            return
        try:
            os.ftruncate(self._fd, self._size)
        except OSError:
            pass

    def _not_movable(self, names):
        """Why the log cannot move aside now, or None: the log's name must still hold the
        file it writes, and every other name nothing or a file of its own."""
        try:
            status = os.lstat(self.path)
        except FileNotFoundError:
            status = None   # removed by someone: a new file takes its name
        if status is not None and not os.path.samestat(status, os.fstat(self._fd)):
            return "%s is no longer the file it writes" % self.path
        for name in names:
            reason = foreign(name)
            if reason is not None:
                return "%s is %s" % (name, reason)
        return None

    def _rotate(self):
        """The new file is made first, so that nothing moves when it cannot be. The oldest
        part is set aside rather than overwritten and dropped only once every move is done:
        a move that fails puts back those made before it, so no part is lost at any step."""
        fresh, dropped = self.path + ".new", self.path + ".drop"
        parts = ["%s.%d" % (self.path, n) for n in range(1, self.kept + 1)]
        reason = self._not_movable(parts + [fresh, dropped])
        if reason is not None:
            if not self._told:
                self._told = True
                with contextlib.suppress(OSError):
                    print("lobby server: the log does not move aside while %s; it grows on past --log-max-bytes"
                          % reason, file=sys.stderr, flush=True)
            return
        try:
            with contextlib.suppress(FileNotFoundError):
                os.unlink(fresh)   # left by a rotation cut short: a file of its own (above)
            fd = os.open(fresh, _APPEND | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        except OSError:
            return
        moves = [(parts[-1], dropped)] + list(zip(reversed(parts[:-1]), reversed(parts[1:])))
        moves += [(self.path, parts[0]), (fresh, self.path)]
        done = []
        try:
            for source, target in moves:
                if os.path.lexists(source):
                    os.replace(source, target)
                    done.append((source, target))
        except OSError:
            for source, target in reversed(done):
                with contextlib.suppress(OSError):
                    os.replace(target, source)
            os.close(fd)
            with contextlib.suppress(OSError):
                os.unlink(fresh)
            return
        with contextlib.suppress(OSError):
            os.unlink(dropped)
        os.close(self._fd)
        self._fd, self._size, self._told = fd, 0, False

    def flush(self):
        pass

    def close(self):
        os.close(self._fd)


def _plain(value):
    if isinstance(value, (bytes, bytearray)):
        return {"len": len(value), "hex": bytes(value[:_BYTES_SHOWN]).hex()}
    if isinstance(value, dict):
        return {k: _plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [_plain(v) for v in value]
    return value


class EventLog:
    def __init__(self, stream):
        self.stream = stream
        self.violations = 0
        self.failing = False   # the last write failed (told once on standard error)
        self.lost = 0          # lines lost since writing last worked

    def write(self, event, **fields):
        record = {"t": round(time.time(), 3), "event": event}
        record.update(_plain(fields))
        line = json.dumps(record, ensure_ascii=True) + "\n"
        if self.lost:
            line = json.dumps({"t": record["t"], "event": "log_lost", "lines": self.lost}) + "\n" + line
        try:
            self.stream.write(line)
            self.stream.flush()
        except OSError as err:
            self.lost += 1
            if not self.failing:
                self.failing = True
                try:
                    print("lobby server: cannot write the log (%s); serving on without it" % err,
                          file=sys.stderr, flush=True)
                except OSError:
                    pass
            return
        self.failing = False
        self.lost = 0

    def violation(self, conn, reason, data=b""):
        self.violations += 1
        fields = {"conn": conn.name, "reason": reason}
        if data:
            fields["bytes"] = bytes(data)
        self.write("violation", **fields)
