#!/usr/bin/env python3
"""setup on a pseudo-terminal, sent signals: whatever ends it gives the
terminal back (modes, alternate screen, keyboard modes, the cursor colour
where it was changed) and ends it by that signal, also when the terminal has
stopped taking its output; a file size limit does not end it.

Usage: setup_signals_on_pty.py PATH_TO_SETUP [unittest arguments]
"""
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from setup_pty import (ATTRIBUTES_QUESTION, COLOUR_GIVEN_BACK, COLOUR_QUESTION, WAIT_SECONDS, SetupOnPty,  # noqa: E402
                       poll_in_progress, read_calls)

SETUP = None

# A signal ends setup within this even when the terminal takes no output.
END_SECONDS = 5.0

ESCAPE_TIMEOUT_MILLISECONDS = 25  # what a lone Escape waits for before it is a key
LEAVE = b"\x1b[?1049l\x1b[?1036;1039r\x1b[?25h"
ENTER = b"\x1b[?1049h"
ALT_KEYS = b"\x1b[?1036;1039s\x1b[?1036;1039h"
GREY_CURSOR = b"\x1b]12;#aaaaaa\x1b\\"


def leave_bytes(colour_given_back, signalled):
    """What setup writes last on its way out, when the terminal answered
    ANSWERS["colour"] or not."""
    return ((b"\x18" if signalled else b"") + b"\x1b[m\x1b[?1049l\x1b[?1036;1039r" +
            (COLOUR_GIVEN_BACK if colour_given_back else b"") + b"\x1b[?25h")


