"""A private Xvfb display, on a display number Xvfb picks itself
(-displayfd), for the tests that need a real X server."""
import os
import select
import shutil
import subprocess
import unittest

START_SECONDS = 30.0  # for Xvfb to take connections on a loaded machine


class XvfbDidNotStart(Exception):
    pass


class Xvfb:
    """Starts at once; `name` is the DISPLAY value. End it with close()."""

    def __init__(self, screen="1024x768x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            # Xvfb writes the number, in one write, once it takes connections;
            # the pipe ends without one when it does not start.
            ready, _, _ = select.select([numbers], [], [], START_SECONDS)
            number = numbers.readline().strip() if ready else ""
        if not number:
            self.close()
            raise XvfbDidNotStart(f"Xvfb did not start within {START_SECONDS:.0f} s")
        self.name = ":" + number

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def display_for(*programs):
    """A private display for a test class that also runs these programs; the
    class is skipped where one of them, or Xvfb, is not installed."""
    for program in ("Xvfb", *programs):
        if shutil.which(program) is None:
            raise unittest.SkipTest(f"{program} is not installed")
    return Xvfb()
