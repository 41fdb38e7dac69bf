#!/usr/bin/env python3
"""SETUP.COM in DOSBox: each case runs it in a folder of its own under
HARNESS.COM, which serves the keys and records the screens, the exit code and
the interrupt vectors.

Usage: setup_in_dosbox.py SETUP.COM HARNESS.COM DEFAULT_CONFIG_BYTES MEMLIMIT.COM [unittest arguments]
"""
import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # nothing of the run in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from dosbox_run import CTRL_BREAK, CTRL_C, ESCAPE, DosFolder, extended, line, typed  # noqa: E402

SETUP_COM = HARNESS_COM = DEFAULT_CONFIG_BYTES = MEMLIMIT_COM = None
CONFIG = "TUNEYARD.CFG"
MESSAGE_LINES = ("Invalid configuration file version.", "Run update or recreate configuration file!")
UNWRITABLE_LINES = ("TUNEYARD.CFG cannot be written.", "Make it writable and start setup again.")

# Attributes of the menu: colour | background 0, 0x80 blink.
YELLOW, LIGHT_RED, RED, WHITE, BLINKING_CYAN = 0x0E, 0x0C, 0x04, 0x0F, 0x83
MAGENTA, LIGHT_BLUE, LIGHT_GREEN, LIGHT_GREY = 0x05, 0x09, 0x0A, 0x07


# After "Y", a save that failed is told on the last row; any key brings the
# menu back, and Escape, "N" leaves.
TOLD_AND_LEFT = [ord(" "), ESCAPE, ord("n")]


def assert_told_save_failed(test, screen, reason):
    """The notice of a failed save on the last row, in the save question's
    light green, the cursor behind it."""
    notice = f"TUNEYARD.CFG could not be saved: {reason}. Press a key."
    test.assertEqual(screen.text(24).rstrip(), notice, str(screen))
    test.assertEqual(screen.attributes(24, 0, len(notice)), [LIGHT_GREEN] * len(notice))
    test.assertEqual(screen.cursor, (24, len(notice)))


def host_default_config():
    return subprocess.run([DEFAULT_CONFIG_BYTES], check=True, capture_output=True).stdout


def counted(text, capacity=25, filler=0):
    return bytes([len(text)]) + text.encode() + bytes([filler]) * (capacity - len(text))


def hand_made_record(filler=0x5A):
    """A current record whose reserved bytes and text tails hold a pattern,
    so a save that rewrote them would show."""
    record = bytearray(host_default_config())
    record[88:125] = bytes(range(0x80, 0x80 + 37))
    for offset, text in ((0, "C:\\MODS"), (27, "C:\\W"), (53, "D:\\DMP"), (125, "E:\\PMP")):
        record[offset:offset + 26] = counted(text, filler=filler)
    return bytes(record)


class SetupCase(unittest.TestCase):
    def setUp(self):
        self.folder = DosFolder([SETUP_COM, HARNESS_COM])
        self.addCleanup(self.folder.remove)

    def run_setup(self, keys, as_user=None, options=""):
        run = self.folder.run(f"HARNESS.COM SETUP.COM {options}".rstrip(), keys, as_user)
        self.assertNotIn("exec-error", run.report, "HARNESS.COM could not start SETUP.COM")
        self.assertEqual(run.report.get("keys-ran-out"), "no", "SETUP.COM waited for a key after the last one")
        self.assertEqual(run.exit_code, int(run.report["exit"]), "errorlevel and the harness disagree")
        for vector in ("1b", "23", "24", "16"):
            self.assertEqual(run.report[f"vector-{vector}"], "restored", f"int {vector}h vector left changed")
        self.assertEqual(self.folder.names().count("TUNEYARD.$$$"), 0, "replacement file left behind")
        return run

    def assert_cells(self, screen, row, column, text, attribute):
        """row and column counted from 1, as the menu numbers its rows."""
        shown = screen.text(row - 1)[column - 1:column - 1 + len(text)]
        self.assertEqual(shown, text, f"row {row}\n{screen}")
        self.assertEqual(screen.attributes(row - 1, column - 1, len(text)), [attribute] * len(text),
                         f"attributes of {text!r} on row {row}")


