#!/usr/bin/env python3
"""setup's settings for scripts, --print, --set and -C DIR, run as a script
runs them: the real program, without a terminal, on real files in fresh
directories; the faults of a save (a read-only file, a full file system, a
directory that cannot be written) and of the output.

Usage: setup_settings.py PATH_TO_SETUP [unittest arguments]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from setup_pty import MENU, SetupOnPty  # noqa: E402

SETUP = None
IS_ROOT = os.geteuid() == 0
NOBODY = 65534
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--"]


def text_field(text, tail=b"\x00"):
    """A counted string of capacity 25: length, text, and 25 - length bytes of tail."""
    return bytes([len(text)]) + text + (tail * 25)[: 25 - len(text)]


def record(mod=b"C:\\WOWII", player=0, wowii=b"C:\\WOWII", dmp=b"C:\\DMP", external=22000, internal=15909,
           board=0, irq=5, dma=1, buffer=22000, reserved=bytes(37), pmp=b"C:\\PMP", major=2, minor=1, surround=0,
           tail=b"\x00"):
    data = (text_field(mod, tail) + bytes([player]) + text_field(wowii, tail) + text_field(dmp, tail) +
            external.to_bytes(2, "little") + internal.to_bytes(2, "little") + bytes([board, irq, dma]) +
            buffer.to_bytes(2, "little") + reserved + text_field(pmp, tail) + major.to_bytes(2, "little") +
            minor.to_bytes(2, "little") + bytes([surround]))
    assert len(data) == 156
    return data


TEXT_OFFSETS = (0, 27, 53, 125)


def without_text_tails(data):
    """The record with the bytes after each text, which carry no meaning, zeroed."""
    data = bytearray(data)
    for offset in TEXT_OFFSETS:
        end = offset + 1 + min(data[offset], 25)
        data[end:offset + 26] = bytes(offset + 26 - end)
    return bytes(data)


DEFAULTS = record()
DEFAULT_LINES = [
    "player=WowII", "dmp-directory=C:\\DMP", "pmp-directory=C:\\PMP", "wowii-directory=C:\\WOWII",
    "mod-directory=C:\\WOWII", "external-rate=22000", "internal-rate=15909", "dma-buffer=22000",
    "board=SoundBlaster", "irq=5", "dma=1", "surround=off",
]
# Reserved bytes and text tails of their own, which no set may touch.
OWN_BYTES = record(reserved=bytes(range(37)), tail=b"\x5a")


class Directory(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="setup-settings-")
        os.chmod(self.directory, 0o755)
        self.config = os.path.join(self.directory, "TUNEYARD.CFG")
        self.mounted = None

    def tearDown(self):
        if self.mounted:
            subprocess.run(["umount", self.mounted], check=False)
        shutil.rmtree(self.directory, ignore_errors=True)

    def run_setup(self, *arguments, prefix=(), stdout=subprocess.PIPE, cwd=None):
        return subprocess.run([*prefix, SETUP, *arguments], cwd=cwd or self.directory, stdout=stdout,
                              stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=30)

    def write(self, data):
        with open(self.config, "wb") as file:
            file.write(data)

    def read(self):
        with open(self.config, "rb") as file:
            return file.read()

    def print_lines(self, **kwargs):
        done = self.run_setup("--print", **kwargs)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        return done.stdout.decode("utf-8").splitlines()

    def assert_one_line(self, done, exit_code, *parts):
        self.assertEqual(done.returncode, exit_code, done.stderr)
        lines = done.stderr.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 1, lines)
        for part in parts:
            self.assertIn(part, lines[0])


class Print(Directory):
    def test_a_missing_file_prints_the_defaults_and_creates_nothing(self):
        self.assertEqual(self.print_lines(), DEFAULT_LINES)
        self.assertEqual(os.listdir(self.directory), [])

    def test_each_field_as_the_file_holds_it(self):
        cases = [
            (record(player=2, board=5, surround=1), ["player=PMP", "board=PC Speaker", "surround=on"]),
            (record(player=7, board=9, surround=2), ["player=7", "board=9", "surround=2"]),  # values without words
            (record(external=65535, internal=0, buffer=1, irq=255, dma=0),
             ["external-rate=65535", "internal-rate=0", "dma-buffer=1", "irq=255", "dma=0"]),
            (record(dmp=b"", mod=b"c:\\m\x81sic\\"), ["dmp-directory=", "mod-directory=c:\\m\u00fcsic\\"]),  # as stored
        ]
        for data, expected in cases:
            with self.subTest(expected=expected):
                self.write(data)
                lines = self.print_lines()
                self.assertEqual([line.split("=")[0] for line in lines], [line.split("=")[0] for line in DEFAULT_LINES])
                for line in expected:
                    self.assertIn(line, lines)
                self.assertEqual(self.read(), data)

    def test_a_length_byte_beyond_the_field_shows_the_field_alone(self):
        data = bytearray(record(mod=b"A" * 25))
        data[0] = 200
        self.write(bytes(data))
        self.assertIn("mod-directory=" + "A" * 25, self.print_lines())

    def test_a_file_the_menu_refuses_gives_its_two_lines_and_1(self):
        for data in (record(minor=0), record()[:155], b""):
            with self.subTest(size=len(data)):
                self.write(data)
                done = self.run_setup("--print")
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(done.stderr, b"Invalid configuration file version.\n"
                                              b"Run update or recreate configuration file!\n")
                self.assertEqual(self.read(), data)

    def test_output_that_cannot_be_written_is_told_with_3(self):
        with open("/dev/full", "wb") as full:
            done = self.run_setup("--print", stdout=full)
        self.assert_one_line(done, 3, "could not be written out", "No space left on device")


class Set(Directory):
    def test_every_field_and_its_bounds(self):
        cases = [
            ("player=DMP", 26, b"\x01"), ("player=pmp", 26, b"\x02"), ("player=wowii", 26, b"\x00"),
            ("player=200", 26, b"\xc8"),
            ("board=Pro Audio Spectrum 16", 83, b"\x04"), ("board=pc speaker", 83, b"\x05"), ("board=255", 83, b"\xff"),
            ("surround=on", 155, b"\x01"), ("surround=OFF", 155, b"\x00"), ("surround=2", 155, b"\x02"),
            ("external-rate=0", 79, b"\x00\x00"), ("external-rate=65535", 79, b"\xff\xff"),
            ("internal-rate=044100", 81, (44100).to_bytes(2, "little")), ("dma-buffer=8192", 86, b"\x00\x20"),
            ("irq=0", 84, b"\x00"), ("irq=255", 84, b"\xff"), ("dma=3", 85, b"\x03"),
            ("dmp-directory=d:\\dmp\\", 53, text_field(b"D:\\DMP", b"\x5a")[:7]),
            ("pmp-directory=", 125, b"\x00"),
            ("wowii-directory=\\", 27, b"\x00"),
            ("mod-directory=c:\\m\u00fcsic\\\\", 0, b"\x09C:\\M\x81SIC\\"),  # one of two backslashes dropped
            ("mod-directory=" + "x" * 25, 0, b"\x19" + b"X" * 25),
            ("mod-directory=" + "x" * 25 + "\\", 0, b"\x19" + b"X" * 25),  # 25 once the backslash is dropped
        ]
        for setting, offset, expected in cases:
            with self.subTest(setting=setting):
                self.write(OWN_BYTES)
                done = self.run_setup("--set", setting)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr + done.stdout, b"")
                saved = self.read()
                wanted = bytearray(OWN_BYTES)
                wanted[offset:offset + len(expected)] = expected
                self.assertEqual(saved, bytes(wanted))

    def test_a_wrong_setting_is_told_in_one_line_and_nothing_is_saved(self):
        cases = [
            ("irq", "--set takes NAME=VALUE"),
            ("volume=3", 'no setting "volume"', "player, dmp-directory"),
            ("=3", 'no setting ""'),
            ("Player=DMP", 'no setting "Player"'),
            ("player=Foo", "player takes WowII, DMP or PMP", '"Foo"'),
            ("player=256", "player takes"),
            ("board=SB16", "board takes SoundBlaster, SoundBlaster Pro", "PC Speaker"),
            ("surround=yes please", "surround takes off or on"),
            ("external-rate=65536", "external-rate takes a number from 0 to 65535"),
            ("external-rate=-1", "external-rate takes"),
            ("internal-rate=", "internal-rate takes"),
            ("dma-buffer=22k", "dma-buffer takes"),
            ("dma-buffer=$10", "dma-buffer takes"),
            ("irq=256", "irq takes a number from 0 to 255"),
            ("dma= 1", "dma takes"),
            ("mod-directory=" + "x" * 26, "mod-directory takes a directory of up to 25 characters"),
            ("mod-directory=C:\\\u20ac", "mod-directory takes", "\u20ac"),  # no euro sign in code page 437
        ]
        for setting, *parts in cases:
            with self.subTest(setting=setting):
                self.write(OWN_BYTES)
                before = os.stat(self.config)
                # A right one before it is not applied either.
                done = self.run_setup("--set", "irq=7", "--set", setting)
                self.assert_one_line(done, 2, *parts)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(self.read(), OWN_BYTES)
                self.assertEqual(os.stat(self.config).st_mtime_ns, before.st_mtime_ns)

    def test_bytes_that_are_not_utf8_or_would_act_on_the_terminal_are_shown_as_codes(self):
        self.write(DEFAULTS)
        done = subprocess.run([SETUP, "--set", b"mod-directory=\xff\x1b[2J\xc2\x9b"], cwd=self.directory,
                              capture_output=True, timeout=30)
        self.assert_one_line(done, 2, "mod-directory takes", "\\xff\\x1b[2J\\xc2\\x9b")
        self.assertNotIn(b"\x1b", done.stderr)
        self.assertEqual(self.read(), DEFAULTS)

    def test_several_are_applied_in_order_and_saved_once(self):
        self.write(OWN_BYTES)
        done = self.run_setup("--set", "irq=7", "--set=irq=9", "--set", "board=SoundBlaster Pro", "--set",
                              "mod-directory=e:\\mods")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = self.print_lines()
        self.assertIn("irq=9", lines)
        self.assertIn("board=SoundBlaster Pro", lines)
        self.assertIn("mod-directory=E:\\MODS", lines)
        saved = self.read()
        self.assertEqual(saved[88:125], OWN_BYTES[88:125])  # the reserved block

    def test_a_missing_file_is_created_from_the_defaults(self):
        done = self.run_setup("--set", "dma=3")
        self.assertEqual(done.returncode, 0, done.stderr)
        wanted = bytearray(DEFAULTS)
        wanted[85] = 3
        self.assertEqual(self.read(), bytes(wanted))

    def test_wrong_format_marks_are_refused_as_the_menu_refuses_them(self):
        self.write(record(major=1))
        done = self.run_setup("--set", "irq=7")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"Invalid configuration file version.\n"
                                      b"Run update or recreate configuration file!\n")
        self.assertEqual(self.read(), record(major=1))

    def test_print_then_set_gives_the_same_bytes(self):
        files = [
            record(player=1, board=3, surround=1, mod=b"D:\\MUSIC", irq=7, dma=0, external=44100),
            record(player=9, board=200, surround=5, dmp=b"", pmp=b"X" * 25, buffer=0),
            record(mod=b"C:\\\x81\x9a\xdb"),
        ]
        for data in files:
            with self.subTest(data=data.hex()):
                # Onto a fresh file: every setting a line of --print holds.
                self.write(data)
                settings = [argument for line in self.print_lines() for argument in ("--set", line)]
                fresh = tempfile.mkdtemp(dir=self.directory)
                done = self.run_setup(*settings, cwd=fresh)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(os.path.join(fresh, "TUNEYARD.CFG"), "rb") as file:
                    made = file.read()
                # The bytes after a text mean nothing, and a set keeps what they held, as a
                # typed text does: there the fresh file has the defaults' own.
                self.assertEqual(without_text_tails(made), without_text_tails(data))
                self.assertEqual(self.print_lines(cwd=fresh), self.print_lines())
                # Onto the file itself, with bytes of its own: nothing else changes.
                own = bytearray(data)
                own[88:125] = bytes(range(37))
                for offset in TEXT_OFFSETS:
                    length = own[offset]
                    own[offset + 1 + length:offset + 26] = b"\x5a" * (25 - length)
                self.write(bytes(own))
                done = self.run_setup(*settings)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(self.read(), bytes(own))


class OtherDirectory(Directory):
    def test_dash_c_works_there(self):
        elsewhere = os.path.join(self.directory, "dos", "tuneyard")
        os.makedirs(elsewhere)
        done = self.run_setup("-C", "dos", "-C", "tuneyard", "--set", "irq=10")
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.run_setup("-C", elsewhere, "--print", cwd="/")
        self.assertIn(b"irq=10\n", done.stdout)
        self.assertEqual(sorted(os.listdir(self.directory)), ["dos"])

    def test_the_menu_takes_dash_c_too(self):
        elsewhere = os.path.join(self.directory, "there")
        os.mkdir(elsewhere)
        # The command line is SETUP -C there: the helper puts its prefix before the "program".
        setup = SetupOnPty("there", self.directory, prefix=(SETUP, "-C"))
        try:
            setup.wait_for(MENU)
            setup.send(b"\x1b")
            setup.wait_for(b"(Y/N/Esc)?")
            setup.send(b"n")
            self.assertEqual(setup.end(), 0)
        finally:
            setup.close()
        self.assertEqual(os.listdir(elsewhere), ["TUNEYARD.CFG"])  # the first run's file, made there

    def test_wrong_arguments_are_told_with_2(self):
        cases = [
            (("-C", "missing"), "cannot work in 'missing': No such file or directory"),
            (("-C",), "a directory must follow"),
            (("--set",), "NAME=VALUE must follow"),
            (("--print", "--set", "irq=1"), "cannot go together"),
            (("--set", "irq=1", "--print"), "cannot go together"),
            (("--print", "--verbose"), "unknown argument '--verbose'"),
            (("--help", "--print"), "unknown argument '--help'"),
            (("\x1b]2;x\x07",), "unknown argument '\\x1b]2;x\\x07'"),
        ]
        for arguments, part in cases:
            with self.subTest(arguments=arguments):
                done = self.run_setup(*arguments)
                self.assert_one_line(done, 2, part)
                self.assertNotIn(b"\x1b", done.stderr)
                self.assertEqual(os.listdir(self.directory), [])


class SaveFaults(Directory):
    def test_a_read_only_file_is_told_with_3_and_kept(self):
        self.write(OWN_BYTES)
        os.chmod(self.config, 0o444)
        done = self.run_setup("--set", "irq=7")
        self.assert_one_line(done, 3, "TUNEYARD.CFG could not be saved: the file is read-only")
        self.assertEqual(self.read(), OWN_BYTES)

    def test_a_directory_of_that_name(self):
        os.mkdir(self.config)
        self.assertEqual(self.print_lines(), DEFAULT_LINES)
        done = self.run_setup("--set", "irq=7")
        self.assert_one_line(done, 3, "TUNEYARD.CFG could not be saved: it is a directory")
        self.assertTrue(os.path.isdir(self.config))

    @unittest.skipUnless(IS_ROOT, "needs another user")
    def test_a_directory_nobody_may_write(self):
        os.chmod(self.directory, 0o755)
        done = self.run_setup("--set", "irq=7", prefix=AS_NOBODY)
        self.assert_one_line(done, 3, "TUNEYARD.CFG could not be saved: permission denied")
        self.assertEqual(os.listdir(self.directory), [])

    @unittest.skipUnless(IS_ROOT, "needs another user")
    def test_a_file_nobody_may_open_for_writing(self):
        self.write(OWN_BYTES)
        os.chmod(self.config, 0o644)
        done = self.run_setup("--set", "irq=7", prefix=AS_NOBODY)
        self.assert_one_line(done, 3, "TUNEYARD.CFG could not be saved: permission denied")
        self.assertEqual(self.read(), OWN_BYTES)

    @unittest.skipUnless(IS_ROOT, "needs a mount of its own")
    def test_a_full_file_system(self):
        media = os.path.join(self.directory, "media")
        os.mkdir(media)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", media]).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.mounted = media
        filler = os.open(os.path.join(media, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(filler, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(filler)
        done = self.run_setup("--set", "irq=7", cwd=media)
        self.assert_one_line(done, 3, "TUNEYARD.CFG could not be saved: no space left on device")
        self.assertEqual(os.listdir(media), ["filler"])


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
