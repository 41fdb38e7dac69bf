#!/usr/bin/env python3
"""The save of SETUP.COM on FAT floppy images in DOSBox: stale entries of the
old replacement file, a full root directory, a full disk, a read-only file and
files longer than the record. Each case builds a 360 KB image with mkfs.fat
and mtools, DOSBox mounts it as A: and makes it the current drive, and
HARNESS.COM and SETUP.COM run from C:. The file's bytes and marks are read
back from the image with mtools.

Usage: save_in_dosbox.py SETUP.COM HARNESS.COM DEFAULT_CONFIG_BYTES [unittest arguments]
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # nothing of the run in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
sys.path.insert(0, HERE)
import setup_in_dosbox  # noqa: E402
from dosbox_run import ESCAPE, DosFolder, typed  # noqa: E402
from setup_in_dosbox import CONFIG, TOLD_AND_LEFT, assert_told_save_failed, hand_made_record  # noqa: E402

SETUP_COM = HARNESS_COM = None
STALE = "TUNEYARD.$$$"
ROOT_ENTRIES = 16  # one sector of the root directory
# What HARNESS.COM reads and writes in the current directory.
HARNESS_FILES = ("KEYS.BIN", "REPORT.TXT", "SCREENS.BIN", "VIDEO.BIN")
EDIT_AND_SAVE = typed("1") + [ESCAPE, ord("y")]  # player 0 -> 1, then save
MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")


def mkfs_fat():
    return shutil.which("mkfs.fat") or next(p for p in ("/usr/sbin/mkfs.fat", "/sbin/mkfs.fat") if os.path.exists(p))


def edited(record):
    return record[:26] + b"\x01" + record[27:156]


class Floppy:
    """A FAT12 360 KB image, filled and read with mtools."""

    def __init__(self, path, label=None):
        self.path = path
        named = ["-n", label] if label else []
        subprocess.run([mkfs_fat(), "-C", path, "360", "-r", str(ROOT_ENTRIES), *named], check=True,
                       capture_output=True)

    def mtools(self, *argv, check=True):
        result = subprocess.run([argv[0], "-i", self.path, *argv[1:]], env=MTOOLS_ENV, capture_output=True)
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(argv)}: {result.stderr.decode(errors='replace')}")
        return result

    def put(self, name, data, marks=""):
        host = self.path + ".put"
        with open(host, "wb") as f:
            f.write(data)
        self.mtools("mcopy", "-o", host, f"::{name}")
        os.remove(host)
        if marks:
            self.mtools("mattrib", *(f"+{m}" for m in marks), f"::{name}")

    def mkdir(self, name):
        self.mtools("mmd", f"::{name}")

    def read(self, name):
        host = self.path + ".get"
        if self.mtools("mcopy", "-n", f"::{name}", host, check=False).returncode != 0:
            return None
        with open(host, "rb") as f:
            data = f.read()
        os.remove(host)
        return data

    def marks(self, name):
        """The letters of A, R, H and S that mattrib shows for the entry."""
        line = self.mtools("mattrib", f"::{name}").stdout.decode()
        return set(re.sub(r"::.*", "", line).split())

    def entries(self):
        """Names in the root directory, hidden ones and directories too
        (directories end with /)."""
        listing = self.mtools("mdir", "-a", "-b", "::", check=False).stdout.decode()
        return sorted(l.strip()[3:] for l in listing.splitlines() if l.startswith("::/"))

    def free_bytes(self):
        return int(re.search(r"([\d ]+) bytes free", self.mtools("mdir", "::").stdout.decode()).group(1).replace(" ", ""))

    def fill_disk(self):
        self.put("FILLER.BIN", bytes(self.free_bytes()))
        assert self.free_bytes() == 0

    def fill_root(self):
        """Empty files (no cluster) in every free entry of the root."""
        for n in range(ROOT_ENTRIES - len(self.entries())):
            self.put(f"FILL{n}.TXT", b"")
        assert self.put_fails(), "the root directory still takes an entry"

    def put_fails(self):
        host = self.path + ".put"
        open(host, "wb").close()
        result = self.mtools("mcopy", host, "::PROBE.TXT", check=False)
        os.remove(host)
        return result.returncode != 0


class FloppyCase(unittest.TestCase):
    def setUp(self):
        self.folder = DosFolder([SETUP_COM, HARNESS_COM])
        self.addCleanup(self.folder.remove)
        self.image = Floppy(self.folder.file("A.IMG"))

    def run_setup(self, keys):
        """Runs SETUP.COM with A: current; its errorlevel is written on C:.
        The harness's report and screens stay on A:, and a full disk takes
        none of them."""
        self.image.put("KEYS.BIN", b"".join(k.to_bytes(2, "little") for k in keys))
        command = f"imgmount a {self.image.path} -t floppy\nA:\nC:\\HARNESS.COM C:\\SETUP.COM\nC:"
        self.folder.run(command)
        for name in ("REPORT.TXT", "SCREENS.BIN"):
            data = self.image.read(name)
            if data:
                self.folder.write(name, data)
        run = self.folder.collect()
        self.assertEqual(run.exit_code, 0, f"errorlevel; report {run.report}")
        if run.report:
            self.assertEqual(run.report.get("keys-ran-out"), "no", "SETUP.COM waited for a key after the last one")
            self.assertEqual(run.report["keys-served"], str(len(keys)))
        return run

    def assert_saved(self, record, before):
        """The edited record, with no mark but archive, and nothing new in
        the directory. DOSBox takes the cut of a longer file on an image
        without cutting, so its rest may stay behind the record."""
        saved = self.image.read(CONFIG)
        self.assertEqual(saved[:156], edited(record))
        self.assertIn(len(saved), (156, len(record)))
        self.assertEqual(self.image.marks(CONFIG) - {"A"}, set())
        self.assertEqual(self.new_entries(before), [])

    def new_entries(self, before):
        return sorted(set(self.image.entries()) - set(before) - set(HARNESS_FILES))


class StaleReplacementEntry(FloppyCase):
    """A TUNEYARD.$$$ left from elsewhere is no obstacle and stays as it was."""

    def test_a_stale_directory_or_read_only_file_of_that_name(self):
        for kind in ("directory", "read-only file"):
            with self.subTest(kind):
                self.image = Floppy(self.folder.file(f"{kind[:4].upper()}.IMG"))
                record = hand_made_record()
                self.image.put(CONFIG, record)
                if kind == "directory":
                    self.image.mkdir(STALE)
                else:
                    self.image.put(STALE, b"stale", marks="r")
                before = self.image.entries()
                self.run_setup(EDIT_AND_SAVE)
                self.assert_saved(record, before)
                if kind == "directory":
                    self.assertEqual(self.image.entries().count(STALE + "/"), 1)
                    self.assertNotIn(STALE, self.image.entries())
                else:
                    self.assertEqual(self.image.read(STALE), b"stale")
                    self.assertEqual(self.image.marks(STALE) - {"A"}, {"R"})


class FullRootDirectory(FloppyCase):
    def test_the_save_needs_no_new_entry(self):
        record = hand_made_record()
        self.image.put(CONFIG, record)
        for name in HARNESS_FILES:  # the harness's files have their entries
            self.image.put(name, b"")
        self.image.fill_root()
        before = self.image.entries()
        self.run_setup(EDIT_AND_SAVE)
        self.assert_saved(record, before)


class FullDisk(FloppyCase):
    """No free cluster: the rewrite needs none. (A new file cannot be tested
    here: DOSBox reports a write on a full image as done and keeps nothing.)"""

    def test_rewrites_a_loaded_file(self):
        for size in (156, 1500):  # 1500: two clusters of 1024 bytes
            with self.subTest(size=size):
                self.image = Floppy(self.folder.file(f"S{size}.IMG"))
                record = hand_made_record() + bytes(range(256))[:size - 156] * 6
                record = record[:size]
                self.image.put(CONFIG, record)
                self.image.put("KEYS.BIN", bytes(2 * len(EDIT_AND_SAVE)))
                self.image.fill_disk()
                before = self.image.entries()
                self.run_setup(EDIT_AND_SAVE)
                self.assert_saved(record, before)


class ReadOnlyFile(FloppyCase):
    """DOSBox opens a read-only file on an image for writing, so it loads;
    the save leaves it as it was and says why."""

    def test_the_save_is_told_as_failed(self):
        record = hand_made_record()
        self.image.put(CONFIG, record, marks="r")
        run = self.run_setup(EDIT_AND_SAVE + TOLD_AND_LEFT)
        assert_told_save_failed(self, run.screens[len(EDIT_AND_SAVE)], "the file is read-only")
        self.assertEqual(self.image.read(CONFIG), record)
        self.assertEqual(self.image.marks(CONFIG) - {"A"}, {"R"})


class VolumeLabelOfThatName(FloppyCase):
    """A volume label TUNEYARDCFG is an entry of the name in the root
    directory, but no file: each save is told as failed, and the label
    stays."""

    def test_each_save_is_told_as_failed(self):
        self.image = Floppy(self.folder.file("LABEL.IMG"), label="TUNEYARDCFG")
        run = self.run_setup(EDIT_AND_SAVE + TOLD_AND_LEFT)
        assert_told_save_failed(self, run.screens[len(EDIT_AND_SAVE)], "access denied")
        self.assertIsNone(self.image.read(CONFIG))
        self.assertIn("TUNEYARDCFG", self.image.mtools("mlabel", "-s", "::").stdout.decode())


class HiddenFile(FloppyCase):
    """A hidden or system TUNEYARD.CFG is not listed, so SETUP.COM starts on
    the defaults; the file is written only when the user saves."""

    def test_leaving_without_saving_keeps_it(self):
        for marks in ("h", "s"):
            with self.subTest(marks=marks):
                record = hand_made_record()
                self.image.put(CONFIG, record, marks=marks)
                self.run_setup([ESCAPE, ord("n")])
                self.assertEqual(self.image.read(CONFIG), record)
                self.assertEqual(self.image.marks(CONFIG) - {"A"}, {marks.upper()})


if __name__ == "__main__":
    SETUP_COM, HARNESS_COM, setup_in_dosbox.DEFAULT_CONFIG_BYTES = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
