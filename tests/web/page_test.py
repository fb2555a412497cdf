"""The web page in headless Chromium, against the Linux build.

    page_test.py PAGE_DIR LINUX_NGLIST WORK_DIR

WORK_DIR holds the databases to convert (the script that runs this makes
them); one more, a copy of the sample, is chosen after them and changed
on the disk before the page can read it.  The page is served from PAGE_DIR on a port of loopback; every file
of WORK_DIR is chosen at once in its file input, and one more is dropped
onto the page.  Each database is also converted by LINUX_NGLIST, as
`nglist NAME` in a folder of its own, and the page must show what that run
wrote: its report, its listing (shown, and saved byte for byte), its
message where it made none.
"""

import json
import os
import re
import subprocess
import sys
import time
import unittest
import zipfile

from selenium.webdriver.common.by import By

import chromium

PAGE, NGLIST, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
DROPPED = "DROPPED.NG"   # the sample, dropped onto the page rather than chosen
CHANGED = "CHANGED.NG"   # chosen last, and written to once chosen
SHOWN = 1 << 20          # page.js shows a listing's first MiB
FILE_LINE = b"File          : "


def linux_run(name, data):
    """What `nglist NAME` writes in a folder holding only NAME."""
    folder = os.path.join(WORK, "linux", name)
    os.makedirs(folder)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    run = subprocess.run([NGLIST, name], cwd=folder, capture_output=True)
    listings = [n for n in os.listdir(folder) if n != name]
    listing = None
    if listings:
        with open(os.path.join(folder, listings[0]), "rb") as f:
            listing = (listings[0], f.read())
    # The page's folder is /files, C:\FILES to DOS: the report names it
    # as DOS does, messages as the host spells it.
    here = ("C:" + folder.replace("/", "\\").upper()).encode()
    report = run.stdout.replace(FILE_LINE + here, FILE_LINE + b"C:\\FILES")
    messages = [line.split(b"\r")[-1].replace(folder.encode(), b"/files").decode()
                for line in run.stderr.split(b"\n")[:-1]]
    counts = re.findall(rb"(\d+) *\r", run.stderr)
    return {"report": report, "listing": listing, "messages": [m for m in messages if m],
            "left": counts[-1].decode() if counts else None}


