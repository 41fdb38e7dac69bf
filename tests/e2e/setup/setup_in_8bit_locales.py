#!/usr/bin/env python3
"""setup on a pseudo-terminal in locales other than UTF-8: in C and in
ISO-8859-1 it writes no byte 80-9F (an 8-bit terminal's C1 controls), draws
the menu's rule in DEC special graphics where TERM names a VT100-like
terminal and with "=" elsewhere, gives the G0 set back as ASCII at the end
(after an ending signal too), and stores a typed "é" as code page 437 82
whether it comes as Latin-1 E9 in a Latin-1 locale or as UTF-8 in the C
one.

The ISO-8859-1 cases need the en_US.ISO-8859-1 locale (Debian: the locales
package, then `localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1`, as
scripts/install-deps does); without it they are skipped.

Usage: setup_in_8bit_locales.py PATH_TO_SETUP [unittest arguments]
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from setup_pty import SAVE_QUESTION, SetupOnPty  # noqa: E402

SETUP = None
LATIN1 = "en_US.ISO-8859-1"
DMP_DIRECTORY = 53  # offset of its length byte in TUNEYARD.CFG
C1_BYTE = re.compile(rb"[\x80-\x9f]")
# The rule across the menu, its glyph repeated by REP where the terminal's
# terminfo entry declares it (xterm-256color's and ansi's do).
DEC_RULE = re.compile(rb"\x1b\(0(q{79}|q\x1b\[79b)")
ASCII_RULE = re.compile(rb"(={79}|=\x1b\[79b)")


def locale_exists(name):
    """Whether the C library has the locale, by the names `locale -a` lists
    (en_US.iso88591 for en_US.ISO-8859-1)."""
    def normal(text):
        language, _, codeset = text.partition(".")
        return language + "." + re.sub(r"[^0-9a-z]", "", codeset.lower())

    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True, check=False).stdout.split()
    return normal(name) in {normal(entry) for entry in listed}


class SetupInEightBitLocales(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="tuneyard-locales-")
        self.setup = None

    def tearDown(self):
        if self.setup:
            self.setup.close()
        shutil.rmtree(self.directory, ignore_errors=True)

    def start(self, locale, term="xterm-256color"):
        env = {key: value for key, value in os.environ.items() if not key.startswith("LC_") and key != "LANG"}
        env.update(TERM=term, LC_ALL=locale)
        self.setup = SetupOnPty(SETUP, self.directory, env=env)
        self.setup.wait_for(b"Your selection:")
        self.setup.wait_for_a_key_wait()
        return self.setup

    def type_dmp_directory(self, typed):
        """Edits the DMP directory at the menu, saves, and gives the field
        as the file holds it."""
        setup = self.setup
        setup.send(b"2")
        setup.wait_for_a_key_wait()
        for byte in typed:  # one key at a time, as typed
            setup.send(byte)
            setup.wait_for_a_key_wait()
        setup.send(b"\r")
        setup.wait_for_a_key_wait()
        at = len(setup.output)
        setup.send(b"\x1b")
        setup.wait_for(SAVE_QUESTION, at)
        setup.send(b"y")
        self.assertEqual(setup.end(), 0)
        with open(os.path.join(self.directory, "TUNEYARD.CFG"), "rb") as f:
            data = f.read()
        return data[DMP_DIRECTORY + 1:DMP_DIRECTORY + 1 + data[DMP_DIRECTORY]]

    def check_output(self, rule):
        output = self.setup.output
        self.assertIsNone(C1_BYTE.search(output), output[-200:])
        self.assertRegex(output, rule)
        if rule is DEC_RULE:
            self.assertTrue(output.endswith(b"\x1b(B"), output[-40:])
        else:
            self.assertNotIn(b"\x1b(0", output)

    def test_c_locale_draws_with_dec_graphics_and_reads_utf8(self):
        self.start("C")
        self.assertEqual(self.type_dmp_directory([b"A", b"C", "é".encode()]), b"AC\x82")
        self.check_output(DEC_RULE)

    def test_c_locale_on_a_terminal_without_dec_graphics_draws_ascii(self):
        self.start("C", term="ansi")
        self.assertEqual(self.type_dmp_directory([b"A", b"C"]), b"AC")
        self.check_output(ASCII_RULE)

    def test_an_ending_signal_gives_g0_back_as_ascii(self):
        setup = self.start("C")
        setup.process.send_signal(signal.SIGTERM)
        self.assertEqual(setup.end(), -signal.SIGTERM)
        self.assertTrue(setup.output.endswith(b"\x1b(B"), setup.output[-40:])

    @unittest.skipUnless(locale_exists(LATIN1), f"no {LATIN1} locale (scripts/install-deps makes it)")
    def test_latin1_locale_writes_latin1_and_reads_it(self):
        self.start(LATIN1)
        self.assertEqual(self.type_dmp_directory([b"A", b"C", b"\xe9"]), b"AC\x82")
        self.check_output(DEC_RULE)
        self.assertIn(b"AC\xe9", self.setup.output)  # the field as it was typed, in Latin-1

    @unittest.skipUnless(locale_exists(LATIN1), f"no {LATIN1} locale (scripts/install-deps makes it)")
    def test_latin1_locale_still_reads_utf8(self):
        self.start(LATIN1)
        self.assertEqual(self.type_dmp_directory(["é".encode()]), b"\x82")


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
