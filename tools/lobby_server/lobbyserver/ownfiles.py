"""Which paths the server may move, replace, remove or change the mode of: only regular files
of the user it runs as, never through a link. A path it is handed may be a device, a FIFO, a
link or another user's file (the server may run as root): those it leaves as they are."""

import os
import stat

_KINDS = ((stat.S_ISLNK, "a symbolic link"), (stat.S_ISDIR, "a folder"), (stat.S_ISCHR, "a character device"),
          (stat.S_ISBLK, "a block device"), (stat.S_ISFIFO, "a FIFO"), (stat.S_ISSOCK, "a socket"))


def kind(status):
    """What an lstat or fstat result names, in words."""
    for test, words in _KINDS:
        if test(status.st_mode):
            return words
    return "a regular file" if stat.S_ISREG(status.st_mode) else "no regular file"


def not_own(status):
    """Why an lstat or fstat result is not a file of this server's own, or None when it is."""
    if not stat.S_ISREG(status.st_mode):
        return kind(status)
    if status.st_uid != os.geteuid():
        return "a file of user %d" % status.st_uid
    return None


def foreign(path, dir_fd=None):
    """Why the thing at path (the link itself, not what it leads to) is not the server's own,
    or None when it is a file of its own or there is nothing there."""
    try:
        status = os.lstat(path, dir_fd=dir_fd)
    except FileNotFoundError:
        return None
    return not_own(status)
