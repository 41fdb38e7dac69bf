"""The real setup program on a pseudo-terminal of its own, 80x25, for the
end-to-end tests that drive it byte by byte: it leads a new session with the
terminal as its controlling one, as under a terminal emulator."""
import fcntl
import os
import re
import resource
import select
import struct
import subprocess
import termios
import time

# Guards against a hang, not measures.
WAIT_SECONDS = 20.0
WRITE_SYSCALL = 1  # x86-64
POLL_SYSCALLS = {"7": 3, "271": 3}  # x86-64 poll (timeout argument), ppoll (timespec argument)
MENU = b"Your selection:"  # a trailing blank may come as a cursor move
SAVE_QUESTION = b"(Y/N/Esc)?"
SAVE_FAILED = re.compile(rb"TUNEYARD\.CFG could not be saved: ([^.\x1b]*)\. Press a key\.")

# What setup asks before it enters full screen, and the answers of the
# terminal this side plays.
COLOUR_QUESTION = b"\x1b]12;?\x1b\\"
ATTRIBUTES_QUESTION = b"\x1b[c"
COLOUR_ANSWER = b"\x1b]12;rgb:1234/5678/9abc\x1b\\"
COLOUR_GIVEN_BACK = COLOUR_ANSWER + b"\x1b]112\x1b\\"  # the colour as reported, then OSC 112
ATTRIBUTES_ANSWER = b"\x1b[?64;1;2;6;22c"
# answers= of SetupOnPty: the answers each kind of terminal gives.
ANSWERS = {
    "nothing": b"",  # a bare pseudo-terminal
    "attributes": ATTRIBUTES_ANSWER,  # a terminal that does not tell its cursor colour
    "colour": COLOUR_ANSWER + ATTRIBUTES_ANSWER,
}


def poll_in_progress(pid):
    """(system call number, timeout argument) of the poll or ppoll the
    process sleeps in; None when it sleeps in neither."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return None
    if not fields or fields[0] not in POLL_SYSCALLS:
        return None
    return fields[0], int(fields[POLL_SYSCALLS[fields[0]]], 16)


def sleeps_in_a_key_wait(pid):
    """True when the process sleeps in poll with no timeout, as setup does
    only while it waits for a key (the Esc timeout and the wait for the
    terminal's answers have one)."""
    polling = poll_in_progress(pid)
    if polling is None:
        return False
    call, timeout = polling
    return timeout == 0 if call == "271" else timeout & 0xFFFFFFFF == 0xFFFFFFFF


def read_calls(pid):
    """How many read system calls the process has made (/proc/PID/io)."""
    with open(f"/proc/{pid}/io") as f:
        return int(next(line for line in f if line.startswith("syscr:")).split()[1])


def waits_for_a_key(pid, slave_path):
    """True when process pid sleeps in a key wait and every byte sent to it
    through the terminal slave_path has been read. Polling the slave moves
    what the pty still holds in its buffers into the line discipline first,
    so nothing in flight is missed."""
    slave = os.open(slave_path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        poller = select.poll()
        poller.register(slave, select.POLLIN)
        if poller.poll(0):
            return False
    finally:
        os.close(slave)
    return sleeps_in_a_key_wait(pid)


class SetupOnPty:
    """setup started in directory; prefix goes before it on the command line
    (setpriv, prlimit), env replaces the environment (by default a UTF-8
    locale and an xterm); answers (a key of ANSWERS) is what this side
    answers to setup's questions, while it reads, after the bytes of
    typed_ahead, as if the user typed them just before."""

    def __init__(self, setup, directory, prefix=(), env=None, file_size_limit=None, answers="attributes",
                 typed_ahead=b""):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_before = termios.tcgetattr(slave)  # what `stty -g` would print before
        self.slave_path = os.ttyname(slave)

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        if env is None:
            env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        self.process = subprocess.Popen([*prefix, setup], stdin=slave, stdout=slave, stderr=slave, cwd=directory,
                                        env=env, start_new_session=True, preexec_fn=take_terminal)
        os.close(slave)
        self.output = b""
        self.answers = typed_ahead + ANSWERS[answers]
        self.asked = 0  # the output up to here has been answered

    def read_some(self, timeout):
        """False when nothing came within the time or the other side is closed."""
        ready, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the other side is closed
            return False
        self.output += data
        self.answer_questions()
        return bool(data)

    def answer_questions(self):
        asked = self.output.find(COLOUR_QUESTION + ATTRIBUTES_QUESTION, self.asked)
        if asked >= 0:
            self.asked = asked + len(COLOUR_QUESTION + ATTRIBUTES_QUESTION)
            if self.answers:
                self.send(self.answers)

    def wait_for(self, text, start=0):
        """Reads until text stands in the output at or after start; the offset
        just after it."""
        deadline = time.monotonic() + WAIT_SECONDS
        while self.output.find(text, start) < 0:
            if time.monotonic() > deadline or not self.read_some(deadline - time.monotonic()):
                if self.output.find(text, start) >= 0:
                    break
                raise AssertionError(f"{text!r} never came; output ends {self.output[-300:]!r}")
        return self.output.find(text, start) + len(text)

    def send(self, data):
        os.write(self.master, data)

    def waits_for_a_key(self):
        return waits_for_a_key(self.process.pid, self.slave_path)

    def wait_for_a_key_wait(self):
        """Reads the output until setup has taken every key sent and waits for
        the next."""
        deadline = time.monotonic() + WAIT_SECONDS
        while not self.waits_for_a_key():
            if time.monotonic() > deadline:
                raise AssertionError(f"setup never waited for a key; output ends {self.output[-300:]!r}")
            self.read_some(0.01)

    def save_outcome(self, start):
        """After "Y" at the save question: (None, start) when setup ended,
        having saved; (the reason it showed, the offset after it) when it told
        that the save failed and waits for a key."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            told = SAVE_FAILED.search(self.output, start)
            if told:
                return told.group(1).decode("ascii"), told.end()
            if not self.read_some(deadline - time.monotonic()):
                if self.process.poll() is not None:
                    self.end()
                    return None, start
                if time.monotonic() > deadline:
                    raise AssertionError(f"setup neither ended nor told a failed save; output ends "
                                         f"{self.output[-300:]!r}")

    def answer_again(self, answer):
        """From the notice of a failed save: a key, the menu again, Escape, and
        the answer to the save question; the offset after the question."""
        self.send(b" ")
        self.wait_for_a_key_wait()
        at = len(self.output)
        self.send(b"\x1b")  # Escape and the answer sent at once would be Alt and the answer
        at = self.wait_for(SAVE_QUESTION, at)
        self.send(answer)
        return at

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
        deadline = time.monotonic() + WAIT_SECONDS
        while (self.read_some(0.05) or self.process.poll() is None) and time.monotonic() < deadline:
            pass
        return self.process.wait(timeout=WAIT_SECONDS)

    def kill(self):
        self.process.kill()
        self.process.wait()

    def close(self):
        if self.process.poll() is None:
            self.kill()
        os.close(self.master)
