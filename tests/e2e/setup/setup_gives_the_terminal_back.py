#!/usr/bin/env python3
"""setup in xterm, st, rxvt-unicode and mlterm at their defaults, on a
private Xvfb display, left by Escape and N typed through XTEST (xdotool):
afterwards the terminal answers its state queries as before setup ran, the
cursor colour (OSC 12 ; ?) and the alternate screen (DECRQM ?1049) among
them, where it answers them. xterm and st tell their cursor colour, so setup
changes it and must give it back; rxvt-unicode and mlterm do not, so setup
must leave it alone; mlterm also loses a sequence that follows a string it
does not know.

Usage: setup_gives_the_terminal_back.py PATH_TO_SETUP [unittest arguments]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import polling  # noqa: E402
from setup_pty import read_calls, sleeps_in_a_key_wait  # noqa: E402
from xvfb import display_for  # noqa: E402

SETUP = None
PROBE = os.path.join(HERE, "terminal_state_probe.py")
TIMEOUT = 30.0  # seconds for any one step on a loaded machine

# The terminal, its command line before -e, and what its answers before setup
# must hold for the check to mean something.
TERMINALS = [
    ("xterm", ["xterm"], b"\x1b]12;rgb:"),  # answers both
    ("st", ["st"], b"\x1b]12;rgb:"),
    ("rxvt-unicode", ["urxvt"], b"\x1b[?1049;2$y"),
    ("mlterm", ["mlterm"], b"\x1b[?1049;2$y"),
]


class TerminalGivenBack(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = display_for("xdotool")

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def run_in(self, command):
        """Runs setup through the probe in the terminal, leaves it by Escape
        and N; the probe's answers before and after."""
        directory = tempfile.mkdtemp(prefix="setup-given-back-")
        self.addCleanup(shutil.rmtree, directory, ignore_errors=True)
        # A HOME of its own: no user resource file changes the defaults.
        env = dict(os.environ, DISPLAY=self.display.name, HOME=directory, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        terminal = subprocess.Popen([*command, "-e", sys.executable, PROBE, SETUP], cwd=directory, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: terminal.poll() is None and (terminal.kill(), terminal.wait()))

        def xdotool(*args):
            return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.strip()

        def read(name):
            path = os.path.join(directory, name)
            polling.wait_until(lambda: os.path.exists(path) or terminal.poll() is not None, f"{name} written", TIMEOUT)
            with open(path, "rb") as f:
                return f.read()

        window = polling.wait_until(lambda: xdotool("search", "--onlyvisible", "--pid", str(terminal.pid)),
                                    "the terminal's window", TIMEOUT).split()[0]
        # With no window manager the focus is set directly; XTEST key events
        # then reach the terminal as real ones.
        polling.wait_until(lambda: xdotool("windowfocus", window) == "" and xdotool("getwindowfocus") == window,
                           "the focus on the terminal", TIMEOUT)
        setup = int(read(".setup-pid"))
        polling.wait_until(lambda: sleeps_in_a_key_wait(setup), "setup waiting at the menu", TIMEOUT)
        reads = read_calls(setup)
        xdotool("key", "Escape")
        # The Esc read, then the question drawn after the Esc timeout.
        polling.wait_until(lambda: read_calls(setup) > reads and sleeps_in_a_key_wait(setup),
                           "setup waiting at the save question", TIMEOUT)
        xdotool("key", "n")
        return read(".before"), read(".after")

    def test_the_terminal_answers_as_before_setup_ran(self):
        for name, command, meaningful in TERMINALS:
            with self.subTest(name):
                if shutil.which(command[0]) is None:
                    self.skipTest(f"{command[0]} is not installed")
                before, after = self.run_in(command)
                self.assertIn(meaningful, before)
                self.assertEqual(after, before + b"\nexit 0")


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
