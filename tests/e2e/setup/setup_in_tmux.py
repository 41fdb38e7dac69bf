#!/usr/bin/env python3
"""setup in a real terminal: tmux runs it in a fresh directory per case,
send-keys types, capture-pane reads the screen and its colours.

Usage: setup_in_tmux.py PATH_TO_SETUP [unittest arguments]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SETUP = None

DEFAULT_FILE = bytes.fromhex(
    "08433a5c574f574949" + "00" * 17 +      # modFileDirectory
    "00" +                                   # player
    "08433a5c574f574949" + "00" * 17 +      # wowiiDirectory
    "06433a5c444d50" + "00" * 19 +          # dmpDirectory
    "f055" "253e" "00" "05" "01" "f055" +   # rates, board, IRQ, DMA, buffer
    "00" * 37 +                              # reservedBlock
    "06433a5c504d50" + "00" * 19 +          # pmpDirectory
    "0200" "0100" "00")                     # marks, surround


class TmuxSession:
    """One tmux server of its own running setup in a directory."""

    started = 0

    def __init__(self, directory, width=80, height=25, command=None):
        self.directory = directory
        # A socket of its own: a server just killed on another may still be
        # going away.
        TmuxSession.started += 1
        self.socket = os.path.join(directory, f".tmux-socket-{TmuxSession.started}")
        # The exit code is written last: once it is there, so is everything else.
        script = (f"stty -g > .stty-before; {command or SETUP}; code=$?; stty -g > .stty-after; "
                  "echo $code > .exit-code.new; mv .exit-code.new .exit-code; exec sleep 600")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                  "-c", directory, script)
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, *args], check=True,
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "0", *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", "0", "-l", text)

    def screen(self, colours=False):
        args = ["capture-pane", "-p", "-t", "0"] + (["-e"] if colours else [])
        return self.tmux(*args)

    def rows(self):
        return self.screen().split("\n")

    def wait_for(self, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text.rstrip() in self.screen():
                return
            time.sleep(0.02)
        raise AssertionError(f"{text!r} never appeared; screen:\n{self.screen()}")

    def exit_code(self, timeout=10.0):
        path = os.path.join(self.directory, ".exit-code")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.02)
        raise AssertionError(f"setup did not end; screen:\n{self.screen()}")

    def stty(self, which):
        with open(os.path.join(self.directory, f".stty-{which}")) as f:
            return f.read().strip()

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


class TmuxCase(unittest.TestCase):
    """A fresh directory for each test, and the tmux session it starts
    (self.session) ended after it."""

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="tuneyard-e2e-")
        self.session = None

    def tearDown(self):
        if self.session:
            self.session.close()
        shutil.rmtree(self.directory, ignore_errors=True)

    def config_path(self):
        """TUNEYARD.CFG where the session runs, or in the test's directory."""
        return os.path.join(self.session.directory if self.session else self.directory, "TUNEYARD.CFG")

    def config(self):
        with open(self.config_path(), "rb") as f:
            return f.read()

    def write_config(self, data):
        with open(self.config_path(), "wb") as f:
            f.write(data)


