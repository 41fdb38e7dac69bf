#!/usr/bin/env python3
"""Run inside a terminal emulator: asks the terminal for its cursor colour
(OSC 12 ; ?) and whether the alternate screen is shown (DECRQM ?1049), runs
setup, then asks again. Writes .setup-pid while setup runs, and .before and
.after (the raw answers, up to the device attributes' answer that every
terminal gives) in the current directory.

Usage: terminal_state_probe.py PATH_TO_SETUP
"""
import os
import re
import select
import subprocess
import sys
import termios
import time
import tty

QUESTIONS = b"\x1b]12;?\x1b\\" b"\x1b[?1049$p" b"\x1b[c"
ATTRIBUTES = re.compile(rb"\x1b\[\?[0-9;]*c")
ANSWER_SECONDS = 10.0  # a guard against a terminal that never answers


def write_atomically(name, data):
    with open(name + ".new", "wb") as f:
        f.write(data)
    os.rename(name + ".new", name)


def ask():
    modes = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        os.write(1, QUESTIONS)
        answers = b""
        deadline = time.monotonic() + ANSWER_SECONDS
        while not ATTRIBUTES.search(answers) and time.monotonic() < deadline:
            if select.select([0], [], [], deadline - time.monotonic())[0]:
                answers += os.read(0, 256)
        return answers
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, modes)


def main():
    write_atomically(".before", ask())
    setup = subprocess.Popen([sys.argv[1]])
    write_atomically(".setup-pid", str(setup.pid).encode())
    code = setup.wait()
    write_atomically(".after", ask() + b"\nexit %d" % code)


if __name__ == "__main__":
    main()
