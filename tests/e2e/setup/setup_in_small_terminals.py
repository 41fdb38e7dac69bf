#!/usr/bin/env python3
"""setup in terminals smaller than its 80x25 screen, in tmux: kitty's default
71x20, the 80x23 pane of tmux in a default 80x24 xterm, and the smallest
usable 40x10. The terminal shows the part of the screen around the cursor,
following it down and across, so the cursor's row is readable at the menu,
at a prompt, at the save question and on the line that says a save failed;
an edit through the menu and a prompt is saved as at 80x25. A resize at a
prompt, at the question or after a failed save shows the right part at once.
Below 40x10 the terminal shows a request to enlarge it, and Ctrl-C leaves.

Usage: setup_in_small_terminals.py PATH_TO_SETUP [unittest arguments]
"""
import os
import sys
import unittest

import setup_in_tmux
from setup_in_tmux import DEFAULT_FILE, TmuxCase, TmuxSession

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from polling import wait_until  # noqa: E402

PROMPT = "Enter your DMP directory: "
TYPED = "c:\\tuneyard\\players\\dmp\\"
STORED = b"\x17C:\\TUNEYARD\\PLAYERS\\DMP"  # at offset 53: the length, then the text
QUESTION = "Do you want to save changes (Y/N/Esc)? "


def shown_part(text, column, width):
    """What a terminal `width` columns wide shows of a model row holding
    `text` with the cursor at `column`, when the view is as far left as the
    cursor allows: the row from column 0, or the columns ending at the
    cursor's."""
    left = max(0, column - width + 1)
    return text[left:left + width].rstrip()


