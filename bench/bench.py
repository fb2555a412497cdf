#!/usr/bin/env python3
"""Benchmarks nglist against the plain tools that bound it.

    python3 bench/bench.py BUILD_DIR [throughput] [many] [memory] [floor] [single] [bindfs] [busy] [missing] [dos] [wine]
                           [winlarge]

With no section named, runs the first three:
  throughput  a ~200 MB database of each content profile (mkdb's long
              lines, and its --short lines) converted, against GNU tr doing
              only the byte translation of the same file, cat, and the I/O
              floor (iofloor: the same reads and as many bytes written,
              decoding nothing); best and median of alternating runs, and
              the ratios of the best runs
  many        1,000 and 10,000 small databases converted as one pattern and
              as shell-expanded arguments, per file, against the floor of a
              whole-or-nothing copy of each (wholecopy: read it, write its
              bytes into a new file, name that) and against cp: the best
              runs, and the median and range of the ratios round by round;
              each build of NGLIST_BENCH_ALSO too, in the same rounds
  memory      peak resident memory converting 1 MB and 200 MB
Named only:
  floor       a ~100 MB database of each of mkdb's profiles (prose, boxes,
              short, codes) converted with standard error to /dev/null and
              to a file, against the write floor: cat of a file the
              listing's size into a new file (and, with standard error in a
              file, of one the size of both); unpinned and on one processor
              (taskset -c 0); each build of NGLIST_BENCH_ALSO too, in the
              same rounds; medians, and the median of the ratios round by
              round, to the floor and to the first build
  dos         NGLIST.COM in DOSBox at a fixed 30,000 instructions a
              millisecond: a 2 MB database of each profile, less a tiny one,
              in emulated instructions a byte (NGLIST_DOS_COM names it, else
              build-dos/NGLIST.COM beside BUILD_DIR; needs dosbox)
  wine        nglist.exe under Wine against a bare program of the same
              opens, reads, creates, writes and renames (bench/barewin.cpp):
              the time of each further file, with the ratios round by round,
              and the system calls of each further file in the program's own
              process (NGLIST_WIN_BUILD names the MinGW build, else
              build-win/ beside BUILD_DIR)
  winlarge    nglist.exe under Wine on a 300 MB database of each profile,
              free to use every processor and pinned to one (taskset), for
              the writes behind: each MinGW build of NGLIST_WIN_BUILD and
              NGLIST_WIN_ALSO (':'-separated) in the same alternating
              rounds, medians and the ratios to the first build round by
              round; every build's listing must be the same
Named only, for the name cache, each also for the builds in NGLIST_BENCH_ALSO
(build directories separated by ':'), side by side in one run:
  single      one database, one run, against cp of it (median of alternating
              pairs), and a shell loop of 100 one-database runs against cp's
  bindfs      3,000 databases on a bindfs view, pattern and arguments, against
              cp on the same view (skipped if bindfs cannot mount)
  busy        3,000 databases in a folder where another process makes and
              removes a file every millisecond, against the quiet folder
  missing     3,000 names of no file as arguments, in a folder of 6,000
              databases, against 3,000 names of databases there
Work happens in /dev/shm where it exists, so that disk write-back decides
nothing.  BUILD_DIR must hold nglist, mkdb, iofloor, wholecopy and peakrss
(cmake --build BUILD_DIR --target nglist mkdb iofloor wholecopy peakrss).
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# Raw body byte to listing byte, as nglist's table holds it.
KEPT = {0x05: 0x05, 0x10: 0x10, 0x12: 0x0C, 0x13: 0x13, 0x16: 0x16, 0x1A: 0x1A, 0xE5: 0x09}
TABLE = bytes(KEPT.get(i, i ^ 0x1A) for i in range(256))


def run(cmd, cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=None, status_wanted=0, env=None):
    """Wall-clock seconds of one run; the CPU seconds (user and system) go to run.cpu."""
    t = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=stdout, stderr=stderr, stdin=stdin, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - t
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != status_wanted:
        raise subprocess.CalledProcessError(proc.returncode, cmd)
    run.cpu = usage.ru_utime + usage.ru_stime
    return wall


def peak_rss_kib(build, cmd, cwd):
    out = subprocess.run([os.path.join(build, "peakrss")] + cmd, cwd=cwd, capture_output=True, check=True, text=True)
    return int(out.stdout)


def throughput(build, work, rounds=11):
    for profile, flags in (("long lines", []), ("short lines", ["--short"])):
        throughput_of(build, work, profile, flags, rounds)


def throughput_of(build, work, profile, flags, rounds):
    db = os.path.join(work, "BIG.NG")
    subprocess.run([os.path.join(build, "mkdb")] + flags + ["200", db], check=True)
    size = os.path.getsize(db)
    listing, err, out = (os.path.join(work, f) for f in ("BIG.TXT", "err.txt", "out"))
    # Once beforehand, for the sizes that the floor writes.
    with open(err, "wb") as e:
        run([os.path.join(build, "nglist"), "BIG.NG"], work, stderr=e)
    written = [str(os.path.getsize(f)) for f in (listing, err)]
    with open(listing, "rb") as f:
        lines = f.read().count(b"\n")
    tr_sets = ["".join("\\%03o" % i for i in range(256)), "".join("\\%03o" % b for b in TABLE)]
    # Each command, and whether it reads the database from standard input
    # and writes its output to standard output.
    commands = {
        "nglist": ([os.path.join(build, "nglist"), "BIG.NG"], False),
        "tr": (["tr"] + tr_sets, True),
        "cat": (["cat"], True),
        "floor": ([os.path.join(build, "iofloor"), db, out] + written, False),
    }
    wall = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    for _ in range(rounds):
        for name, (cmd, piped) in commands.items():
            # Each starts without its output: the shell's truncation of tr's
            # output is not timed, so neither is the emptying of an old listing.
            for f in (listing, out, err):
                if os.path.exists(f):
                    os.remove(f)
            with open(err, "wb") as e, open(db if piped else os.devnull, "rb") as i, \
                    open(out if piped else os.devnull, "wb") as o:
                wall[name].append(run(cmd, work, stdin=i, stdout=o, stderr=e))
                cpu[name].append(run.cpu)
    print(f"throughput, {profile}: {size / 1e6:.0f} MB database, ~{size / max(lines, 1):.0f} bytes a line,"
          f" {rounds} alternating runs each")
    for name, t in wall.items():
        print(f"  {name:7s} best {min(t):.3f} s  median {statistics.median(t):.3f} s"
              f"  ({size / min(t) / 1e6:.0f} MB/s at best)  CPU best {min(cpu[name]):.3f} s")
    best = {name: min(t) for name, t in wall.items()}
    print("  ratio of best runs: " + "  ".join(f"nglist/{b} {best['nglist'] / best[b]:.2f}" for b in ("tr", "cat", "floor"))
          + f"  floor/tr {best['floor'] / best['tr']:.2f}")
    # CPU time is less at the mercy of a busy machine than the clock.
    print(f"  CPU ratio nglist/tr (best runs): {min(cpu['nglist']) / min(cpu['tr']):.2f}")
    for f in (db, listing, out, err):
        if os.path.exists(f):
            os.remove(f)


FLOOR_PROFILES = ("prose", "boxes", "short", "codes")


def floor(build, work, rounds=7, megabytes=100):
    """Each mkdb profile converted by each build, standard error to /dev/null
    and to a file, against cat of a file the listing's size into a new file
    on the same file system, and of one the size of listing and progress
    text together; unpinned and pinned to one processor."""
    builds = builds_of(build)
    pinned = shutil.which("taskset") is not None
    print(f"write floor: {megabytes} MB of each profile, {rounds} alternating rounds, medians;"
          " ratios to the floor, median round by round")
    for profile in FLOOR_PROFILES:
        db = os.path.join(work, "BIG.NG")
        subprocess.run([os.path.join(build, "mkdb"), "--" + profile, str(megabytes), db], check=True)
        listing, err = os.path.join(work, "BIG.TXT"), os.path.join(work, "err.txt")
        with open(err, "wb") as e:
            run([builds[0][1], "BIG.NG"], work, stderr=e)
        sizes = {"listing": os.path.getsize(listing), "both": os.path.getsize(listing) + os.path.getsize(err)}
        sources = {}
        for k, n in sizes.items():
            sources[k] = os.path.join(work, f"floor-{k}")
            with open(sources[k], "wb") as f:
                f.truncate(n)
            with open(sources[k], "rb") as f:   # in the page cache, as the database is
                while f.read(1 << 20):
                    pass
        copy = os.path.join(work, "copy")
        ways = [("", [])] + ([("pinned ", ["taskset", "-c", "0"])] if pinned else [])
        times = {}
        for _ in range(rounds):
            for how, pin in ways:
                for k in sizes:
                    if os.path.exists(copy):
                        os.remove(copy)
                    with open(sources[k], "rb") as i, open(copy, "wb") as o:
                        times.setdefault((how, "cat", k), []).append(run(pin + ["cat"], work, stdin=i, stdout=o))
                for label, nglist in builds:
                    for to in ("null", "file"):
                        if os.path.exists(listing):
                            os.remove(listing)
                        with open(err if to == "file" else os.devnull, "wb") as e:
                            times.setdefault((how, label, to), []).append(run(pin + [nglist, "BIG.NG"], work, stderr=e))
                            times.setdefault((how, label, to, "cpu"), []).append(run.cpu)
        print(f"  {profile}: {os.path.getsize(db) / 1e6:.0f} MB database, listing {sizes['listing'] / 1e6:.0f} MB,"
              f" progress {(sizes['both'] - sizes['listing']) / 1e6:.0f} MB")
        for how, _ in ways:
            cat_l, cat_b = times[how, "cat", "listing"], times[how, "cat", "both"]
            print(f"    {how}floor: cat of the listing {statistics.median(cat_l):.3f} s,"
                  f" of listing and progress {statistics.median(cat_b):.3f} s")
            for label, _ in builds:
                name = f"{label}: " if len(builds) > 1 else ""
                for to in ("null", "file"):
                    t = times[how, label, to]
                    r = statistics.median(a / b for a, b in zip(t, cat_l))
                    line = (f"    {how}{name}stderr to {to}: {statistics.median(t):.3f} s"
                            f" (CPU {statistics.median(times[how, label, to, 'cpu']):.3f} s)  /floor {r:.2f}")
                    if to == "file":
                        line += f"  /floor of both {statistics.median(a / b for a, b in zip(t, cat_b)):.2f}"
                    if label != builds[0][0]:
                        first = times[how, builds[0][0], to]
                        line += f"  /{builds[0][0]} {statistics.median(a / b for a, b in zip(t, first)):.2f}"
                    print(line)
        for f in [db, listing, err, copy] + list(sources.values()):
            if os.path.exists(f):
                os.remove(f)


def many(build, work, rounds=7):
    builds = builds_of(build)
    print(f"many files: seconds per file, {rounds} alternating rounds; ratios to the floor"
          " (a whole copy of each) in the same round")
    per = {}
    for count in (1000, 10000):
        src = os.path.join(work, f"many{count}")
        dst = os.path.join(work, f"copy{count}")
        os.mkdir(src)
        subprocess.run([os.path.join(build, "mkdb"), "--many", str(count), src], check=True)
        names = sorted(os.listdir(src))
        times = {"cp": [], "floor": []}
        for label, _ in builds:
            times[label, "pattern"], times[label, "args"] = [], []
        def fresh():   # as cp writes into an empty directory, nglist starts without listings
            for n in os.listdir(src):
                if n.endswith(".TXT"):
                    os.remove(os.path.join(src, n))

        for _ in range(rounds):
            for label, nglist in builds:
                fresh()
                times[label, "pattern"].append(run([nglist, "*.NG"], src))
                fresh()
                times[label, "args"].append(run([nglist] + names, src))
            fresh()
            times["floor"].append(run([os.path.join(build, "wholecopy")] + names, src))
            os.mkdir(dst)
            times["cp"].append(run(["cp"] + names + [dst], src))
            shutil.rmtree(dst)
        fresh()
        p = per[count] = {k: min(v) / count for k, v in times.items()}
        def to_floor(k):
            ratios = sorted(a / b for a, b in zip(times[k], times["floor"]))
            return (f"best runs {p[k] / p['floor']:.2f}  per round: median {statistics.median(ratios):.2f},"
                    f" range {ratios[0]:.2f}-{ratios[-1]:.2f}")
        print(f"  {count:6d} files, best: floor {p['floor'] * 1e6:7.1f} us  cp {p['cp'] * 1e6:7.1f} us")
        print(f"    cp/floor:             {to_floor('cp')}")
        for label, _ in builds:
            name = f"{label}: " if len(builds) > 1 else ""
            print(f"    {name}pattern {p[label, 'pattern'] * 1e6:7.1f} us  args {p[label, 'args'] * 1e6:7.1f} us")
            for k in ("pattern", "args"):
                ratios = sorted(a / b for a, b in zip(times[label, k], times["cp"]))
                print(f"    {name}nglist/floor, {k:7s}: {to_floor((label, k))}")
                print(f"    {name}nglist/cp,    {k:7s}: best runs {p[label, k] / p['cp']:.2f}  per round: median"
                      f" {statistics.median(ratios):.2f}")
        shutil.rmtree(src)
    for label, _ in builds:
        name = f"{label}, " if len(builds) > 1 else ""
        for k in ("pattern", "args"):
            print(f"  growth 1,000 -> 10,000 per file ({name}{k}, best runs):"
                  f" {per[10000][label, k] / per[1000][label, k]:.2f}")


def memory(build, work):
    print("memory: peak resident set")
    for mb in (1, 200):
        db = os.path.join(work, f"M{mb}.NG")
        subprocess.run([os.path.join(build, "mkdb"), str(mb), db], check=True)
        kib = peak_rss_kib(build, [os.path.join(build, "nglist"), f"M{mb}.NG"], work)
        print(f"  {mb:4d} MB database: {kib} KiB")
        os.remove(db)
        os.remove(os.path.join(work, f"M{mb}.TXT"))


# ---- the name cache: start-up, views without change reports,
# busy folders.  Each compares every nglist build given (BUILD_DIR's, and
# those of NGLIST_BENCH_ALSO, build directories separated by ':') in one run.

def builds_of(build):
    also = [b for b in os.environ.get("NGLIST_BENCH_ALSO", "").split(":") if b]
    dirs = [os.path.abspath(b) for b in [build] + also]
    names = [os.path.basename(os.path.normpath(d)) for d in dirs]
    # Directories of one name (build/ of two trees) go by their whole paths.
    return [(n if names.count(n) == 1 else d, os.path.join(d, "nglist")) for n, d in zip(names, dirs)]


def databases(build, dir, count):
    os.makedirs(dir, exist_ok=True)
    subprocess.run([os.path.join(build, "mkdb"), "--many", str(count), dir], check=True)
    return sorted(n for n in os.listdir(dir) if n.lower().endswith(".ng"))


def remove_listings(dir):
    for n in os.listdir(dir):
        if n.endswith(".TXT"):
            os.remove(os.path.join(dir, n))


def ratio_line(label, times, base):
    ratios = sorted(a / b for a, b in zip(times, base))
    return (f"  {label:28s} median {statistics.median(times) * 1e3:9.2f} ms   /cp: median {statistics.median(ratios):5.2f}"
            f" (range {ratios[0]:.2f}-{ratios[-1]:.2f})")


def single(build, work, pairs=41, loops=7):
    """One database, one run, against cp of that file (median of alternating
    pairs); and a shell loop of 100 one-database runs against a loop of cp."""
    src = os.path.join(work, "single")
    names = databases(build, src, 100)
    dst = os.path.join(work, "single-copy")
    os.mkdir(dst)
    one = names[0]
    print(f"one database: {pairs} alternating pairs; a loop of 100 runs: {loops} alternating rounds")
    for label, nglist in builds_of(build):
        t_ng, t_cp = [], []
        for _ in range(pairs):
            t_ng.append(run([nglist, one], src))
            t_cp.append(run(["cp", one, dst], src))
        print(ratio_line(f"{label}: one run", t_ng, t_cp))
        loop_ng = 'for f in *.ng; do "$0" "$f" || exit 1; done'
        loop_cp = 'for f in *.ng; do cp "$f" "$0" || exit 1; done'
        l_ng, l_cp = [], []
        for _ in range(loops):
            l_ng.append(run(["sh", "-c", loop_ng, nglist], src))
            l_cp.append(run(["sh", "-c", loop_cp, dst], src))
        print(ratio_line(f"{label}: loop of 100", l_ng, l_cp))
        remove_listings(src)
    shutil.rmtree(src)
    shutil.rmtree(dst)


def bindfs(build, work, count=3000, rounds=3):
    """3,000 databases on a FUSE view (bindfs), by pattern and by arguments,
    against cp of them on the same view."""
    real, view = os.path.join(work, "real"), os.path.join(work, "view")
    names = databases(build, real, count)
    os.mkdir(view)
    if subprocess.run(["bindfs", real, view], stderr=subprocess.DEVNULL).returncode != 0:
        print("bindfs: cannot mount here; skipped")
        shutil.rmtree(real)
        return
    try:
        print(f"bindfs view: {count} databases, {rounds} alternating rounds")
        dst = os.path.join(view, "copy")
        for label, nglist in builds_of(build):
            t = {"pattern": [], "args": [], "cp": []}
            for _ in range(rounds):
                remove_listings(real)
                t["pattern"].append(run([nglist, "*.NG"], view))
                remove_listings(real)
                t["args"].append(run([nglist] + names, view))
                os.mkdir(dst)
                t["cp"].append(run(["cp"] + names + [dst], view))
                shutil.rmtree(dst)
            for k in ("pattern", "args"):
                print(ratio_line(f"{label}: {k}", t[k], t["cp"]))
    finally:
        subprocess.run(["fusermount", "-u", view], stderr=subprocess.DEVNULL)
    shutil.rmtree(real)


# Made and removed every millisecond beside the databases, as another
# program would.
CHURN = """
import os, sys, time
p = os.path.join(sys.argv[1], "churn.tmp")
while True:
    open(p, "w").close()
    os.remove(p)
    time.sleep(0.001)
