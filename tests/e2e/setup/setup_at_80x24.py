#!/usr/bin/env python3
"""setup in terminals of other sizes and kinds: at 80x24 (the default size of
most terminals) it is used as at 80x25, the menu shown whole; and under GNU
screen with its default settings the menu's blank cells are black, not the
terminal's own background.

Usage: setup_at_80x24.py PATH_TO_SETUP [unittest arguments]
"""
import os
import re
import sys
import time
import unittest

import setup_in_tmux
from setup_in_tmux import TmuxCase, TmuxSession


class ScreenInTmux(TmuxSession):
    """GNU screen with neither the system's nor a user's settings, running
    setup in a tmux pane of 80x25."""

    def __init__(self, directory):
        self.directory = directory
        self.socket = os.path.join(directory, ".tmux-socket")
        command = f"SYSSCREENRC=/dev/null screen -c /dev/null -q {setup_in_tmux.SETUP}"
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-c", directory, command)
        self.tmux("set-option", "-g", "status", "off")


def cell_backgrounds(capture):
    """The background of every cell of `capture-pane -p -N -e` output, row by
    row: None for the terminal's own, else the colour number. The rendition
    carries on from one line to the next."""
    background = None
    rows = []
    for line in capture.split("\n"):
        row = []
        for sgr, text in re.findall(r"\x1b\[([0-9;]*)m|([^\x1b]+)", line):
            if text:
                row.extend([background] * len(text))
                continue
            parameters = [int(p) if p else 0 for p in sgr.split(";")]
            i = 0
            while i < len(parameters):
                p = parameters[i]
                if p in (0, 49):
                    background = None
                elif 40 <= p <= 47:
                    background = p - 40
                elif 100 <= p <= 107:
                    background = p - 100 + 8
                elif p in (38, 48) and i + 1 < len(parameters):
                    if p == 48 and parameters[i + 1] == 5 and i + 2 < len(parameters):
                        background = parameters[i + 2]
                    i += 2 if parameters[i + 1] == 5 else 4
                i += 1
        rows.append(row)
    return rows


class SetupAt80x24(TmuxCase):
    def wait_for_row(self, row, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.session.rows()[row].rstrip() == text:
                return
            time.sleep(0.02)
        raise AssertionError(f"row {row + 1} never showed {text!r}; screen:\n{self.session.screen()}")

    def test_menu_prompts_and_save_at_80x24(self):
        session = self.session = TmuxSession(self.directory, width=80, height=24)
        session.wait_for("Your selection:")
        self.wait_for_row(0, " " * 28 + "TuneYard Config v2.1")
        self.wait_for_row(21, "Your selection:")
        session.type("1")
        session.wait_for("1) Player to use: DMP Player")

        session.type("2")
        session.wait_for("Enter your DMP directory: ")
        self.wait_for_row(23, "Enter your DMP directory:")
        session.type("c:\\x\\")
        session.keys("Enter")
        session.wait_for("2) DMP Directory: C:\\X ")

        # An empty line at a number prompt leaves the cursor on row 25: the
        # terminal then shows rows 2 to 25, and the menu again after the number.
        session.type("6")
        session.wait_for("Enter your sampling rate: ")
        session.keys("Enter")
        self.wait_for_row(22, "Enter your sampling rate:")
        self.assertNotIn("TuneYard Config", session.screen())
        session.type("44100")
        session.keys("Enter")
        session.wait_for("6) External Player Sampling Rate: 44100")
        self.wait_for_row(0, " " * 28 + "TuneYard Config v2.1")

        session.keys("Escape")
        session.wait_for("Do you want to save changes (Y/N/Esc)?")
        session.type("y")
        self.assertEqual(session.exit_code(), 0)
        data = self.config()
        self.assertEqual(data[26], 1)
        self.assertEqual(data[53:58], b"\x04C:\\X")
        self.assertEqual(data[79:81], (44100).to_bytes(2, "little"))
        self.assertEqual(session.stty("before"), session.stty("after"))

    def test_gnu_screen_shows_black_where_the_menu_is_blank(self):
        session = self.session = ScreenInTmux(self.directory)
        session.wait_for("Your selection:")
        session.wait_for("C) Surround Sound (DMP v2.71+ Only): No")
        rows = cell_backgrounds(session.tmux("capture-pane", "-p", "-N", "-e", "-t", "0"))
        for number, row in enumerate(rows[:25]):
            self.assertEqual(len(row), 80, f"row {number + 1}")
            not_black = [column + 1 for column, background in enumerate(row) if background != 0]
            self.assertEqual(not_black, [], f"row {number + 1}: columns not black")
        session.keys("Escape")
        session.wait_for("Do you want to save changes (Y/N/Esc)?")
        session.type("n")


if __name__ == "__main__":
    setup_in_tmux.SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
