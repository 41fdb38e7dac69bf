#!/usr/bin/env python3
"""SETUP.COM and NOTICE.EXE on an 8086 and a 286, which they cannot run on,
and on a 386: DOSBox emulates nothing older than a 386, so these runs use
DOSBox-X (WebAssembly, npm package "emulators", installed into the build
folder by the test fixture) under Node, with its cputype.

Usage: cpu_in_dosbox_x.py NODE_MODULES SETUP.COM NOTICE.EXE [unittest arguments]
"""
import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import dosbox_run  # noqa: E402
from dosbox_run import DosFolder  # noqa: E402

NODE_MODULES = SETUP_COM = NOTICE_EXE = None
RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_dosbox_x.js")
# Emulated time runs slower than real time on a loaded machine: the limit only
# stops a hung run.
SECONDS = 60
EMULATOR_ATTEMPTS = 5
# How long a program that got past the check is watched waiting for a key.
WAITING_SECONDS = 10


class DosXFolder(DosFolder):
    def run(self, command, cputype, seconds=SECONDS):
        conf = dosbox_run.conf(".", command)
        conf = conf.replace("[cpu]\n", f"[cpu]\ncputype={cputype}\n").replace("cycles=fixed 30000", "cycles=3000")
        conf = conf.replace("\nexit\n", "\n")  # the runner ends the run once EXIT.TXT is there
        self.write("DOSBOX.CNF", conf.encode())
        # The emulator itself now and then dies on a loaded machine before the
        # program runs (an exception inside its WebAssembly module): such a
        # run says nothing about the program, so it is tried again.
        for attempt in range(EMULATOR_ATTEMPTS):
            ended = subprocess.run(["node", RUNNER, NODE_MODULES, self.path, self.file("DOSBOX.CNF"), str(seconds)],
                                   timeout=seconds + 60, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if ended.returncode == 0:
                return self.collect()
        raise AssertionError(f"DOSBox-X failed {EMULATOR_ATTEMPTS} times; last: {ended.stderr[-2000:]!r}")


class Processors(unittest.TestCase):
    def folder(self, program):
        folder = DosXFolder([program])
        self.addCleanup(folder.remove)
        return folder

    def test_below_a_386_one_line_and_exit_code_3_before_any_file(self):
        for cputype in ("8086", "286"):
            for program, name in ((SETUP_COM, "SETUP"), (NOTICE_EXE, "NOTICE")):
                with self.subTest(cpu=cputype, program=name):
                    folder = self.folder(program)
                    run = folder.run(f"{os.path.basename(program)} > OUT.TXT", cputype=cputype)
                    self.assertEqual(run.exit_code, 3, folder.read("CONSOLE.LOG").decode("cp437"))
                    self.assertEqual(folder.read("OUT.TXT").decode("ascii"),
                                     f"{name} requires an 80386 or later processor.\r\n")
                    self.assertEqual([n for n in folder.names() if n.startswith("TUNEYARD")], [], "files made")

    def test_on_a_386_both_get_past_the_check(self):
        """Both wait for a key, without a word on standard output; SETUP.COM
        has made its first file, as it does just before the menu. (HARNESS.COM
        does not run in this DOSBox-X: the keys are left unserved.)"""
        for program in (SETUP_COM, NOTICE_EXE):
            with self.subTest(os.path.basename(program)):
                folder = self.folder(program)
                run = folder.run(f"{os.path.basename(program)} > OUT.TXT", cputype="386", seconds=WAITING_SECONDS)
                self.assertIsNone(run.exit_code, "ended instead of waiting for a key")
                self.assertEqual(folder.read("OUT.TXT"), b"")
                if program == SETUP_COM:
                    self.assertEqual(len(folder.read("TUNEYARD.CFG")), 156)


if __name__ == "__main__":
    NODE_MODULES, SETUP_COM, NOTICE_EXE = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
