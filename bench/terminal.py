#!/usr/bin/env python3
"""Times nglist with its progress count on a terminal against the same run
with standard error redirected to a file.

    python3 bench/terminal.py BUILD_DIR [MEGABYTES]

The terminal is a pseudo-terminal whose other end a thread reads as fast as
it can, as a terminal emulator would; the database is MEGABYTES (default
80) of mkdb's text, about 20,000 lines a megabyte.  Alternating runs; best
and median of each, and the ratio of the medians.  BUILD_DIR must hold
nglist and mkdb (cmake --build BUILD_DIR --target nglist mkdb).
"""
import os
import pty
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def timed(cmd, cwd, stderr):
    t = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=stderr, check=True)
    return time.perf_counter() - t


def on_terminal(cmd, cwd):
    master, slave = pty.openpty()
    seen = [0]

    def drain():
        while True:
            try:
                chunk = os.read(master, 1 << 16)
            except OSError:
                return
            if not chunk:
                return
            seen[0] += len(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        return timed(cmd, cwd, slave), seen
    finally:
        os.close(slave)
        reader.join()
        os.close(master)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    mb = sys.argv[2] if len(sys.argv) > 2 else "80"
    rounds = 7
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(prefix="nglist-term-", dir=base) as work:
        subprocess.run([os.path.join(build, "mkdb"), mb, os.path.join(work, "BIG.NG")], check=True)
        cmd = [os.path.join(build, "nglist"), "BIG.NG"]
        term, redirected = [], []
        for _ in range(rounds):
            t, seen = on_terminal(cmd, work)
            term.append(t)
            with open(os.path.join(work, "err"), "wb") as err:
                redirected.append(timed(cmd, work, err))
        shown = os.path.getsize(os.path.join(work, "err"))
        print(f"terminal: {mb} MB database, {shown / 1e6:.1f} MB of progress text, {rounds} alternating runs")
        for name, t in (("terminal", term), ("redirected", redirected)):
            print(f"  {name:10s} best {min(t):.3f} s  median {statistics.median(t):.3f} s")
        print(f"  ratio terminal/redirected (medians): {statistics.median(term) / statistics.median(redirected):.2f}")


if __name__ == "__main__":
    main()
