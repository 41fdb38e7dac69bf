#!/usr/bin/env python3
"""setup in a real xterm with its default settings, on a private Xvfb display,
typed at through XTEST key events (xdotool) as a user types.

xterm sends Alt with a letter as the letter with the eighth bit set unless it
is told otherwise, which in a UTF-8 locale arrives as a Latin-1 character: Alt+N
as "î". setup asks xterm for ESC and the key while it runs, and the Alt keys
then reach it as the PC keys, character 0 and the scan code, which the menu
takes as the commands of that code: Alt+N (31h) is "1", Alt+M (32h) is "2",
Alt+2 (79h) is "y".

xterm logs what it reads from setup (-l), so a test waits for what setup has
drawn before it types on.

Usage: setup_in_xterm.py PATH_TO_SETUP [unittest arguments]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import polling  # noqa: E402
from xvfb import display_for  # noqa: E402

SETUP = None

PLAYER_OFFSET = 26
DMP_DIRECTORY_OFFSET = 53

TIMEOUT = 30.0  # seconds for any one step on a loaded machine


def wait_until(condition, what, timeout=TIMEOUT):
    return polling.wait_until(condition, what, timeout)


class XtermSession:
    """xterm running setup in a fresh directory, then writing its exit code;
    afterwards a raw read of one key records what xterm sends then."""

    started = 0

    def __init__(self, display, directory, wrapper=""):
        self.display = display
        self.directory = directory
        XtermSession.started += 1
        self.log = os.path.join(directory, f".xterm-{XtermSession.started}.log")
        after = ("import os,sys,termios,tty;"
                 "old=termios.tcgetattr(0);tty.setraw(0);"
                 "open('.reading-after','w').close();"
                 "data=os.read(0,64);termios.tcsetattr(0,termios.TCSAFLUSH,old);"
                 "open('.after.new','wb').write(data);os.rename('.after.new','.after')")
        script = (f"{wrapper}'{SETUP}'; echo $? > .exit-code.new; mv .exit-code.new .exit-code; "
                  f"exec '{sys.executable}' -c \"{after}\"")
        # A HOME of its own: no user resource file changes xterm's defaults.
        env = dict(os.environ, DISPLAY=display.name, HOME=directory, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("XENVIRONMENT", None)
        env.pop("XUSERFILESEARCHPATH", None)
        env.pop("XAPPLRESDIR", None)
        self.xterm = subprocess.Popen(
            ["xterm", "-geometry", "80x25", "-l", "-lf", self.log, "-e", "sh", "-c", script],
            cwd=directory, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = env
        self.window = self.find_window()
        self.focus()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)

    def find_window(self):
        def search():
            if self.xterm.poll() is not None:
                raise unittest.SkipTest("xterm did not start")
            found = self.xdotool("search", "--onlyvisible", "--pid", str(self.xterm.pid)).stdout.split()
            return found[0] if found else None
        try:
            return wait_until(search, "xterm's window to appear")
        except AssertionError:
            raise unittest.SkipTest("xterm showed no window")

    # With no window manager the focus is set directly; key events then go
    # through XTEST, which xterm takes as real ones (it ignores sent events).
    def focus(self):
        def focused():
            self.xdotool("windowfocus", self.window)
            return self.xdotool("getwindowfocus").stdout.strip() == self.window
        wait_until(focused, "the focus on xterm's window")

    def keys(self, *keys):
        result = self.xdotool("key", "--delay", "20", *keys)
        if result.returncode != 0:
            raise AssertionError(f"xdotool key {keys}: {result.stderr}")

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def drawn(self):
        try:
            with open(self.log, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def wait_drawn(self, text, count=1):
        wait_until(lambda: self.drawn().count(text) >= count,
                   f"{text!r} drawn {count} time(s); log ends {self.drawn()[-300:]!r}")

    def read_file(self, name, timeout=TIMEOUT):
        path = os.path.join(self.directory, name)
        wait_until(lambda: os.path.exists(path), f"{name} written", timeout)
        with open(path, "rb") as f:
            return f.read()

    def exit_code(self):
        return int(self.read_file(".exit-code").decode().strip())

    def close(self):
        if self.xterm.poll() is None:
            self.xterm.terminate()
            self.xterm.wait()


class SetupInXterm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = display_for("xterm", "xdotool")

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="setup-xterm-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)
        self.session = XtermSession(self.display, self.directory)
        self.addCleanup(self.session.close)
        self.session.wait_drawn(b"Your selection:")

    def saved(self):
        with open(os.path.join(self.directory, "TUNEYARD.CFG"), "rb") as f:
            return f.read()

    def dmp_directory(self, record):
        length = record[DMP_DIRECTORY_OFFSET]
        return record[DMP_DIRECTORY_OFFSET + 1:DMP_DIRECTORY_OFFSET + 1 + length]

    def test_alt_keys_are_the_commands_of_their_scan_codes(self):
        s = self.session
        before = self.saved()
        s.keys("alt+n", "alt+m")
        s.wait_drawn(b"Enter your DMP directory:")
        s.type("d:\\mods\\dmp\\")
        s.keys("Return", "Escape")
        s.wait_drawn(b"Do you want to save changes (Y/N/Esc)?")
        s.keys("alt+2")
        self.assertEqual(s.exit_code(), 0)
        after = self.saved()
        self.assertEqual(len(after), 156)
        self.assertEqual(after[PLAYER_OFFSET], before[PLAYER_OFFSET] + 1)
        self.assertEqual(self.dmp_directory(after), b"D:\\MODS\\DMP")
        changed = [i for i in range(156) if before[i] != after[i]]
        self.assertTrue(all(i == PLAYER_OFFSET or DMP_DIRECTORY_OFFSET <= i < DMP_DIRECTORY_OFFSET + 26
                            for i in changed), changed)

    def test_keypad_enter_ends_a_prompt(self):
        s = self.session
        s.keys("2")
        s.wait_drawn(b"Enter your DMP directory:")
        s.type("e:\\dmp")
        s.keys("KP_Enter", "Escape")
        s.wait_drawn(b"Do you want to save changes (Y/N/Esc)?")
        s.keys("y")
        self.assertEqual(s.exit_code(), 0)
        self.assertEqual(self.dmp_directory(self.saved()), b"E:\\DMP")

    def test_alt_keys_reach_setup_through_gnu_screen(self):
        if shutil.which("screen") is None:
            self.skipTest("screen is not installed")
        self.session.close()
        self.session = XtermSession(self.display, self.directory,
                                    wrapper="SYSSCREENRC=/dev/null screen -c /dev/null -q ")
        self.addCleanup(self.session.close)
        s = self.session
        s.wait_drawn(b"Your selection:")
        before = self.saved()
        s.keys("alt+n", "Escape")
        s.wait_drawn(b"Do you want to save changes (Y/N/Esc)?")
        s.keys("alt+2")
        s.exit_code()
        self.assertEqual(self.saved()[PLAYER_OFFSET], before[PLAYER_OFFSET] + 1)

    def test_xterm_sends_alt_keys_as_before_once_setup_ends(self):
        s = self.session
        s.keys("Escape")
        s.wait_drawn(b"Do you want to save changes (Y/N/Esc)?")
        s.keys("n")
        self.assertEqual(s.exit_code(), 0)
        s.wait_drawn(b"\x1b[?1036;1039r")
        s.read_file(".reading-after")
        s.keys("alt+n")
        self.assertEqual(s.read_file(".after"), "î".encode())


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