class SetupSignals(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="tuneyard-signals-")
        self.setups = []

    def tearDown(self):
        for setup in self.setups:
            setup.close()
        shutil.rmtree(self.directory, ignore_errors=True)

    def start(self, **options):
        setup = SetupOnPty(SETUP, self.directory, **options)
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
        # Keys that wait are read before a frame is drawn, so the frame of
        # the first 1 is what waits for the stopped output; the keys after it
        # wait unread.
        setup.stop_output(True)
        setup.send(b"1")
        deadline = time.monotonic() + WAIT_SECONDS
        while not setup.writing():
            self.assertLess(time.monotonic(), deadline, "setup never waited to write")
            time.sleep(0.005)
        setup.send(b"1" * 100)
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
        self.assertEqual(after_leave.strip(b"\x1b[?1049l\x1b[?1036;1039r\x1b[?25h\x1b[m\x18"), b"",
                         "the normal screen got output")
        setup.send(b"\x1b")
        setup.wait_for(b"Do you want to save changes (Y/N/Esc)?")
        setup.send(b"N")
        self.assertEqual(setup.end(), 0)

    def test_escape_typed_alone_while_the_colour_is_asked_stays_escape(self):
        """N typed well after it is N, the answer to the save question that
        Escape asks, not Alt+N."""
        setup = self.start(answers="nothing")
        setup.wait_for(COLOUR_QUESTION + ATTRIBUTES_QUESTION)
        reads = read_calls(setup.process.pid)
        setup.send(b"\x1b")
        # Read, and past the Esc timeout: waiting on for the answers (or done).
        deadline = time.monotonic() + WAIT_SECONDS
        while not (read_calls(setup.process.pid) > reads and
                   poll_in_progress(setup.process.pid) not in (None, ("7", ESCAPE_TIMEOUT_MILLISECONDS))):
            self.assertLess(time.monotonic(), deadline, "setup never took the Escape")
            time.sleep(0.001)
        setup.send(b"N")  # Alt+N would change the player and leave setup running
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

    def test_full_screen_modes_are_set_and_put_back(self):
        through_screen = b"\x1bP\x1b[?1036;1039s\x1b[?1036;1039h\x1b\\"
        cases = [
            ("xterm", {"TERM": "xterm-256color"}, "colour", True, True, False),
            ("a terminal that keeps its colour to itself", {"TERM": "xterm-256color"}, "attributes", True, False,
             False),
            ("the Linux console", {"TERM": "linux"}, "colour", False, False, False),
            ("GNU screen", {"TERM": "screen", "STY": "1.pts-0.host"}, "colour", True, True, True),
        ]
        for name, variables, answers, asked, cursor, screen in cases:
            with self.subTest(name):
                env = {k: v for k, v in os.environ.items() if k not in ("STY", "TMUX")}
                env.update(variables)
                setup = self.start(env=env, answers=answers)
                menu = setup.wait_for(b"Your selection:")
                entered = setup.output[:menu]
                questions = COLOUR_QUESTION + ATTRIBUTES_QUESTION
                self.assertEqual(entered.startswith(questions + ENTER + ALT_KEYS), asked, entered[:80])
                self.assertIn(ALT_KEYS, entered)
                self.assertEqual(GREY_CURSOR in entered, cursor)
                self.assertEqual(through_screen in entered, screen)
                setup.send(b"\x1b")
                setup.wait_for(b"Do you want to save changes (Y/N/Esc)?", menu)
                setup.send(b"N")
                self.assertEqual(setup.end(), 0)
                left = setup.output[menu:]
                self.assertEqual(b"\x1b]12;rgb:" in left, cursor)
                self.assertEqual(b"\x1bP\x1b[?1036;1039r\x1b\\" in left, screen)
                self.assertTrue(left.endswith((COLOUR_GIVEN_BACK if cursor else b"") + b"\x1b[?25h"), left[-60:])
                self.assertIn(b"\x1b[m\x1b[?1049l\x1b[?1036;1039r", left)
                self.assertNotIn(b"\x07", setup.output, "a string ended by BEL")

    def test_every_way_out_leaves_the_alternate_screen_first_and_gives_the_colour_back(self):
        ways_out = [
            ("Escape N", b"N", 0),
            ("Escape Y", b"Y", 0),
            ("SIGTERM", signal.SIGTERM, -signal.SIGTERM),
            ("SIGHUP", signal.SIGHUP, -signal.SIGHUP),
            ("terminal closed", None, -signal.SIGHUP),
        ]
        for answers in ("colour", "nothing"):
            for name, way, code in ways_out:
                with self.subTest(answers=answers, way_out=name):
                    setup = self.start(answers=answers)
                    menu = setup.wait_for(b"Your selection:")
                    self.assertTrue(setup.output.startswith(COLOUR_QUESTION + ATTRIBUTES_QUESTION + ENTER + ALT_KEYS +
                                                            (GREY_CURSOR if answers == "colour" else b"\x1b[")))
                    if way is None:
                        os.close(setup.master)
                        setup.master = os.open(os.devnull, os.O_RDONLY)  # for close()
                        setup.end_without_reading()
                        self.assertEqual(setup.process.returncode, code)
                        continue  # nothing it writes can be read any more
                    if isinstance(way, bytes):
                        setup.send(b"\x1b")
                        setup.wait_for(b"Do you want to save changes (Y/N/Esc)?", menu)
                        setup.send(way)
                    else:
                        setup.process.send_signal(way)
                    self.assertEqual(setup.end(), code)
                    self.assertEqual(setup.modes(), setup.modes_before)
                    leave = leave_bytes(answers == "colour", not isinstance(way, bytes))
                    self.assertTrue(setup.output.endswith(leave), setup.output[-80:])
                    self.assertEqual(setup.output.count(b"\x1b[?1049l"), 1)

    def test_keys_typed_while_the_colour_is_asked_still_act(self):
        for answers in ("colour", "attributes", "nothing"):
            with self.subTest(answers=answers):
                setup = self.start(answers=answers, typed_ahead=b"\x1b")  # Escape, right before the answers
                setup.wait_for(b"Do you want to save changes (Y/N/Esc)?")
                setup.send(b"N")
                self.assertEqual(setup.end(), 0)

    def test_a_file_size_limit_makes_the_first_save_fail_without_ending_setup(self):
        """SIGXFSZ does not end setup: the write fails, and the save says so."""
        setup = self.start(file_size_limit=0)
        setup.wait_for(b"Your selection:")  # after writing the default file, the first thing it does
        setup.send(b"\x1b")
        at = setup.wait_for(b"Do you want to save changes (Y/N/Esc)?")
        setup.send(b"Y")
        reason, at = setup.save_outcome(at)
        self.assertEqual(reason, "file too large")
        setup.answer_again(b"N")
        self.assertEqual(setup.end(), 0)
        self.assertEqual(setup.modes(), setup.modes_before)
        self.assertTrue(setup.output.endswith(LEAVE), setup.output[-40:])


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