"""


def busy(build, work, count=3000, rounds=3):
    """3,000 databases in a folder where another process makes and removes a
    file every millisecond, by pattern and by arguments, against the same in
    a quiet folder."""
    src = os.path.join(work, "busy")
    names = databases(build, src, count)
    print(f"busy folder: {count} databases, {rounds} alternating rounds, a file made and removed every ms")
    for label, nglist in builds_of(build):
        t = {k: [] for k in ("quiet pattern", "busy pattern", "quiet args", "busy args")}
        for _ in range(rounds):
            for k in t:
                remove_listings(src)
                cmd = [nglist, "*.NG"] if k.endswith("pattern") else [nglist] + names
                churn = subprocess.Popen([sys.executable, "-c", CHURN, src]) if k.startswith("busy") else None
                if churn:
                    time.sleep(0.05)
                try:
                    t[k].append(run(cmd, src))
                finally:
                    if churn:
                        churn.kill()
                        churn.wait()
        for k in ("pattern", "args"):
            print(ratio_line(f"{label}: busy/quiet {k}", t["busy " + k], t["quiet " + k]).replace("/cp", "/quiet"))
    shutil.rmtree(src)

def missing(build, work, count=3000, rounds=5):
    """3,000 arguments that name no file, in a folder of 6,000 databases,
    against 3,000 that name databases there (half of them)."""
    src = os.path.join(work, "missing")
    names = databases(build, src, 2 * count)[:count]
    absent = ["NO" + n for n in names]
    print(f"missing names: {count} arguments in a folder of {2 * count} databases, {rounds} alternating rounds")
    for label, nglist in builds_of(build):
        t = {"present": [], "missing": []}
        for _ in range(rounds):
            remove_listings(src)
            t["present"].append(run([nglist] + names, src))
            t["missing"].append(run([nglist] + absent, src, status_wanted=1))   # each converts nothing
        print(ratio_line(f"{label}: missing/present", t["missing"], t["present"]).replace("/cp", "/present"))
    remove_listings(src)
    shutil.rmtree(src)


DOS_CYCLES = 30000   # emulated instructions a millisecond
DOS_SLOW = 10000      # and the slower speed that tells them from host time


def dosbox_seconds(work, command, cycles=DOS_CYCLES):
    """Wall-clock seconds of one start of DOSBox, at a fixed `cycles`
    instructions a millisecond, that runs `command` in C: (work/c) and
    exits."""
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        f.write("[sdl]\noutput=surface\n[dosbox]\nmemsize=16\ncaptures=" + home + "\n"
                f"[cpu]\ncore=normal\ncycles=fixed {cycles}\n"
                "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
                "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
                "[autoexec]\nmount c " + os.path.join(work, "c") + "\nc:\n" + command + "\nexit\n")
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    t = time.perf_counter()
    subprocess.run(["dosbox", "-conf", conf], cwd=work, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    return time.perf_counter() - t


def dos(build, work, rounds=5):
    """NGLIST.COM in DOSBox at fixed cycles: a 2 MB database of each profile
    converted, less a tiny one, in emulated instructions per database
    byte; medians of alternating starts.  The time at DOS_CYCLES counts
    DOSBox's own work on the files too, which takes the host's time and no
    emulated instructions: the same run at DOS_SLOW tells the two apart.
    NGLIST_DOS_COM names NGLIST.COM (else build-dos/ beside BUILD_DIR)."""
    com = os.environ.get("NGLIST_DOS_COM") or os.path.join(os.path.dirname(build), "build-dos", "NGLIST.COM")
    c = os.path.join(work, "c")
    os.makedirs(c, exist_ok=True)
    shutil.copy(com, os.path.join(c, "NGLIST.COM"))
    print(f"NGLIST.COM in DOSBox ({os.path.getsize(com)} bytes), {DOS_CYCLES} instructions a ms,"
          f" {rounds} alternating starts")
    subprocess.run([os.path.join(build, "mkdb"), "--short", "0", os.path.join(c, "TINY.NG")], check=True)
    for profile, flags in (("long lines", []), ("short lines", ["--short"])):
        subprocess.run([os.path.join(build, "mkdb")] + flags + ["2", os.path.join(c, "BIG.NG")], check=True)
        sizes = {n: os.path.getsize(os.path.join(c, n + ".NG")) for n in ("TINY", "BIG")}
        bytes_more = sizes["BIG"] - sizes["TINY"]
        extra = {}
        for cycles in (DOS_CYCLES, DOS_SLOW):
            times = {n: [] for n in sizes}
            for _ in range(rounds):
                for n in sizes:
                    times[n].append(dosbox_seconds(work, f"NGLIST {n}.NG > NUL", cycles))
            extra[cycles] = statistics.median(times["BIG"]) - statistics.median(times["TINY"])
        per_byte = extra[DOS_CYCLES] * DOS_CYCLES * 1000 / bytes_more
        # extra = instructions / cycles + host time, at each speed.
        emulated = (extra[DOS_SLOW] - extra[DOS_CYCLES]) / (1 / DOS_SLOW - 1 / DOS_CYCLES) * 1000
        host = extra[DOS_CYCLES] - emulated / DOS_CYCLES / 1000
        print(f"  {profile}: {sizes['BIG'] / 1e6:.1f} MB in {extra[DOS_CYCLES]:.2f} s beyond a tiny one:"
              f" {per_byte:.1f} instructions a byte; of them, from the run at {DOS_SLOW},"
              f" {emulated / bytes_more:.1f} emulated and {host * 1e3:.0f} ms of the host's")
        with open(os.path.join(c, "BIG.TXT"), "rb") as dos_listing:
            subprocess.run([os.path.join(build, "nglist"), os.path.join(c, "BIG.NG")], cwd=work, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(work, "BIG.TXT"), "rb") as linux_listing:
                if dos_listing.read() != linux_listing.read():
                    sys.exit("NGLIST.COM's listing differs from the Linux build's")

def wine_prefix(work):
    """The environment for Wine: WINEPREFIX as given, else a prefix of its
    own in `work`."""
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    if "WINEPREFIX" not in os.environ:
        env["WINEPREFIX"] = os.path.join(work, "prefix")
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, check=True)
    return env


def wine_calls(env, cmd, cwd):
    """The system calls (ntdll's Nt functions) and the calls into kernel32
    that one run of `cmd` makes, from Wine's relay trace: those of its own
    process, the one that opens the databases, and not those of Wine's
    services that the trace also shows."""
    trace = subprocess.run(cmd, cwd=cwd, env=dict(env, WINEDEBUG="+pid,+relay"), stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, check=True).stderr
    lines = trace.split(b"\n")
    opener = re.compile(rb"^([0-9a-f]+):[0-9a-f]+:Call KERNEL32\.CreateFileW\([0-9a-f]+ L\"[^\"]*\.ng\"", re.I)
    pid = next(m.group(1) for m in map(opener.match, lines) if m)
    calls = [line for line in lines if line.startswith(pid + b":") and b":Call " in line]
    return (sum(b":Call ntdll.Nt" in line for line in calls),
            sum(b":Call KERNEL32." in line or b":Call KERNELBASE." in line for line in calls))


def wine(build, work, rounds=5):
    """nglist.exe under Wine against barewin.exe, the same opens, reads,
    creates, writes and renames with nothing decoded: the cost of each further
    file (from 200 to 1,000 small databases, one pattern), and the calls
    each further file makes.  NGLIST_WIN_BUILD names the MinGW build
    directory that holds both (else build-win/ beside BUILD_DIR; cmake
    --build build-win --target nglist barewin)."""
    win = os.environ.get("NGLIST_WIN_BUILD") or os.path.join(os.path.dirname(build), "build-win")
    env = wine_prefix(work)
    programs = {"nglist": os.path.join(win, "nglist.exe"), "bare": os.path.join(win, "barewin.exe")}
    print(f"nglist.exe under Wine: each further file, {rounds} alternating rounds")

    def folder(count):
        src = os.path.join(work, f"wine{count}")
        os.mkdir(src)
        subprocess.run([os.path.join(build, "mkdb"), "--many", str(count), src], check=True)
        return src

    def fresh(src):
        for n in os.listdir(src):
            if n.endswith(".TXT"):
                os.remove(os.path.join(src, n))

    counts = (200, 1000)
    dirs = {n: folder(n) for n in counts}
    times = {(p, n): [] for p in programs for n in counts}
    for _ in range(rounds):
        for n in counts:
            for p, exe in programs.items():
                fresh(dirs[n])
                t = time.perf_counter()
                subprocess.run(["wine", exe, "*.NG"], cwd=dirs[n], env=env, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                times[p, n].append(time.perf_counter() - t)
    per = {p: (statistics.median(times[p, counts[1]]) - statistics.median(times[p, counts[0]]))
           / (counts[1] - counts[0]) for p in programs}
    each = [(times["nglist", counts[1]][i] - times["nglist", counts[0]][i])
            / (times["bare", counts[1]][i] - times["bare", counts[0]][i]) for i in range(rounds)]
    print(f"  per file (medians): nglist.exe {per['nglist'] * 1e3:.2f} ms  barewin {per['bare'] * 1e3:.2f} ms"
          f"  ratio {per['nglist'] / per['bare']:.2f}  (round by round: median {statistics.median(each):.2f},"
          f" {min(each):.2f} to {max(each):.2f})")
    small = {n: folder(n) for n in (10, 30)}
    for p, exe in programs.items():
        made = {}
        for n, src in small.items():
            fresh(src)
            made[n] = wine_calls(env, ["wine", exe, "*.NG"], src)
        nt = (made[30][0] - made[10][0]) / 20
        k32 = (made[30][1] - made[10][1]) / 20
        print(f"  {p:7s} calls per file: {nt:.0f} system calls (ntdll Nt*), {k32:.0f} calls into kernel32")
    for src in list(dirs.values()) + list(small.values()):
        shutil.rmtree(src)


def winlarge(build, work, rounds=7, mb=300):
    """nglist.exe under Wine on one large database of each profile, each
    build of NGLIST_WIN_BUILD (else build-win/ beside BUILD_DIR) and
    NGLIST_WIN_ALSO side by side, free and pinned to one processor, in
    alternating rounds: the medians of wall and CPU time, and the ratios
    to the first build's run of the same round."""
    first = os.environ.get("NGLIST_WIN_BUILD") or os.path.join(os.path.dirname(build), "build-win")
    dirs = [first] + [b for b in os.environ.get("NGLIST_WIN_ALSO", "").split(":") if b]
    builds = [(os.path.basename(os.path.normpath(os.path.dirname(os.path.abspath(d))))
               + "/" + os.path.basename(os.path.normpath(d)), os.path.join(os.path.abspath(d), "nglist.exe"))
              for d in dirs]
    env = wine_prefix(work)
    subprocess.run(["wineserver", "-p"], env=env, check=True)   # one server for every run, not started by one
    ways = {"free": [], "pinned": ["taskset", "-c", "0"]}
    src = os.path.join(work, "large")
    os.mkdir(src)
    print(f"nglist.exe under Wine, a {mb} MB database, {rounds} alternating rounds"
          f" ({os.cpu_count()} processors; pinned: taskset -c 0)")
    for profile, flags in (("long lines", []), ("short lines", ["--short"])):
        db = os.path.join(src, "BIG.NG")
        subprocess.run([os.path.join(build, "mkdb")] + flags + [str(mb), db], check=True)
        wall = {(b, w): [] for b, _ in builds for w in ways}
        cpu = {(b, w): [] for b, _ in builds for w in ways}
        listing = os.path.join(src, "BIG.TXT")
        first_listing = os.path.join(work, "first.TXT")
        for r in range(rounds):
            for label, exe in builds:
                for w, prefix in ways.items():
                    if os.path.exists(listing):
                        os.remove(listing)
                    wall[label, w].append(run(prefix + ["wine", exe, "BIG.NG"], src, env=env))
                    cpu[label, w].append(run.cpu)
                    if r == 0 and w == "free":
                        if label == builds[0][0]:
                            os.replace(listing, first_listing)
                        elif subprocess.run(["cmp", "-s", listing, first_listing]).returncode != 0:
                            sys.exit(f"{label}: the listing differs from {builds[0][0]}'s")
        print(f"  {profile} ({os.path.getsize(db) / 1e6:.0f} MB):")
        for w in ways:
            for label, _ in builds:
                ratios = sorted(a / b for a, b in zip(wall[label, w], wall[builds[0][0], w]))
                print(f"    {w:6s} {label:28s} wall median {statistics.median(wall[label, w]) * 1e3:7.0f} ms"
                      f" (range {min(wall[label, w]) * 1e3:.0f}-{max(wall[label, w]) * 1e3:.0f}),"
                      f" CPU {statistics.median(cpu[label, w]) * 1e3:5.0f} ms;"
                      f" /first: median {statistics.median(ratios):.2f} ({ratios[0]:.2f}-{ratios[-1]:.2f})")
        os.remove(db)
        for f in (listing, first_listing):
            if os.path.exists(f):
                os.remove(f)
    shutil.rmtree(src)
    subprocess.run(["wineserver", "-k"], env=env)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    sections = sys.argv[2:] or ["throughput", "many", "memory"]
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(prefix="nglist-bench-", dir=base) as work:
        for s in sections:
            {"throughput": throughput, "floor": floor, "many": many, "memory": memory, "single": single, "bindfs": bindfs,
             "busy": busy, "missing": missing, "dos": dos, "wine": wine, "winlarge": winlarge}[s](build, work)


if __name__ == "__main__":
    main()
