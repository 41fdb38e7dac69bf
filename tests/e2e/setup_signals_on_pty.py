#!/usr/bin/env python3
"""setup on a pseudo-terminal, sent signals: whatever ends it gives the
terminal back (modes, alternate screen) and ends it by that signal, also when
the terminal has stopped taking its output; a file size limit does not end it.

Usage: setup_signals_on_pty.py PATH_TO_SETUP [unittest arguments]
"""
import fcntl
import os
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

SETUP = None

# Guards against a hang, not measures.
WAIT_SECONDS = 20.0
# A signal ends setup within this even when the terminal takes no output.
END_SECONDS = 5.0

LEAVE = b"\x1b[?1049l\x1b[?25h"
ENTER = b"\x1b[?1049h"
WRITE_SYSCALL = 1  # x86-64


class SetupOnPty:
    """setup as the session leader of a pseudo-terminal of 80x25."""

    def __init__(self, directory, file_size_limit=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_before = termios.tcgetattr(slave)  # what `stty -g` would print before
        self.slave_path = os.ttyname(slave)

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        env = dict(os.environ, TERM="xterm-256color")
        self.process = subprocess.Popen([SETUP], stdin=slave, stdout=slave, stderr=slave, cwd=directory,
                                        env=env, start_new_session=True, preexec_fn=take_terminal)
        os.close(slave)
        self.output = b""

    def read_some(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 4096)
        except OSError:  # EIO: the other side is closed
            return False
        self.output += data
        return bool(data)

    def wait_for(self, text, start=0):
        deadline = time.monotonic() + WAIT_SECONDS
        while self.output.find(text, start) < 0:
            if time.monotonic() > deadline or not self.read_some(deadline - time.monotonic()):
                raise AssertionError(f"{text!r} never came; output ends {self.output[-200:]!r}")

    def send(self, data):
        os.write(self.master, data)

    def modes(self):
        return termios.tcgetattr(self.master)

    def sleeps_with_keys_unread(self):
        """True when setup sleeps although keys wait for it: it waits to write."""
        with open(f"/proc/{self.process.pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        slave = os.open(self.slave_path, os.O_RDONLY | os.O_NOCTTY)
        try:
            unread = struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(slave)
        return state == "S" and unread > 0

    def writing(self):
        """True while setup waits inside a write to the terminal."""
        with open(f"/proc/{self.process.pid}/syscall") as f:
            fields = f.read().split()
        return fields[:2] == [str(WRITE_SYSCALL), "0x1"]

    def stop_output(self, stopped):
        slave = os.open(self.slave_path, os.O_RDWR | os.O_NOCTTY)
        try:
            termios.tcflow(slave, termios.TCOOFF if stopped else termios.TCOON)
        finally:
            os.close(slave)

    def end_without_reading(self):
        """Waits for the end without reading the output; the seconds it took."""
        start = time.monotonic()
        self.process.wait(timeout=WAIT_SECONDS)
        return time.monotonic() - start

    def end(self):
        """Reads everything up to the end; the return code."""
        while self.read_some(WAIT_SECONDS):
            pass
        return self.process.wait(timeout=WAIT_SECONDS)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)


class SetupSignals(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="tuneyard-signals-")
        self.setups = []

    def tearDown(self):
        for setup in self.setups:
            setup.close()
        shutil.rmtree(self.directory, ignore_errors=True)

    def start(self, **options):
        setup = SetupOnPty(self.directory, **options)
        self.setups.append(setup)
        return setup

    def test_an_ending_signal_at_the_menu_gives_the_terminal_back_and_ends_by_it(self):
        for name, number in (("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP), ("SIGINT", signal.SIGINT),
                             ("SIGQUIT", signal.SIGQUIT), ("SIGUSR1", signal.SIGUSR1), ("SIGPIPE", signal.SIGPIPE),
                             ("SIGALRM", signal.SIGALRM), ("SIGRTMIN+2", signal.SIGRTMIN + 2),
                             ("SIGSEGV", signal.SIGSEGV)):
            with self.subTest(signal=name):
                setup = self.start()
                setup.wait_for(b"Your selection:")
                self.assertNotEqual(setup.modes(), setup.modes_before)  # raw
                setup.process.send_signal(number)
                self.assertEqual(setup.end(), -number)
                self.assertEqual(setup.modes(), setup.modes_before)
                self.assertTrue(setup.output.endswith(LEAVE), setup.output[-40:])

    def test_a_signal_ends_setup_soon_while_the_terminal_takes_no_output(self):
        setup = self.start()
        setup.wait_for(b"Your selection:")
        # Each 1 redraws a line of the menu; together far more than the
        # terminal holds unread.
        setup.send(b"1" * 3000)
        deadline = time.monotonic() + WAIT_SECONDS
        while not setup.sleeps_with_keys_unread():
            self.assertLess(time.monotonic(), deadline, "setup never waited to write")
            time.sleep(0.005)
        setup.process.send_signal(signal.SIGTERM)
        seconds = setup.end_without_reading()
        self.assertEqual(setup.process.returncode, -signal.SIGTERM)
        self.assertLess(seconds, END_SECONDS)
        self.assertEqual(setup.modes(), setup.modes_before)

    def test_a_stop_in_the_middle_of_a_frame_waits_for_its_end(self):
        setup = self.start()
        setup.wait_for(b"Your selection:")
        setup.stop_output(True)
        mark = len(setup.output)
        setup.send(b"1")  # a redraw, which now cannot be written
        deadline = time.monotonic() + WAIT_SECONDS
        while not setup.writing():
            self.assertLess(time.monotonic(), deadline, "setup never waited to write")
            time.sleep(0.005)
        setup.process.send_signal(signal.SIGTSTP)
        setup.stop_output(False)
        # Resumed: setup leads a session of its own here, where a stop is
        # not carried out, so it goes on at once.
        setup.wait_for(ENTER, mark)
        frame_and_stop = setup.output[mark:]
        leave = frame_and_stop.find(b"\x1b[?1049l")
        self.assertGreaterEqual(leave, 0, frame_and_stop)
        self.assertIn(b"DMP Player", frame_and_stop[:leave])  # the whole frame came first
        after_leave = frame_and_stop[leave:frame_and_stop.find(ENTER, leave)]
        self.assertEqual(after_leave.strip(b"\x1b[?1049l\x1b[?25h\x1b[m\x18"), b"",
                         "the normal screen got output")
        setup.send(b"\x1b")
        setup.wait_for(b"Do you want to save changes (Y/N/Esc)?")
        setup.send(b"N")
        self.assertEqual(setup.end(), 0)

    def test_terminal_reports_and_control_strings_are_no_keys(self):
        setup = self.start()
        setup.wait_for(b"Your selection:")
        with open(os.path.join(self.directory, "TUNEYARD.CFG"), "rb") as f:
            created = f.read()
        # A title (its "y" would answer the save question), a colour report, a
        # DCS reply, an X10 and an SGR mouse report, then a real key.
        setup.send(b"\x1b]0;my title\x07" b"\x1b]11;rgb:0000/0000/0000\x1b\\" b"\x1bP1$r0m\x1b\\"
                   b"\x1b[M !!" b"\x1b[<0;10;5M" b"1")
        setup.wait_for(b"DMP Player")
        self.assertNotIn(b"Do you want to save", setup.output)
        setup.send(b"\x1b")
        setup.wait_for(b"Do you want to save changes (Y/N/Esc)?")
        setup.send(b"N")
        self.assertEqual(setup.end(), 0)
        with open(os.path.join(self.directory, "TUNEYARD.CFG"), "rb") as f:
            self.assertEqual(f.read(), created)

    def test_a_file_size_limit_makes_the_first_save_fail_without_ending_setup(self):
        setup = self.start(file_size_limit=0)
        setup.wait_for(b"Your selection:")  # after writing the default file, the first thing it does
        setup.send(b"\x1b")
        setup.wait_for(b"Do you want to save changes (Y/N/Esc)?")
        setup.send(b"Y")
        self.assertEqual(setup.end(), 0)
        self.assertEqual(setup.modes(), setup.modes_before)
        self.assertTrue(setup.output.endswith(LEAVE), setup.output[-40:])


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
