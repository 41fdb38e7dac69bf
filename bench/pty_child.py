"""A program on a pseudo-terminal of its own, 80x25, for the setup bench:
started without a copy of the bench in its CPU time, read and answered as a
terminal would, and watched until it waits for a key."""
import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time

from screen_model import COLUMNS, ROWS

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "support"))
from setup_pty import ATTRIBUTES_ANSWER, ATTRIBUTES_QUESTION, sleeps_in_a_key_wait  # noqa: E402

WAIT_SECONDS = 20.0  # guards against a hang, not measures
READ_SYSCALL = "0"  # x86-64


class Child:
    """A program on a pty of its own, 80x25, leading a new session with it as
    its controlling terminal. posix_spawn (vfork) keeps a copy of this Python
    process out of the child's CPU time. With answers, the terminal answers
    setup's device attributes question."""

    def __init__(self, argv, term, directory, answers=False):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.slave_path = os.ttyname(slave)
        os.close(slave)
        env = dict(os.environ, TERM=term, LC_ALL="C.UTF-8")
        actions = [(os.POSIX_SPAWN_OPEN, fd, self.slave_path, os.O_RDWR, 0) for fd in (0, 1, 2)]
        old = os.getcwd()
        os.chdir(directory)
        try:
            self.started = time.monotonic()
            self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            os.chdir(old)
        self.output = b""
        self.answers = answers
        self.answered = 0

    def drain(self, timeout=0.0):
        """Reads what is there (selecting on the master first moves what the
        pty holds into it); False when the other side is closed."""
        while True:
            ready, _, _ = select.select([self.master], [], [], timeout)
            if not ready:
                return True
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return False
            if not chunk:
                return False
            self.output += chunk
            if self.answers:
                self.answer()
            timeout = 0.0

    def answer(self):
        """Answers setup's device attributes question, as every terminal does."""
        asked = self.output.find(ATTRIBUTES_QUESTION, self.answered)
        if asked >= 0:
            self.answered = asked + len(ATTRIBUTES_QUESTION)
            os.write(self.master, ATTRIBUTES_ANSWER)

    def input_taken(self):
        """True when every byte sent has been read by the child. Polling the
        slave moves what the pty still holds into the line discipline first."""
        slave = os.open(self.slave_path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            poller = select.poll()
            poller.register(slave, select.POLLIN)
            return not poller.poll(0)
        finally:
            os.close(slave)

    def sleeps_in_a_key_wait(self):
        """In a poll without timeout (setup) or a read of its terminal (the
        C programs, curses)."""
        if sleeps_in_a_key_wait(self.pid):
            return True
        try:
            with open(f"/proc/{self.pid}/syscall") as f:
                fields = f.read().split()
        except OSError:
            return False
        return fields[:2] == [READ_SYSCALL, "0x0"]

    def settle(self):
        """Reads the output until the child waits for a key with all input
        taken; the bytes that came meanwhile."""
        start = len(self.output)
        deadline = time.monotonic() + WAIT_SECONDS
        while not (self.input_taken() and self.sleeps_in_a_key_wait()):
            if time.monotonic() > deadline:
                raise RuntimeError(f"{self.pid} never waited for a key; output ends {self.output[-200:]!r}")
            self.drain(0.001)
        self.drain()
        return self.output[start:]

    def send(self, data):
        os.write(self.master, data)

    def paste(self, data):
        """Writes all of data while taking what the child draws meanwhile, so
        that neither side waits for the other."""
        while data:
            readable, writable, _ = select.select([self.master], [self.master], [], WAIT_SECONDS)
            if readable:
                self.drain()
            if writable:
                data = data[os.write(self.master, data[:4096]):]

    def cpu_ms(self):
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e6

    def wait_for_text(self, screen, text):
        """Feeds the output to the model until text shows on it; the time."""
        fed = len(self.output)
        deadline = time.monotonic() + WAIT_SECONDS
        while not any(text in line for line in screen.text()):
            if time.monotonic() > deadline or not self.drain(WAIT_SECONDS):
                raise RuntimeError(f"{text!r} never showed")
            screen.feed(self.output[fed:])
            fed = len(self.output)
        return time.monotonic()

    def end(self):
        """Kills the child; its rusage CPU in ms."""
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        return self.reap()

    def reap(self):
        """Reads until the child has closed its terminal, then waits for its
        end; its rusage CPU in ms."""
        deadline = time.monotonic() + WAIT_SECONDS
        while self.drain(0.05):
            if time.monotonic() > deadline:
                raise RuntimeError(f"{self.pid} never ended; output ends {self.output[-200:]!r}")
        _, _, usage = os.wait4(self.pid, 0)
        os.close(self.master)
        return (usage.ru_utime + usage.ru_stime) * 1000.0