class SetupInTmux(TmuxCase):
    def start(self, **size):
        self.session = TmuxSession(self.directory, **size)
        return self.session

    def start_at_menu(self):
        session = self.start()
        session.wait_for("Your selection:")
        return session

    def leave(self, answer):
        self.session.keys("Escape")
        self.session.wait_for("Do you want to save changes (Y/N/Esc)?")
        self.session.type(answer)
        self.assertEqual(self.session.exit_code(), 0)

    def test_first_run_creates_the_default_file_and_shows_the_default_menu(self):
        session = self.start_at_menu()
        self.assertEqual(self.config(), DEFAULT_FILE)
        rows = session.rows()
        expected = {
            0: " " * 28 + "TuneYard Config v2.1",
            4: "═" * 80,
            7: "1) Player to use: WowII Player",
            8: "2) DMP Directory: C:\\DMP",
            9: "3) PMP File Directory: C:\\PMP",
            10: "4) WowII Directory: C:\\WOWII",
            11: "5) MOD File Directory: C:\\WOWII",
            12: "6) External Player Sampling Rate: 22000",
            13: "7) Internal Player Sampling Rate: 15909",
            14: "8) DMA Buffer Size (For WowII Only): 22000",
            15: "9) Sound Board: SoundBlaster",
            16: "A) IRQ Number: 5",
            17: "B) DMA Channel: 1",
            18: "C) Surround Sound (DMP v2.71+ Only): No",
            19: "Escape) Exit Setup",
            21: "Your selection:",
        }
        for row, text in expected.items():
            self.assertEqual(rows[row].rstrip(), text, f"row {row + 1}")
        for row in (3, 5, 6, 20, 22, 23, 24):
            self.assertEqual(rows[row].strip(), "", f"row {row + 1}")
        coloured = session.screen(colours=True)
        self.assertIn("\x1b[5m", coloured)  # blinking keys
        self.assertIn("TuneYard Config v2.1", coloured)
        self.leave("n")
        self.assertEqual(self.config(), DEFAULT_FILE)

    def test_each_kind_of_edit_is_saved_on_y(self):
        session = self.start_at_menu()
        steps = [
            ("1", None),
            ("2", "d:\\players\\dmp\\"),
            ("6", "44100"),
            ("a", "$7"),
            ("9", None),
            ("c", None),
        ]
        for key, typed in steps:
            session.type(key)
            if typed is not None:
                session.wait_for("Enter")
                session.type(typed)
                session.keys("Enter")
            session.wait_for("Your selection:")
        session.wait_for("C) Surround Sound (DMP v2.71+ Only): Yes")
        self.leave("y")
        data = self.config()
        self.assertEqual(len(data), 156)
        self.assertEqual(data[26], 1)                       # DMP player
        self.assertEqual(data[53:53 + 15], b"\x0eD:\\PLAYERS\\DMP")
        self.assertEqual(data[79:81], (44100).to_bytes(2, "little"))
        self.assertEqual(data[83], 1)                       # SoundBlaster Pro
        self.assertEqual(data[84], 7)
        self.assertEqual(data[155], 1)
        self.assertEqual(data[151:155], b"\x02\x00\x01\x00")

    def test_leaving_with_n_leaves_the_file_untouched(self):
        original = bytearray(DEFAULT_FILE)
        original[88:125] = bytes(range(37))                # reserved bytes of some other writer
        self.write_config(bytes(original) + b"trailing")
        session = self.start_at_menu()
        session.type("1")
        session.wait_for("DMP Player")
        self.leave("n")
        self.assertEqual(self.config(), bytes(original) + b"trailing")

    def test_wrong_marks_give_two_lines_and_exit_code_1(self):
        bad = bytearray(DEFAULT_FILE)
        bad[151] = 1
        self.write_config(bytes(bad))
        session = self.start()
        self.assertEqual(session.exit_code(), 1)
        text = session.screen()
        self.assertIn("Invalid configuration file version.\nRun update or recreate configuration file!", text)
        self.assertEqual(self.config(), bytes(bad))
        self.assertEqual(session.stty("before"), session.stty("after"))

    def test_refusal_lines_after_a_shell_prompt_start_in_column_one(self):
        self.write_config(DEFAULT_FILE[:155])
        session = self.start(command=f"printf 'user@host:~$ '; {SETUP}")
        self.assertEqual(session.exit_code(), 1)
        rows = [row.rstrip() for row in session.rows()]
        prompt = rows.index("user@host:~$")
        self.assertEqual(rows[prompt + 1:prompt + 3],
                         ["Invalid configuration file version.", "Run update or recreate configuration file!"])

    def test_keypad_enter_ends_a_prompt(self):
        session = self.start_at_menu()
        session.type("2")
        session.wait_for("Enter your DMP directory: ")
        session.type("c:\\x")
        session.keys("KPEnter")
        session.wait_for("2) DMP Directory: C:\\X")
        self.leave("y")
        self.assertEqual(self.config()[53:58], b"\x04C:\\X")

    def run_to_the_end(self, command):
        """Runs a command line in the session's shell; its exit code, standard
        output and standard error."""
        if self.session:
            self.session.close()
            os.unlink(os.path.join(self.directory, ".exit-code"))
        session = self.start(command=f"{command} > .stdout 2> .stderr")
        code = session.exit_code()
        with open(os.path.join(self.directory, ".stdout")) as out, \
                open(os.path.join(self.directory, ".stderr")) as err:
            return code, out.read(), err.read()

    def test_arguments_and_a_dumb_terminal_touch_no_file(self):
        cases = [
            ("--help",               f"{SETUP} --help",        0, "Usage: setup [-C DIR] [--print | --set", ""),
            ("--version",            f"{SETUP} --version",     0, "TuneYard setup ", ""),
            ("an unknown option",    f"{SETUP} --frobnicate",  2, "", "setup: unknown argument '--frobnicate'"),
            ("a file name",          f"{SETUP} TUNEYARD.CFG",  2, "", "usage: setup [-C DIR] [--print | --set"),
            ("two arguments",        f"{SETUP} --help --help", 2, "", "usage: setup"),
            ("TERM=dumb",            f"TERM=dumb {SETUP}",     2, "", "TERM is dumb"),
            ("no TERM",              f"env -u TERM {SETUP}",   2, "", "TERM is not set"),
            ("the installed name",   f"ln -s {SETUP} tuneyard-setup && ./tuneyard-setup -x", 2, "",
             "tuneyard-setup: unknown argument '-x'; usage: tuneyard-setup [-C DIR]"),
        ]
        for what, command, code, out, err in cases:
            with self.subTest(what):
                exit_code, stdout, stderr = self.run_to_the_end(command)
                self.assertEqual(exit_code, code)
                self.assertTrue(stdout.startswith(out), stdout)
                self.assertIn(err, stderr)
                self.assertEqual(stderr.count("\n"), 1 if err else 0, stderr)
                self.assertFalse(os.path.exists(self.config_path()))

    def test_terminal_settings_are_restored_after_leaving(self):
        session = self.start_at_menu()
        self.leave("n")
        self.assertEqual(session.stty("before"), session.stty("after"))

    def test_ctrl_c_and_function_keys_do_not_end_the_program(self):
        session = self.start_at_menu()
        session.keys("C-c")
        session.keys("F9")  # scan code 67: the surround command
        session.wait_for("Only): Yes")
        session.keys("F7")  # scan code 65: the IRQ prompt
        session.wait_for("Enter IRQ number: ")
        session.type("11")
        session.keys("Enter")
        session.wait_for("A) IRQ Number: 11")
        self.leave("y")
        self.assertEqual(self.config()[84], 11)
        self.assertEqual(self.config()[155], 1)

    def test_line_editor_retypes_the_older_line(self):
        session = self.start_at_menu()
        session.type("2")
        session.wait_for("Enter your DMP directory: ")
        session.type("C:\\DMP")
        session.keys("Enter")
        session.wait_for("Your selection:")
        session.type("3")
        session.wait_for("Enter your PMP directory: ")
        session.type("D")
        session.keys("C-f")
        session.wait_for("D:\\DMP")
        session.keys("Enter")
        session.wait_for("3) PMP File Directory: D:\\DMP")
        self.leave("n")

    def test_pasted_long_line_is_clipped_to_the_field(self):
        session = self.start_at_menu()
        session.type("2")
        session.wait_for("Enter your DMP directory: ")
        session.type("q" * 200 + "\r")
        session.wait_for("2) DMP Directory: " + "Q" * 25)
        self.leave("y")
        self.assertEqual(self.config()[53:79], b"\x19" + b"Q" * 25)

    def test_a_paste_of_many_reads_keeps_the_first_126_characters(self):
        # 100 KB through a tmux buffer, as a user pastes: the line takes its
        # first 126 characters, echoed over two rows, the field the first 25.
        letters = "abcdefghijklmnopqrstuvwxyz" * 3939
        buffer = os.path.join(self.directory, ".paste")
        with open(buffer, "w") as f:
            f.write(letters)
        session = self.start_at_menu()
        session.type("2")
        session.wait_for("Enter your DMP directory: ")
        session.tmux("load-buffer", buffer)
        session.tmux("paste-buffer", "-t", "0")
        session.wait_for(letters[54:126])
        rows = session.rows()
        prompt = next(i for i, row in enumerate(rows) if row.startswith("Enter your DMP directory: "))
        self.assertEqual(rows[prompt], "Enter your DMP directory: " + letters[:54])
        self.assertEqual(rows[prompt + 1].rstrip(), letters[54:126])
        session.type("\r")
        session.wait_for("2) DMP Directory: " + letters[:25].upper())
        self.leave("y")
        self.assertEqual(self.config()[53:79], b"\x19" + letters[:25].upper().encode())

    def test_control_bytes_in_a_hand_made_file_show_as_glyphs(self):
        damaged = bytearray(DEFAULT_FILE)
        damaged[53:61] = b"\xff\x1b[2J\x07\r\n"  # length above 25, then ESC [ 2 J BEL CR LF
        self.write_config(bytes(damaged))
        session = self.start_at_menu()
        rows = session.rows()
        # ESC shows as its glyph and clears nothing; BEL beeps, CR and LF move
        # the console's cursor as they do on the PC, so the later rows move
        # down by one.
        self.assertEqual(rows[0].strip(), "TuneYard Config v2.1")
        self.assertEqual(rows[8].rstrip(), "2) DMP Directory: ←[2J")
        self.assertEqual(rows[10].rstrip(), "3) PMP File Directory: C:\\PMP")
        self.assertEqual(rows[22].rstrip(), "Your selection:")
        self.leave("n")
        self.assertEqual(self.config(), bytes(damaged))

    def test_small_terminal_asks_to_be_enlarged(self):
        session = self.start(width=30, height=8)
        session.wait_for("40x10")
        self.assertNotIn("Your selection:", session.screen())
        session.tmux("resize-window", "-t", "0", "-x", "80", "-y", "25")
        session.wait_for("Your selection:")
        self.leave("n")

    def test_sigterm_restores_the_terminal(self):
        session = self.start_at_menu()
        shell = session.tmux("display-message", "-p", "-t", "0", "#{pane_pid}").strip()
        pid = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout.split()
        self.assertEqual(len(pid), 1)
        subprocess.run(["kill", "-TERM", pid[0]], check=True)
        self.assertEqual(session.exit_code(), 128 + 15)
        self.assertEqual(session.stty("before"), session.stty("after"))


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
