#!/usr/bin/env python3
"""TUNEYARD.ZIP as a user gets it: unpacked into a fresh folder, its names
and README.TXT checked, then both programs run from that folder in DOSBox.

Usage: distribution_in_dosbox.py TUNEYARD.ZIP HARNESS.COM TICKLOG.COM [unittest arguments]

SETUP.COM runs under HARNESS.COM with Escape, N and makes the default
TUNEYARD.CFG there; NOTICE.EXE runs under TICKLOG.COM, which types a key
after tick 20.
"""
import os
import re
import sys
import unittest
import zipfile

sys.dont_write_bytecode = True  # nothing of the run in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from dosbox_run import ESCAPE, DosFolder  # noqa: E402

ARCHIVE = HARNESS_COM = TICKLOG_COM = None
NAMES = ["NOTICE.EXE", "README.TXT", "SETUP.COM"]
EIGHT_DOT_THREE = re.compile(r"[A-Z0-9_$~!#%&{}@^'()-]{1,8}(\.[A-Z0-9_$~!#%&{}@^'()-]{1,3})?")


class Distribution(unittest.TestCase):
    def setUp(self):
        # The harness and the tick logger beside the unpacked files, as on a
        # disk where the user put them.
        self.folder = DosFolder([HARNESS_COM, TICKLOG_COM])
        self.addCleanup(self.folder.remove)
        with zipfile.ZipFile(ARCHIVE) as archive:
            self.entries = archive.namelist()
            archive.extractall(self.folder.path)

    def test_holds_the_two_programs_and_the_readme_under_8_3_names(self):
        self.assertEqual(sorted(self.entries), NAMES)
        for name in self.entries:
            self.assertRegex(name, EIGHT_DOT_THREE)
            self.assertGreater(os.path.getsize(self.folder.file(name)), 0, name)

    def test_readme_is_plain_ascii_with_crlf_line_ends_under_80_columns(self):
        text = self.folder.read("README.TXT")
        self.assertTrue(all(32 <= b < 127 or b in (13, 10) for b in text),
                        "only printable ASCII, CR and LF")
        self.assertTrue(text.endswith(b"\r\n"), "the last line ends with CRLF")
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "an LF without its CR")
        self.assertNotIn(b"\r", text.replace(b"\r\n", b""), "a CR without its LF")
        lines = text.decode("ascii").split("\r\n")[:-1]
        for number, line in enumerate(lines, start=1):
            self.assertLess(len(line), 80, f"line {number}: {line!r}")
        words = " ".join(" ".join(lines).split())
        for needed in ("80386", "26 KB", "73 KB", "exit code 3", "exit code 4", "TUNEYARD.CFG",
                       "VGA", "colour text display"):
            self.assertIn(needed, words)

    def test_setup_runs_from_the_folder_and_makes_its_file_there(self):
        run = self.folder.run("HARNESS.COM SETUP.COM", [ESCAPE, ord("N")])
        self.assertNotIn("exec-error", run.report, "HARNESS.COM could not start SETUP.COM")
        self.assertEqual(run.report.get("keys-ran-out"), "no", "SETUP.COM waited for a key after the last one")
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.report.get("exit"), "0")
        self.assertIn("TUNEYARD.CFG", self.folder.names())
        self.assertEqual(len(self.folder.read("TUNEYARD.CFG")), 156)

    def test_notice_runs_from_the_folder_and_a_key_ends_it(self):
        run = self.folder.run("TICKLOG.COM K20 > REPORT.TXT")
        self.assertEqual(run.report.get("files"), "written", f"TICKLOG.COM did not finish: {run.report}")
        self.assertEqual(run.exit_code, 0, run.report)
        self.assertEqual(run.report.get("exit"), "0", run.report)
        self.assertEqual(run.report.get("ticks"), "20", run.report)
        self.assertEqual(run.report.get("key-left"), "none", run.report)


if __name__ == "__main__":
    ARCHIVE, HARNESS_COM, TICKLOG_COM = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