class FirstRun(SetupCase):
    def test_creates_the_default_file_and_shows_the_default_menu(self):
        run = self.run_setup([ESCAPE, ord("n")])
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(self.folder.read(CONFIG), host_default_config())

        menu = run.screens[0]
        self.assertEqual(menu.cursor, (21, 16), "cursor behind 'Your selection: ' (row 22, column 17)")
        self.assert_cells(menu, 1, 29, "TuneYard Config v2.1", YELLOW)
        self.assertEqual(menu.attribute(1, 23), LIGHT_RED)
        self.assertEqual(menu.attribute(2, 29), RED)
        self.assert_cells(menu, 5, 1, "\u2550" * 80, WHITE)
        self.assert_cells(menu, 8, 1, "1", BLINKING_CYAN)
        self.assert_cells(menu, 8, 2, ") Player to use: ", YELLOW)
        self.assert_cells(menu, 8, 19, "WowII Player", MAGENTA)
        self.assert_cells(menu, 9, 19, "C:\\DMP" + " " * 24, MAGENTA)
        self.assert_cells(menu, 16, 17, "SoundBlaster", MAGENTA)
        self.assert_cells(menu, 19, 38, "No", MAGENTA)
        self.assert_cells(menu, 20, 1, "Escape", BLINKING_CYAN)
        self.assert_cells(menu, 20, 7, ") Exit Setup", YELLOW)
        self.assert_cells(menu, 22, 1, "Your selection: ", LIGHT_BLUE)
        for empty_row in (4, 6, 7, 21, 23, 24, 25):
            self.assertEqual(menu.text(empty_row - 1).strip(), "", f"row {empty_row}\n{menu}")

        question = run.screens[1]
        self.assert_cells(question, 24, 1, "Do you want to save changes (Y/N/Esc)? ", LIGHT_GREEN)

        after = run.screens[-1]
        self.assertEqual(after.cursor, (0, 0))
        self.assertTrue(all(after.text(r).strip() == "" for r in range(25)), str(after))
        self.assertEqual(after.attributes(12, 0, 80), [LIGHT_GREY] * 80)


class Edits(SetupCase):
    # (keys of one command, offset, bytes it leaves there)
    EDITS = [
        (typed("1"), 26, bytes([1])),                                          # player steps
        (typed("2") + line("c:\\mods\\"), 53, counted("C:\\MODS", filler=0x5A)[:8]),
        (typed("3") + line("\\"), 125, bytes([0])),                            # lone backslash: empty
        (typed("4") + line("d:\\" + "x" * 27), 27, counted("D:\\" + "X" * 22)),  # 25 kept of 30
        (typed("6") + line("$10"), 79, (16).to_bytes(2, "little")),
        (typed("7") + line("  -1 and more"), 81, (65535).to_bytes(2, "little")),
        (typed("8") + line("22k"), 86, bytes(2)),                              # malformed: 0
        (typed("9"), 83, bytes([1])),
        (typed("a") + line("300"), 84, bytes([44])),                           # low 8 bits
        ([extended(0x42)] + line("7"), 85, bytes([7])),                        # F8 acts as B
        (typed("c"), 155, bytes([1])),
    ]

    def test_each_kind_of_edit_then_escape_y_writes_the_edited_record(self):
        start = hand_made_record() + b"\xEE" * 44  # 200 bytes: the save keeps 156
        self.folder.write(CONFIG, start)
        keys = [key for edit in self.EDITS for key in edit[0]] + [ESCAPE, ord("y")]
        run = self.run_setup(keys)
        self.assertEqual(run.exit_code, 0)

        expected = bytearray(start[:156])
        for _, offset, value in self.EDITS:
            expected[offset:offset + len(value)] = value
        saved = self.folder.read(CONFIG)
        self.assertEqual(len(saved), 156)
        for offset in range(156):
            self.assertEqual(saved[offset], expected[offset], f"byte at offset {offset}")

    def test_prompt_stands_two_rows_below_the_selection_in_light_green(self):
        run = self.run_setup(typed("2") + line("x") + [ESCAPE, ord("n")])
        prompt = run.screens[1]
        self.assert_cells(prompt, 22, 17, "2", LIGHT_BLUE)
        self.assert_cells(prompt, 24, 1, "Enter your DMP directory: ", LIGHT_GREEN)
        self.assertEqual(prompt.cursor, (23, 26))


class LeaveWithoutSaving(SetupCase):
    def test_escape_n_after_edits_leaves_the_file_untouched(self):
        start = hand_made_record()
        self.folder.write(CONFIG, start)
        keys = typed("19c") + typed("2") + line("z:\\") + [ESCAPE, ESCAPE, ESCAPE, ord("x"), ord("N")]
        run = self.run_setup(keys)
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(self.folder.read(CONFIG), start)


