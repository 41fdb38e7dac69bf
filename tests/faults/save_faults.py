#!/usr/bin/env python3
"""The real setup program saving TUNEYARD.CFG under faults: directories and
files it may not touch the usual way, file attributes that must survive, a
file-size limit, a full file system, failing writes, and kill -9 during saves.

Each case runs setup on a pseudo-terminal of its own in a fresh directory,
changes the player ("1"), leaves with Escape and "Y", and checks the file. A
save that fails must say why on the screen; setup then goes on, and the case
leaves it with Escape and "N" or, once the cause is gone, saves again.
Cases that need another user or a mount of their own run only as root.

Usage: save_faults.py PATH_TO_SETUP PATH_TO_WRITE_FAULTS_LIBRARY [unittest arguments]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from setup_pty import MENU, SAVE_QUESTION, SetupOnPty  # noqa: E402

SETUP = None
WRITE_FAULTS = None
NOBODY = 65534
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--"]
IS_ROOT = os.geteuid() == 0

# A current record whose reserved block and text tails hold bytes of their own,
# so that a save that rebuilt any part of it would show.
OLD = bytearray(
    bytes.fromhex("08433a5c574f574949") + b"\x11" * 17 +
    b"\x00" +
    bytes.fromhex("08433a5c574f574949") + b"\x22" * 17 +
    bytes.fromhex("06433a5c444d50") + b"\x33" * 19 +
    bytes.fromhex("f055" "253e" "00" "05" "01" "f055") +
    bytes(range(37)) +
    bytes.fromhex("06433a5c504d50") + b"\x44" * 19 +
    bytes.fromhex("0200" "0100" "00"))
assert len(OLD) == 156
NEW = bytearray(OLD)
NEW[26] = 1  # the player after one "1"
OLD, NEW = bytes(OLD), bytes(NEW)

DEFAULT_FILE = bytes.fromhex(
    "08433a5c574f574949" + "00" * 17 + "00" +
    "08433a5c574f574949" + "00" * 17 +
    "06433a5c444d50" + "00" * 19 +
    "f055" "253e" "00" "05" "01" "f055" + "00" * 37 +
    "06433a5c504d50" + "00" * 19 + "0200" "0100" "00")

LEAVE_ALTERNATE_SCREEN = b"\x1b[?1049l"


def pause_until(moment):
    """Waits without sleeping: a sleep this short overshoots by far."""
    while time.perf_counter() < moment:
        pass


class SaveFaults(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="tuneyard-faults-")
        os.chmod(self.directory, 0o755)
        self.mounted = None

    def tearDown(self):
        if self.mounted:
            subprocess.run(["umount", self.mounted], check=False)
        subprocess.run(["chmod", "-R", "u+w", self.directory], check=False)
        shutil.rmtree(self.directory, ignore_errors=True)

    def path(self, name="TUNEYARD.CFG", directory=None):
        return os.path.join(directory or self.directory, name)

    def put(self, data, name="TUNEYARD.CFG", directory=None):
        with open(self.path(name, directory), "wb") as f:
            f.write(data)

    def get(self, name="TUNEYARD.CFG", directory=None):
        with open(self.path(name, directory), "rb") as f:
            return f.read()

    def start_edit(self, directory=None, prefix=(), env=None):
        """Starts setup and changes the player, up to the save question; the
        run and the offset after the question."""
        run = SetupOnPty(SETUP, directory or self.directory, prefix, env)
        self.addCleanup(run.close)
        at = run.wait_for(MENU)
        run.send(b"1\x1b")
        return run, run.wait_for(SAVE_QUESTION, at)

    def save(self, run, at, fails_with=None, then=b"N"):
        """Answers "Y". The save must succeed, or fail with one of the reasons
        fails_with names; after a failure, the answer then is given on the
        next try, which must succeed when it is "Y". The exit code."""
        run.send(b"Y")
        reason, at = run.save_outcome(at)
        if fails_with is None:
            self.assertIsNone(reason, "the save failed")
        else:
            self.assertIn(reason, fails_with, "the save did not fail, or not for that reason")
            at = run.answer_again(then)
            if then == b"Y":
                self.assertIsNone(run.save_outcome(at)[0], "the second try failed")
        code = run.end()
        self.assertIn(LEAVE_ALTERNATE_SCREEN, run.output[at:], "the terminal was not given back")
        return code

    def save_edit(self, directory=None, prefix=(), env=None, fails_with=None, then=b"N"):
        """Runs setup, changes the player and saves (see save); the exit code."""
        run, at = self.start_edit(directory, prefix, env)
        return self.save(run, at, fails_with, then)

    def as_other_user(self):
        return AS_NOBODY if IS_ROOT else ()

    def assertOnly(self, names, directory=None):
        self.assertEqual(sorted(os.listdir(directory or self.directory)), sorted(names))

    # --- Where the directory may not be written -----------------------------

    def test_writable_file_in_a_directory_the_user_cannot_write(self):
        self.put(OLD)
        os.chmod(self.path(), 0o666)
        inode = os.stat(self.path()).st_ino
        os.chmod(self.directory, 0o555)
        self.assertEqual(self.save_edit(prefix=self.as_other_user()), 0)
        self.assertEqual(self.get(), NEW)
        self.assertEqual(os.stat(self.path()).st_ino, inode)
        self.assertOnly(["TUNEYARD.CFG"])

    @unittest.skipUnless(IS_ROOT, "needs a second user")
    def test_other_users_writable_file_in_a_sticky_directory_keeps_its_owner(self):
        os.chmod(self.directory, 0o1777)
        self.put(OLD)
        os.chmod(self.path(), 0o666)
        before = os.stat(self.path())
        self.assertEqual(self.save_edit(prefix=AS_NOBODY), 0)
        after = os.stat(self.path())
        self.assertEqual(self.get(), NEW)
        self.assertEqual((after.st_ino, after.st_uid, after.st_gid, after.st_mode),
                         (before.st_ino, before.st_uid, before.st_gid, before.st_mode))
        self.assertOnly(["TUNEYARD.CFG"])

    # --- What the file carries besides its bytes ----------------------------

    def test_acl_extended_attribute_and_hard_link_are_kept(self):
        self.put(OLD)
        acl = subprocess.run(["setfacl", "-m", f"u:{NOBODY}:rw", self.path()], capture_output=True)
        xattr = subprocess.run(["setfattr", "-n", "user.tuneyard", "-v", "kept", self.path()],
                               capture_output=True)
        if acl.returncode != 0 or xattr.returncode != 0:
            self.skipTest("this file system takes no ACL or user attribute")
        os.link(self.path(), self.path("OTHER.CFG"))
        acl_before = subprocess.run(["getfacl", "-c", self.path()], capture_output=True).stdout
        self.assertEqual(self.save_edit(), 0)
        self.assertEqual(subprocess.run(["getfacl", "-c", self.path()], capture_output=True).stdout,
                         acl_before)
        self.assertEqual(subprocess.run(["getfattr", "--only-values", "-n", "user.tuneyard", self.path()],
                                        capture_output=True).stdout, b"kept")
        self.assertEqual(self.get("OTHER.CFG"), NEW)
        self.assertEqual(self.get(), NEW)

    def test_a_first_run_under_a_restrictive_umask_makes_a_file_the_next_run_loads(self):
        for mask in ("222", "777"):
            with self.subTest(umask=mask):
                if os.path.exists(self.path()):
                    os.unlink(self.path())
                with_umask = ["sh", "-c", f'umask {mask}; exec "$0"']
                self.assertEqual(self.save_edit(prefix=with_umask), 0)
                self.assertEqual(self.save_edit(prefix=with_umask), 0)
                self.assertEqual(self.get()[26], 2, "the second run did not load the first one's file")
                self.assertEqual(os.stat(self.path()).st_mode & 0o600, 0o600)

    def test_a_good_file_that_cannot_be_written_is_refused_as_such(self):
        self.put(OLD)
        os.chmod(self.path(), 0o444)
        run = SetupOnPty(SETUP, self.directory)
        at = run.wait_for(b"TUNEYARD.CFG cannot be written.")
        run.wait_for(b"Make it writable and start setup again.", at)
        code = run.end()
        run.close()
        self.assertEqual(code, 1)
        self.assertNotIn(b"Invalid configuration file version.", run.output)
        self.assertEqual(self.get(), OLD)

    def test_a_file_spoiled_while_setup_runs_is_told_and_saved_once_mended(self):
        """Between the menu and "Y" another process makes the file one that
        may not be rewritten. setup says why, keeps the edit, and saves it on
        Escape, "Y" once the other process has put things right."""
        def read_only():
            os.chmod(self.path(), 0o444)

        def writable():
            os.chmod(self.path(), 0o644)

        def replaced_by(make):
            def spoil():
                os.unlink(self.path())
                make(self.path())
            return spoil

        def removed():
            if os.path.isdir(self.path()):
                os.rmdir(self.path())
            else:
                os.unlink(self.path())

        # Root may open a file without write bits, which setup refuses itself.
        read_only_reasons = ["the file is read-only"] if IS_ROOT else ["permission denied"]
        cases = [
            ("made read-only", read_only, writable, read_only_reasons),
            ("replaced by a directory", replaced_by(os.mkdir), removed, ["it is a directory"]),
            ("replaced by a FIFO", replaced_by(os.mkfifo), removed, ["it is not an ordinary file"]),
        ]
        for name, spoil, mend, reasons in cases:
            with self.subTest(name):
                self.put(OLD)
                os.chmod(self.path(), 0o644)
                run, at = self.start_edit()
                spoil()
                run.send(b"Y")
                self.assertIn(run.save_outcome(at)[0], reasons)
                mend()
                at = run.answer_again(b"Y")
                self.assertIsNone(run.save_outcome(at)[0], "the second try failed")
                self.assertEqual(run.end(), 0)
                self.assertEqual(self.get(), NEW)
                self.assertOnly(["TUNEYARD.CFG"])

    def test_a_save_into_a_deleted_directory_is_told_and_setup_left_as_usual(self):
        self.put(OLD)
        run, at = self.start_edit()
        shutil.rmtree(self.directory)
        self.assertEqual(self.save(run, at, fails_with=["no such file or directory"]), 0)
        os.mkdir(self.directory)  # for tearDown

    @unittest.skipUnless(IS_ROOT, "needs a mount of its own")
    def test_a_first_run_on_a_read_only_mount_tells_why_each_save_fails(self):
        media = self.path("media")
        os.mkdir(media)
        if subprocess.run(["mount", "--bind", "-o", "ro", media, media], capture_output=True).returncode != 0:
            self.skipTest("no read-only bind mount can be made here")
        self.mounted = media
        self.assertEqual(self.save_edit(directory=media, fails_with=["read-only file system"]), 0)
        self.assertOnly([], media)

    def test_a_fifo_renamed_over_the_file_at_any_moment_never_holds_setup(self):
        """The name holds a file and a FIFO by turns while setup starts, 600
        times: each start reaches the menu or refuses the FIFO as unwritable,
        and ends; no load waits in a pipe."""
        stop = threading.Event()

        def swap():
            fifo, file = self.path("F.TMP"), self.path("R.TMP")
            while not stop.is_set():
                os.mkfifo(fifo)
                os.replace(fifo, self.path())
                self.put(OLD, "R.TMP")
                os.replace(file, self.path())

        swapper = threading.Thread(target=swap)
        swapper.start()
        outcomes = {"menu": 0, "refused": 0}
        try:
            for round_number in range(600):
                run = SetupOnPty(SETUP, self.directory)
                try:
                    deadline = time.monotonic() + 10
                    while MENU not in run.output and b"cannot be written" not in run.output:
                        self.assertLess(time.monotonic(), deadline, f"round {round_number}: setup waits")
                        run.read_some(deadline - time.monotonic())
                    if MENU in run.output:
                        outcomes["menu"] += 1
                        run.send(b"\x1b")  # Escape and N sent at once would be Alt+N
                        run.wait_for(SAVE_QUESTION)
                        run.send(b"N")
                    else:
                        outcomes["refused"] += 1
                    self.assertIn(run.end(), (0, 1))
                finally:
                    run.close()
        finally:
            stop.set()
            swapper.join()
        print(f"starts: {outcomes}", file=sys.stderr)

    def test_dangling_link_gets_the_default_file_at_its_target(self):
        os.mkdir(self.path("store"))
        os.symlink("store/setup.cfg", self.path())
        self.assertEqual(self.save_edit(), 0)
        self.assertTrue(os.path.islink(self.path()))
        saved = bytearray(DEFAULT_FILE)
        saved[26] = 1
        self.assertEqual(self.get("store/setup.cfg"), bytes(saved))
        self.assertOnly(["setup.cfg"], self.path("store"))

    # --- Limits and full media ---------------------------------------------

    def test_file_size_limit_fails_the_save_and_says_so(self):
        for limit, old in [(0, None), (0, OLD), (100, OLD), (100, None)]:
            with self.subTest(limit=limit, old_file=old is not None):
                if os.path.exists(self.path()):
                    os.unlink(self.path())
                if old:
                    self.put(old)
                code = self.save_edit(prefix=["prlimit", f"--fsize={limit}", "--"], fails_with=["file too large"])
                self.assertEqual(code, 0)
                self.assertOnly(["TUNEYARD.CFG"] if old else [])
                if old:
                    self.assertEqual(self.get(), old)

    @unittest.skipUnless(IS_ROOT, "needs a mount of its own")
    def test_full_file_system(self):
        media = self.path("media")
        os.mkdir(media)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", media]).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.mounted = media
        self.put(OLD, directory=media)
        subprocess.run(["dd", "if=/dev/zero", f"of={media}/filler", "bs=4k"], capture_output=True)
        self.assertEqual(self.save_edit(directory=media), 0)  # in place: no new block needed
        self.assertEqual(self.get(directory=media), NEW)
        os.unlink(self.path(directory=media))
        subprocess.run(["dd", "if=/dev/zero", f"of={media}/filler2", "bs=4k"], capture_output=True)
        # Neither the first run's file nor the user's can be made.
        self.assertEqual(self.save_edit(directory=media, fails_with=["no space left on device"]), 0)
        self.assertOnly(["filler", "filler2"], media)

    def test_a_fuse_fat_file_system_takes_the_first_file_and_every_save(self):
        """fusefat refuses a cut that changes nothing and puts a write that
        follows a read on the same descriptor past the end of the file."""
        mkfs = shutil.which("mkfs.fat") or "/usr/sbin/mkfs.fat"
        image, media = self.path("fat.img"), self.path("media")
        os.mkdir(media)
        subprocess.run([mkfs, "-C", image, "1440"], check=True, capture_output=True)
        if subprocess.run(["fusefat", "-o", "rw+", image, media], capture_output=True).returncode != 0:
            self.skipTest("no FUSE file system can be mounted here")
        self.mounted = media
        deadline = time.monotonic() + 10
        while not os.path.ismount(media):
            self.assertLess(time.monotonic(), deadline, "fusefat never mounted")
            time.sleep(0.02)
        self.assertEqual(self.save_edit(directory=media), 0)  # the first run's defaults, then one edit
        self.assertEqual(self.get(directory=media), DEFAULT_FILE[:26] + b"\x01" + DEFAULT_FILE[27:])
        self.put(OLD, directory=media)
        self.assertEqual(self.save_edit(directory=media), 0)
        self.assertEqual(self.get(directory=media), NEW)

    def test_failing_writes_and_flushes_leave_the_old_file_or_none(self):
        # Only the first save meets the fault: with no file before, that is
        # the first run's, and the user's own save then makes the file; with
        # one, the user's save fails, the old file stays whole, and the second
        # try saves the edit.
        for fault in ["short:0", "short:50", "short:155", "fsync"]:
            for old in [OLD, None]:
                with self.subTest(fault=fault, old_file=old is not None):
                    if os.path.exists(self.path()):
                        os.unlink(self.path())
                    if old:
                        self.put(old)
                    env = dict(os.environ, TERM="xterm-256color", LD_PRELOAD=WRITE_FAULTS,
                               TUNEYARD_WRITE_FAULT=fault)
                    run, at = self.start_edit(env=env)
                    if old:
                        run.send(b"Y")
                        self.assertEqual(run.save_outcome(at)[0], "input/output error")
                        self.assertEqual(self.get(), old)
                        at = run.answer_again(b"Y")
                        self.assertIsNone(run.save_outcome(at)[0], "the second try failed")
                        self.assertEqual(run.end(), 0)
                    else:
                        self.assertEqual(self.save(run, at), 0)
                    self.assertOnly(["TUNEYARD.CFG"])
                    expected = bytearray(DEFAULT_FILE)
                    expected[26] = 1
                    self.assertEqual(self.get(), NEW if old else bytes(expected))

    # --- Crashes -------------------------------------------------------------

    def test_kill_during_saves_leaves_the_old_or_the_new_file_whole(self):
        outcomes = {"old": 0, "new": 0}
        for round_number in range(120):
            self.put(OLD)
            run = SetupOnPty(SETUP, self.directory)
            at = run.wait_for(MENU)
            run.send(b"1\x1b")
            run.wait_for(SAVE_QUESTION, at)
            run.send(b"Y")
            pause_until(time.perf_counter() + random.uniform(0, 0.0004))
            run.close()
            self.assertOnly(["TUNEYARD.CFG"])
            content = self.get()
            self.assertIn(content, (OLD, NEW), f"round {round_number}")
            outcomes["old" if content == OLD else "new"] += 1
        print(f"kill -9 during a save: {outcomes}", file=sys.stderr)

    def test_kill_during_the_first_run_leaves_no_file_or_the_whole_default(self):
        outcomes = {"none": 0, "default": 0}
        for round_number in range(120):
            if os.path.exists(self.path()):
                os.unlink(self.path())
            run = SetupOnPty(SETUP, self.directory)
            time.sleep(random.uniform(0, 0.004))
            run.close()
            names = os.listdir(self.directory)
            self.assertIn(names, ([], ["TUNEYARD.CFG"]), f"round {round_number}")
            if names:
                self.assertEqual(self.get(), DEFAULT_FILE, f"round {round_number}")
            outcomes["default" if names else "none"] += 1
        print(f"kill -9 during a first run: {outcomes}", file=sys.stderr)


if __name__ == "__main__":
    SETUP, WRITE_FAULTS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