def report_text(report):
    """The report as the page shows it: the file line in UTF-8, the rest in code page 437."""
    return "\n".join(line.decode() if line.startswith(FILE_LINE) else line.decode("cp437")
                     for line in report.split(b"\n"))


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        chosen = sorted(n for n in os.listdir(WORK) if os.path.isfile(os.path.join(WORK, n)))
        cls.names = chosen + [DROPPED]   # all but CHANGED, which has a test of its own
        with open(os.path.join(WORK, "SAMPLE.NG"), "rb") as f:
            sample = f.read()
        cls.expected = {}
        for name in chosen:
            with open(os.path.join(WORK, name), "rb") as f:
                cls.expected[name] = linux_run(name, f.read())
        cls.expected[DROPPED] = linux_run(DROPPED, sample)

        cls.server, cls.origin = chromium.serve(PAGE)
        cls.downloads = os.path.join(WORK, "downloads")
        os.makedirs(cls.downloads)
        cls.browser = chromium.start(os.path.join(WORK, "profile"), cls.downloads)
        try:
            cls.convert(chosen, sample)
        except Exception:
            cls.tearDownClass()
            raise

    @classmethod
    def convert(cls, chosen, sample):
        b = cls.browser
        b.get(cls.origin + "/")
        changed = os.path.join(WORK, "later", CHANGED)
        os.makedirs(os.path.dirname(changed))
        with open(changed, "wb") as f:
            f.write(sample)
        b.find_element(By.ID, "chosen").send_keys("\n".join([os.path.join(WORK, n) for n in chosen] + [changed]))
        # The browser refuses to read a file that changed after it was
        # chosen; the page converts them in order, after LARGE.NG.
        with open(changed, "ab") as f:
            f.write(b"more")
        # A drop of a file, as the browser gives one dragged onto the page.
        b.execute_script("""
            const file = new File([new Uint8Array(arguments[0])], arguments[1]);
            const data = new DataTransfer();
            data.items.add(file);
            document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: data, bubbles: true, cancelable: true}));
        """, list(sample), DROPPED)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            sections = b.find_elements(By.CSS_SELECTOR, "section")
            if len(sections) == len(cls.names) + 1 and all(s.get_attribute("data-done") for s in sections):
                break
            time.sleep(0.2)
        else:
            raise AssertionError("the page did not finish converting")
        cls.sections = {s.get_attribute("data-name"): s for s in b.find_elements(By.CSS_SELECTOR, "section")}

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.shutdown()

    def downloaded(self, name):
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + 20
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.1)
        with open(path, "rb") as f:
            return f.read()

    def text(self, section, selector):
        return [e.get_attribute("textContent") for e in section.find_elements(By.CSS_SELECTOR, selector)]

    def test_reports_are_the_linux_builds(self):
        for name in self.names:
            with self.subTest(name):
                shown = self.text(self.sections[name], "pre.report")
                self.assertEqual(shown, [report_text(self.expected[name]["report"])])

    def test_listings_shown_decoded_from_code_page_437(self):
        for name in self.names:
            listing = self.expected[name]["listing"]
            with self.subTest(name):
                shown = self.text(self.sections[name], "pre.listing")
                self.assertEqual(shown, [listing[1][:SHOWN].decode("cp437")] if listing else [])
        self.assertIn("╔═══", self.text(self.sections["SAMPLE.NG"], "pre.listing")[0])

    def test_saved_listings_are_the_linux_builds_byte_for_byte(self):
        for name in self.names:
            listing = self.expected[name]["listing"]
            if not listing:
                continue
            with self.subTest(name):
                link = self.sections[name].find_element(By.CSS_SELECTOR, "a.save")
                self.assertEqual(link.get_attribute("download"), listing[0])
                link.click()
                self.assertEqual(self.downloaded(listing[0]), listing[1])

    def test_save_all_zips_every_listing(self):
        self.browser.find_element(By.ID, "save-all").click()
        self.downloaded("listings.zip")
        with zipfile.ZipFile(os.path.join(self.downloads, "listings.zip")) as z:
            self.assertIsNone(z.testzip())   # every CRC-32 right
            got = {i.filename: (i.compress_type, z.read(i)) for i in z.infolist()}
        listings = [self.expected[n]["listing"] for n in self.names if self.expected[n]["listing"]]
        self.assertEqual(got, {name: (zipfile.ZIP_STORED, data) for name, data in listings})

    def test_progress_follows_the_counts_to_the_end(self):
        for name in self.names:
            expected = self.expected[name]
            with self.subTest(name):
                self.assertEqual(self.sections[name].get_attribute("data-left"), expected["left"])
                bar = self.sections[name].find_element(By.TAG_NAME, "progress")
                if expected["listing"]:
                    self.assertEqual(bar.get_attribute("value"), bar.get_attribute("max"))
        self.assertEqual(self.expected["LARGE.NG"]["left"], "0")

    def test_a_file_that_cannot_be_converted_shows_nglists_message(self):
        for name in self.names:
            expected = self.expected[name]
            with self.subTest(name):
                self.assertEqual(self.text(self.sections[name], ".message"), expected["messages"])
                links = self.sections[name].find_elements(By.CSS_SELECTOR, "a.save")
                self.assertEqual(len(links), 1 if expected["listing"] else 0)
        self.assertTrue(any(not self.expected[n]["listing"] for n in self.names), "no file here fails")

    def test_a_file_that_changed_since_it_was_chosen_is_reported_as_unreadable(self):
        section = self.sections[CHANGED]
        self.assertEqual(self.text(section, ".message"), [f"nglist: cannot read /files/{CHANGED}: I/O error"])
        self.assertEqual(section.get_attribute("data-status"), "1")
        self.assertEqual(section.find_elements(By.CSS_SELECTOR, "a.save"), [])

    def test_no_request_goes_beyond_the_pages_own_files(self):
        own = {"/", "/page.css", "/cp437.js", "/zip.js", "/page.js", "/worker.js", "/nglist.js", "/nglist.wasm"}
        self.assertEqual(set(self.server.asked), own)

        elsewhere, seen = [], set()
        for entry in self.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                # The browser's own pages (chrome://) and what the page
                # holds (blob:, data:) are no request to anywhere.
                url = message["params"]["request"]["url"]
                if re.match(r"(https?|wss?|ftp):", url) and not url.startswith(self.origin + "/"):
                    elsewhere.append(url)
                seen.add(url)
        self.assertEqual(elsewhere, [])
        self.assertIn(self.origin + "/page.js", seen)   # the log holds the page's requests


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