class RefusedFileCase(SetupCase):
    def assert_refused(self, run, lines=MESSAGE_LINES):
        """Errorlevel 1 before any key, the two lines in light grey below
        what the screen showed at the start."""
        self.assertEqual(run.exit_code, 1)
        self.assertEqual(run.report["keys-served"], "0")
        screen = run.screens[-1]
        row = screen.find_row(lines[0])
        self.assertIsNotNone(row, str(screen))
        self.assert_cells(screen, row + 1, 1, lines[0], LIGHT_GREY)
        self.assert_cells(screen, row + 2, 1, lines[1], LIGHT_GREY)
        started = screen.find_row("HARNESS.COM SETUP.COM")
        self.assertIsNotNone(started, f"the screen was cleared\n{screen}")
        self.assertLess(started, row)


class WrongMarks(RefusedFileCase):
    def test_two_lines_below_the_old_screen_and_errorlevel_1_file_untouched(self):
        good = hand_made_record()
        files = {
            "155 bytes with marks 2.1": good[:155],
            "empty": b"",
            "marks 2.0": good[:151] + b"\x02\x00\x00\x00" + good[155:],
            "major 258": good[:151] + b"\x02\x01\x01\x00" + good[155:],
        }
        for name, content in files.items():
            with self.subTest(name):
                self.folder.write(CONFIG, content)
                run = self.run_setup([])
                self.assert_refused(run)
                self.assertEqual(self.folder.read(CONFIG), content)


class ReadOnlyFile(RefusedFileCase):
    """DOSBox shows a file that its user may not write as read-only, and its
    ATTRIB cannot set the mark; as root the run drops to a plain user."""
    NOBODY = 65534

    def test_a_read_only_file_is_refused_as_unwritable(self):
        content = hand_made_record()
        self.folder.write(CONFIG, content)
        os.chmod(self.folder.file(CONFIG), 0o444)
        run = self.run_setup([], as_user=self.NOBODY if os.geteuid() == 0 else None)
        self.assert_refused(run, UNWRITABLE_LINES)
        self.assertEqual(self.folder.read(CONFIG), content)


class DirectoryOfThatName(SetupCase):
    def test_is_not_a_file_and_is_not_replaced(self):
        os.mkdir(self.folder.file(CONFIG))
        run = self.run_setup(typed("1") + [ESCAPE, ord("Y")] + TOLD_AND_LEFT)
        self.assertEqual(run.exit_code, 0)
        self.assert_cells(run.screens[0], 8, 19, "WowII Player", MAGENTA)  # defaults in memory
        assert_told_save_failed(self, run.screens[3], "it is a directory")
        self.assert_cells(run.screens[4], 8, 19, "DMP Player", MAGENTA)  # the edit kept
        self.assertTrue(os.path.isdir(self.folder.file(CONFIG)))
        self.assertEqual(os.listdir(self.folder.file(CONFIG)), [])


class WriteProtectedDrive(SetupCase):
    """Every disk write meets a device fault, handed to SETUP.COM's int 24h
    vector as DOS does: it must answer "fail" itself, never ask."""

    def test_first_run_shows_the_menu_without_a_question_and_every_fault_failed(self):
        for name, keys in (("leave", [ESCAPE, ord("n")]), ("save", typed("1") + [ESCAPE, ord("y")] + TOLD_AND_LEFT)):
            with self.subTest(name):
                run = self.run_setup(keys, options="WRITEPROTECT")
                self.assertEqual(run.exit_code, 0)
                self.assertEqual(run.report["keys-served"], str(len(keys)), "a key went to a question")
                self.assertNotIn(CONFIG, self.folder.names())
                faults = int(run.report["critical-errors"])
                self.assertGreaterEqual(faults, 2 if name == "save" else 1, "the create, then the save")
                self.assertEqual(run.report["critical-error-handler"], "own")
                self.assertEqual(run.report["critical-error-fails"], str(faults), "every fault answered 3")
                self.assertEqual(run.report["critical-error-registers"], "kept")
                menu = run.screens[0]
                self.assert_cells(menu, 8, 19, "WowII Player", MAGENTA)
                self.assertEqual(menu.cursor, (21, 16))
                if name == "save":
                    assert_told_save_failed(self, run.screens[3], "the disk is write-protected")
                for screen in run.screens:
                    for text in ("Abort", "Retry", "Fail", "error"):
                        self.assertIsNone(screen.find_row(text), str(screen))


