#!/usr/bin/env python3
"""Drives the built setup through a pty with a fixed key script and prints
what it costs: bytes written for the first menu, bytes per keystroke for the
cycle commands, a directory edit and a number edit, one character typed at a
prompt, the CPU time of 100 KB pasted into a prompt, the latency of a lone
Escape, and the start-up time to the first menu (wall clock and CPU time: to
the first menu, and of a whole run that leaves at once). Each figure is
printed with its goal.

Usage: bench/setup-bench.py [PATH_TO_SETUP]   (default build/default/bin/setup)
"""
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETUP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/bin/setup"))
QUIET = 0.15  # seconds of silence that end one answer


# setup asks for the device attributes before its first menu.
ATTRIBUTES_QUESTION = b"\x1b[c"
ATTRIBUTES_ANSWER = b"\x1b[?64;1;2;6;22c"


def spawn(directory, program=None):
    """Starts the program on a new pty of 80x25 as its controlling terminal.
    posix_spawn (vfork) keeps the copy of this Python process out of the
    child's CPU time."""
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    slave_name = os.ttyname(slave)
    os.close(slave)
    env = dict(os.environ, TERM="xterm-256color")
    actions = [(os.POSIX_SPAWN_OPEN, fd, slave_name, os.O_RDWR, 0) for fd in (0, 1, 2)]
    program = program or SETUP
    old = os.getcwd()
    os.chdir(directory)
    try:
        pid = os.posix_spawn(program, [program], env, file_actions=actions, setsid=True)
    finally:
        os.chdir(old)
    return pid, master


def read_until(fd, marker=None, quiet=QUIET, timeout=5.0):
    """Bytes read until marker has come and then quiet seconds pass silently."""
    data = b""
    start = time.monotonic()
    first_marker = None
    while time.monotonic() - start < timeout:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            if marker is None or first_marker is not None:
                break
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        if ATTRIBUTES_QUESTION in data[-len(ATTRIBUTES_QUESTION) + 1:] + chunk:
            os.write(fd, ATTRIBUTES_ANSWER)  # as every terminal does; setup waits for it before the first menu
        data += chunk
        if marker is not None and first_marker is None and marker in data:
            first_marker = time.monotonic()
    return data, first_marker


def keystroke(fd, keys, marker=None):
    os.write(fd, keys)
    return len(read_until(fd, marker)[0])


def paste(fd, data):
    """Writes all of data while taking what setup draws meanwhile, so that
    neither side waits for the other."""
    while data:
        readable, writable, _ = select.select([fd], [fd], [], 5.0)
        if readable:
            os.read(fd, 65536)
        if writable:
            data = data[os.write(fd, data[:4096]):]


def keys_one_by_one(fd, keys):
    """Bytes the program writes for keys typed one at a time."""
    return sum(keystroke(fd, keys[i:i + 1]) for i in range(len(keys)))


def cpu_so_far_ms(pid):
    """CPU time the process has used, from the scheduler's nanosecond count."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e6


def cpu_of_a_run_that_leaves_at_once(directory, program=None):
    pid, fd = spawn(directory, program)
    os.write(fd, b"\x1b")  # a lone Escape: Escape and "n" in one read would be Alt+N
    time.sleep(0.1)
    os.write(fd, b"n")
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    _, _, usage = os.wait4(pid, 0)
    os.close(fd)
    return (usage.ru_utime + usage.ru_stime) * 1000.0


def main():
    directory = tempfile.mkdtemp(prefix="tuneyard-bench-")
    try:
        started = time.monotonic()
        pid, fd = spawn(directory)
        first, seen = read_until(fd, b"Your selection:")
        startup_ms = (seen - started) * 1000.0 if seen else float("nan")
        startup_cpu_ms = cpu_so_far_ms(pid)

        figures = [("first menu", len(first), "bytes", "at most 4000")]
        for key, floor in ((b"1", 32), (b"9", 19), (b"c", 19)):
            figures.append((f"cycle key {key.decode()}", keystroke(fd, key), "bytes", f"at most 64, floor {floor}"))
        # Edits typed one key at a time, as a user types them: the command,
        # each character, Enter.
        figures.append(("directory edit (2, C:\\X, Enter)", keys_one_by_one(fd, b"2C:\\X\r"), "bytes", "floor 70"))
        figures.append(("number edit (6, 44100, Enter)", keys_one_by_one(fd, b"644100\r"), "bytes", "floor 72"))
        keystroke(fd, b"2")
        figures.append(("one character typed at a prompt", keystroke(fd, b"x"), "bytes", "floor 1"))

        # 100 KB of letters in one paste at the DMP prompt, then Enter: the
        # line takes 126 characters, the field the first 25, which the menu
        # then shows.
        before_ms = cpu_so_far_ms(pid)
        paste(fd, b"abcdefghijklmnopqrstuvwxyz" * 3939)
        os.write(fd, b"\r")
        read_until(fd, b"XABCDEFGHIJKLMNOPQRSTUVWX")
        paste_ms = cpu_so_far_ms(pid) - before_ms

        sent = time.monotonic()
        os.write(fd, b"\x1b")
        _, seen = read_until(fd, b"(Y/N/Esc)?", quiet=0.05)
        esc_ms = (seen - sent) * 1000.0 if seen else float("nan")
        os.write(fd, b"n")
        read_until(fd)
        os.waitpid(pid, 0)
        os.close(fd)

        cpu_ms = min(cpu_of_a_run_that_leaves_at_once(directory) for _ in range(5))
        baseline_ms = min(cpu_of_a_run_that_leaves_at_once(directory, "/bin/true") for _ in range(5))

        for name, value, unit, goal in figures:
            print(f"{name:34s} {value:8d} {unit:5s}  {'goal: ' + goal if goal else ''}")
        print(f"{'100 KB pasted into a prompt':34s} {paste_ms:8.1f} ms CPU  "
              "goal: under 170 (an ncurses program 85.5, floor about 5)")
        print(f"{'lone Escape to save question':34s} {esc_ms:8.1f} ms     goal: about 25")
        print(f"{'start-up to first menu':34s} {startup_ms:8.1f} ms wall, {startup_cpu_ms:.2f} ms CPU"
              "  goal: under 5 ms CPU")
        print(f"{'whole run leaving at once':34s} {cpu_ms:8.2f} ms CPU (best of 5)")
        print(f"{'  the same start of /bin/true':34s} {baseline_ms:8.2f} ms CPU (best of 5)")
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
