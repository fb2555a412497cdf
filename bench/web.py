#!/usr/bin/python3
"""The web page's speed against the Linux build's, side by side.

    /usr/bin/python3 bench/web.py BUILD_DIR WEB_BUILD_DIR [MEGABYTES] [ROUNDS]

A database of MEGABYTES (50 unless given) made by mkdb, of each content
profile, converted in alternating rounds (7 unless given) by BUILD_DIR's
nglist, timed from outside, and by the page of WEB_BUILD_DIR in headless
Chromium, timed by the worker itself (performance.now() around the run of
nglist; the page shows it as each section's data-ms).  Medians, and the
ratio of the medians.  Needs Debian's chromium, chromium-driver and
python3-selenium (tests/web/run.sh installs them).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import chromium  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def native_seconds(nglist, db, cwd):
    t = time.perf_counter()
    subprocess.run([nglist, db], cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t


def page_seconds(browser, db):
    before = len(browser.find_elements(By.CSS_SELECTOR, "section"))
    browser.find_element(By.ID, "chosen").send_keys(db)
    deadline = time.monotonic() + 600
    while time.monotonic() < deadline:
        sections = browser.find_elements(By.CSS_SELECTOR, "section")
        if len(sections) > before and sections[-1].get_attribute("data-done"):
            if sections[-1].get_attribute("data-status") != "0":
                raise RuntimeError("the page did not convert " + db)
            ms = float(sections[-1].get_attribute("data-ms"))
            # Each listing held by the page costs memory: start afresh.
            browser.refresh()
            return ms / 1000
        time.sleep(0.05)
    raise RuntimeError("the page took too long over " + db)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, web = (os.path.abspath(a) for a in sys.argv[1:3])
    megabytes = sys.argv[3] if len(sys.argv) > 3 else "50"
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="nglist-web-", dir=base)
    server, origin = chromium.serve(os.path.join(web, "page"))
    browser = chromium.start(os.path.join(work, "profile"))
    try:
        browser.get(origin + "/")
        for profile, flags in (("long lines", []), ("short lines", ["--short"])):
            db = os.path.join(work, "BENCH.NG")
            subprocess.run([os.path.join(build, "mkdb")] + flags + [megabytes, db], check=True,
                           stdout=subprocess.DEVNULL)
            native, page = [], []
            page_seconds(browser, db)   # the module compiled, the file read once
            for _ in range(rounds):
                native.append(native_seconds(os.path.join(build, "nglist"), db, work))
                page.append(page_seconds(browser, db))
            n, p = statistics.median(native), statistics.median(page)
            print(f"{megabytes} MB, {profile}: Linux build {n * 1000:.0f} ms, page {p * 1000:.0f} ms "
                  f"(medians of {rounds}); page / Linux build {p / n:.2f}")
    finally:
        browser.quit()
        server.shutdown()
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