class FullDisk(SetupCase):
    """No write of the program finds room: neither the first run's file nor
    the user's can be made, and each save says so."""

    def test_first_run_on_a_full_disk_tells_each_save_and_leaves_no_file(self):
        keys = typed("1") + [ESCAPE, ord("y")] + TOLD_AND_LEFT
        run = self.run_setup(keys, options="DISKFULL")
        self.assertEqual(run.exit_code, 0)
        self.assert_cells(run.screens[0], 8, 19, "WowII Player", MAGENTA)
        assert_told_save_failed(self, run.screens[3], "the disk is full")
        self.assertNotIn(CONFIG, self.folder.names())


class SmallMemory(unittest.TestCase):
    """MEMLIMIT.COM leaves only so many KB free and types Escape, N ahead."""

    def run_in(self, kilobytes):
        folder = DosFolder([SETUP_COM, MEMLIMIT_COM])
        self.addCleanup(folder.remove)
        run = folder.run(f"MEMLIMIT.COM {kilobytes} SETUP.COM > OUT.TXT")
        return run, folder.read("OUT.TXT").decode("ascii"), folder.names()

    def test_too_little_is_refused_with_one_line_before_any_file(self):
        run, output, names = self.run_in(16)
        self.assertEqual(run.exit_code, 4)
        found = re.fullmatch(r"SETUP needs (\d+) KB of free memory\.\r\n", output)
        self.assertIsNotNone(found, repr(output))
        self.assertNotIn(CONFIG, names)
        needed = int(found.group(1))
        self.assertLess(16, needed)
        # 1 KB either side of the figure given: refused, then the menu (the
        # first file made, Escape N taken).
        run, output, names = self.run_in(needed - 1)
        self.assertEqual((run.exit_code, output), (4, found.group(0)))
        self.assertNotIn(CONFIG, names)
        run, output, names = self.run_in(needed + 1)
        self.assertEqual((run.exit_code, output), (0, ""))
        self.assertIn(CONFIG, names)


class DisplayAtStart(SetupCase):
    """Whatever display an earlier program left, the menu comes in 80x25
    colour text on page 0, with blinking keys and a visible cursor."""
    CASES = ["MODE40", "PAGE1", "BRIGHT", "NOCURSOR", "MODE40 BRIGHT NOCURSOR"]

    def test_menu_in_mode_3_page_0_blinking_with_the_underline_cursor(self):
        for options in self.CASES:
            with self.subTest(options):
                run = self.run_setup([ESCAPE, ord("n")], options=options)
                self.assertEqual(run.exit_code, 0)
                menu = run.screens[0]
                video = menu.video
                self.assertEqual((video.mode, video.columns, video.rows, video.page), (3, 80, 25, 0), video)
                self.assertTrue(video.blink, video)
                self.assertEqual(video.cursor_shape, (6, 7), video)
                self.assert_cells(menu, 1, 29, "TuneYard Config v2.1", YELLOW)
                self.assert_cells(menu, 8, 1, "1", BLINKING_CYAN)
                self.assert_cells(menu, 20, 7, ") Exit Setup", YELLOW)
                self.assertEqual(menu.cursor, (21, 16))
                after = run.screens[-1].video
                self.assertEqual(after.cursor_hidden, "NOCURSOR" in options, "the cursor shape found goes back")

    def test_refusal_in_mode_3_keeps_the_old_screen_above_its_lines(self):
        self.folder.write(CONFIG, b"")
        run = self.run_setup([], options="BRIGHT NOCURSOR")
        screen = run.screens[-1]
        self.assertEqual(run.exit_code, 1)
        row = screen.find_row(MESSAGE_LINES[0])
        started = screen.find_row("HARNESS.COM SETUP.COM")
        self.assertIsNotNone(row, str(screen))
        self.assertIsNotNone(started, f"the screen was cleared\n{screen}")
        self.assertLess(started, row)


class BreakKeys(SetupCase):
    def test_ctrl_break_and_ctrl_c_are_no_commands_and_end_nothing(self):
        keys = [CTRL_BREAK, CTRL_C, CTRL_BREAK] + typed("1") + [ESCAPE, ord("y")]
        run = self.run_setup(keys)
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.report["ended-by"], "0", "ended by Ctrl-C")
        self.assertEqual(run.report["keys-served"], str(len(keys)))
        for screen in run.screens[1:4]:  # the menu again after each
            self.assertEqual(screen.cursor, (21, 16))
            self.assert_cells(screen, 22, 1, "Your selection: ", LIGHT_BLUE)
        self.assertEqual(self.folder.read(CONFIG)[26], 1)


if __name__ == "__main__":
    SETUP_COM, HARNESS_COM, DEFAULT_CONFIG_BYTES, MEMLIMIT_COM = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:])