class SetupInSmallTerminals(TmuxCase):
    def cursor_row(self):
        """The pane's size, the cursor's place in it and the text of its row."""
        shown = self.session.tmux("display-message", "-p", "-t", "0",
                                  "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y}")
        width, height, x, y = (int(value) for value in shown.split())
        return width, height, x, y, self.session.rows()[y].rstrip()

    def wait_for_cursor_row(self, text, column):
        """Waits until the cursor stands on the row showing the part of model
        row `text` around the cursor at model column `column`, right behind
        the text, inside the pane."""
        def shows():
            width, height, x, y, row = self.cursor_row()
            wanted = shown_part(text, column, width)
            return row == wanted and x == min(column, width - 1) and y < height
        try:
            wait_until(shows, f"the cursor's row showing {text!r}", 10)
        except AssertionError:
            raise AssertionError(f"cursor and its row {self.cursor_row()}; screen:\n{self.session.screen()}")

    def edit_and_save(self):
        """Surround on by its key, the DMP directory through its prompt, then
        Y at the save question; checks the cursor's row at each step and the
        file's bytes at the end."""
        self.wait_for_cursor_row("Your selection: ", 16)
        self.session.type("c")
        self.wait_for_cursor_row("Your selection: ", 16)
        self.session.type("2")
        self.wait_for_cursor_row(PROMPT, len(PROMPT))
        self.session.type(TYPED)
        self.wait_for_cursor_row(PROMPT + TYPED, len(PROMPT + TYPED))
        self.session.keys("Enter")
        self.wait_for_cursor_row("Your selection: ", 16)
        height = self.cursor_row()[1]
        if height >= 22:  # the menu's 22 rows fit: shown whole again after the prompt below them
            self.assertEqual(self.session.rows()[0].strip(), "TuneYard Config v2.1")
        self.session.keys("Escape")
        self.wait_for_cursor_row(QUESTION, len(QUESTION))
        self.session.type("y")
        self.assertEqual(self.session.exit_code(), 0)
        data = self.config()
        self.assertEqual(len(data), len(DEFAULT_FILE))
        self.assertEqual(data[53:53 + len(STORED)], STORED)
        self.assertEqual(data[155], 1)  # surround sound
        self.assertEqual(self.session.stty("before"), self.session.stty("after"))

    def test_edit_and_save_in_each_small_terminal(self):
        for width, height in [(71, 20), (80, 23), (40, 10)]:
            with self.subTest(size=f"{width}x{height}"):
                directory = os.path.join(self.directory, f"{width}x{height}")  # a first run in each
                os.mkdir(directory)
                self.session = TmuxSession(directory, width=width, height=height)
                try:
                    self.session.wait_for("Your selection:")
                    if height >= 20:  # the whole menu but its title rows
                        self.session.wait_for("C) Surround Sound (DMP v2.71+ Only): No")
                        self.session.wait_for("1) Player to use: WowII Player")
                    self.edit_and_save()
                finally:
                    self.session.close()
                    self.session = None

    def test_menu_at_71x20_shows_rows_3_to_22(self):
        self.session = TmuxSession(self.directory, width=71, height=20)
        self.wait_for_cursor_row("Your selection: ", 16)
        rows = self.session.rows()
        self.assertEqual(rows[0].strip(), "Press a key to change its setting")
        self.assertEqual(rows[19].rstrip(), "Your selection:")
        self.session.type("2")
        self.wait_for_cursor_row(PROMPT, len(PROMPT))
        self.assertEqual(self.session.rows()[0], "\u2550" * 71)  # moved down by two: model rows 5 to 24
        self.session.keys("Enter")
        self.wait_for_cursor_row("Your selection: ", 16)
        self.assertEqual(self.session.rows()[0].strip(), "Press a key to change its setting")
        self.session.keys("Escape")
        self.wait_for_cursor_row(QUESTION, len(QUESTION))
        self.session.type("n")
        self.assertEqual(self.session.exit_code(), 0)

    def test_a_resize_at_a_prompt_shows_the_prompt_at_once(self):
        self.session = TmuxSession(self.directory, width=80, height=25)
        self.wait_for_cursor_row("Your selection: ", 16)
        self.session.type("2")
        self.wait_for_cursor_row(PROMPT, len(PROMPT))
        self.session.tmux("resize-window", "-t", "0", "-x", "40", "-y", "10")
        self.wait_for_cursor_row(PROMPT, len(PROMPT))
        self.session.type(TYPED)
        self.wait_for_cursor_row(PROMPT + TYPED, len(PROMPT + TYPED))
        self.session.tmux("resize-window", "-t", "0", "-x", "71", "-y", "20")
        self.wait_for_cursor_row(PROMPT + TYPED, len(PROMPT + TYPED))
        self.session.keys("Enter")
        self.wait_for_cursor_row("Your selection: ", 16)
        self.session.keys("Escape")
        self.wait_for_cursor_row(QUESTION, len(QUESTION))
        self.session.tmux("resize-window", "-t", "0", "-x", "40", "-y", "10")
        self.wait_for_cursor_row(QUESTION, len(QUESTION))
        self.session.type("y")
        self.assertEqual(self.session.exit_code(), 0)
        self.assertEqual(self.config()[53:53 + len(STORED)], STORED)

    def test_the_failed_save_line_is_shown_across_and_after_a_resize(self):
        os.mkdir(os.path.join(self.directory, "TUNEYARD.CFG"))  # what no save can replace
        self.session = TmuxSession(self.directory, width=40, height=10)
        self.wait_for_cursor_row("Your selection: ", 16)
        self.session.keys("Escape")
        self.wait_for_cursor_row(QUESTION, len(QUESTION))
        self.session.type("y")
        failed = "TUNEYARD.CFG could not be saved: it is a directory. Press a key."
        self.wait_for_cursor_row(failed, len(failed))
        self.session.tmux("resize-window", "-t", "0", "-x", "60", "-y", "20")
        self.wait_for_cursor_row(failed, len(failed))
        self.assertIn(QUESTION.rstrip()[5:], self.session.screen())  # the question's row above, from column 5
        self.session.type("x")
        self.wait_for_cursor_row("Your selection: ", 16)
        self.session.keys("Escape")
        self.wait_for_cursor_row(QUESTION, len(QUESTION))
        self.session.type("n")
        self.assertEqual(self.session.exit_code(), 0)
        self.assertTrue(os.path.isdir(os.path.join(self.directory, "TUNEYARD.CFG")))

    def test_below_40x10_the_request_shows_and_ctrl_c_leaves_without_saving(self):
        self.session = TmuxSession(self.directory, width=39, height=10)
        self.session.wait_for("Press Ctrl-C to leave without saving.")
        self.assertEqual(self.session.rows()[:2],
                         ["Please enlarge the terminal to at", "least 40x10 (now 39x10)."])
        self.assertEqual(self.config(), DEFAULT_FILE)  # the first run's file
        self.session.type("c2x")  # what would change the file, were it taken
        self.session.keys("Enter")
        self.session.keys("C-c")
        self.assertEqual(self.session.exit_code(), 2)
        self.assertEqual(self.config(), DEFAULT_FILE)
        self.assertEqual(self.session.stty("before"), self.session.stty("after"))


if __name__ == "__main__":
    setup_in_tmux.SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
