#!/usr/bin/env python3
"""Runs a command with DISPLAY set to a private Xvfb server of its own, and its exit status.

    with_xvfb.py COMMAND ARG...

The server picks a free display number itself (-displayfd), so parallel runs never collide, and
it is stopped when the command ends.
"""

import os
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        raise SystemExit("usage: with_xvfb.py COMMAND ARG...")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as f:
        while not number.endswith(b"\n"):
            c = f.read(1)
            if not c:
                break
            number += c
    number = number.strip().decode()
    if not number:
        server.kill()
        server.wait()
        raise SystemExit("error: Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + number)
    try:
        status = subprocess.call(sys.argv[1:], env=env)
    finally:
        server.terminate()
        server.wait()
    sys.exit(status)


if __name__ == "__main__":
    main()
