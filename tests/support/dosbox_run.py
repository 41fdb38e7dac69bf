"""One DOSBox run of a DOS program in a folder of its own, headless.

The folder is mounted as C:, the command runs there, and its errorlevel is
written to EXIT.TXT with IF ERRORLEVEL. Under HARNESS.COM the program gets the
keys of KEYS.BIN, and its screens come back from SCREENS.BIN and its report
from REPORT.TXT.
"""
import os
import shutil
import struct
import subprocess
import tempfile

# Exit codes that EXIT.TXT tells apart; any other reads as the next lower one.
KNOWN_EXIT_CODES = (255, 238, 9, 8, 7, 6, 5, 4, 3, 2, 1)

SNAPSHOT_SIZE = 4002
COLUMNS, ROWS = 80, 25

# Keystrokes as int 16h AH=00h gives them: scan code high, character low.
ESCAPE = 0x011B
ENTER = 0x1C0D
CTRL_C = 0x2E03
CTRL_BREAK = 0x0000


def extended(scan_code):
    return scan_code << 8


def typed(text):
    return [ord(c) for c in text]


def line(text):
    return typed(text) + [ENTER]


# What every DOSBox run of the tests has: the same speed, and no sound.
MACHINE_SECTIONS = """[cpu]
core=normal
cycles=fixed 30000
[mixer]
nosound=true
[speaker]
pcspeaker=false
"""


def conf(folder, command):
    exits = "\n".join(f"IF ERRORLEVEL {code} GOTO E{code}" for code in KNOWN_EXIT_CODES)
    labels = "\n".join(f":E{code}\nECHO {code}>EXIT.TXT\nGOTO DONE" for code in KNOWN_EXIT_CODES)
    return f"""[dosbox]
memsize=4
{MACHINE_SECTIONS}[autoexec]
mount c {folder}
c:
{command}
{exits}
ECHO 0>EXIT.TXT
GOTO DONE
{labels}
:DONE
exit
"""


class Snapshot:
    """The text frame and cursor as HARNESS.COM recorded them."""

    def __init__(self, data):
        self.data = data
        self.cursor = (data[4000], data[4001])

    def char(self, row, column):
        return self.data[(row * COLUMNS + column) * 2]

    def attribute(self, row, column):
        return self.data[(row * COLUMNS + column) * 2 + 1]

    def text(self, row):
        return bytes(self.char(row, c) for c in range(COLUMNS)).decode("cp437")

    def attributes(self, row, first, count):
        return [self.attribute(row, c) for c in range(first, first + count)]

    def find_row(self, text):
        return next((r for r in range(ROWS) if text in self.text(r)), None)

    def __str__(self):
        rows = "\n".join(f"{r:2}|{self.text(r).rstrip()}" for r in range(ROWS))
        return f"cursor {self.cursor}\n{rows}"


VIDEO_SIZE = 8


class Video:
    """The display state HARNESS.COM recorded beside a snapshot (VIDEO.BIN)."""

    def __init__(self, data):
        self.mode, self.columns, self.page = data[0], data[1], data[2]
        self.cursor_shape = (data[3], data[4])
        self.cursor_hidden = bool(data[3] & 0x20)
        self.blink = bool(data[5] & 0x20)
        self.rows = data[6] + 1

    def __repr__(self):
        return (f"mode {self.mode:#x} {self.columns}x{self.rows} page {self.page} "
                f"cursor {self.cursor_shape} blink {self.blink}")


class Run:
    """What one run left: errorlevel, the harness's report, the screens."""

    def __init__(self):
        self.exit_code = None
        self.report = {}
        self.screens = []


class DosFolder:
    """A temporary folder that DOSBox mounts as C:."""

    def __init__(self, programs):
        self.path = tempfile.mkdtemp(prefix="tuneyard-dos-")
        for program in programs:
            shutil.copy(program, os.path.join(self.path, os.path.basename(program)))

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def names(self):
        return sorted(os.listdir(self.path))

    def run(self, command, keys=(), as_user=None):
        """Runs command at the C:\\> prompt; as_user (uid) drops root first."""
        self.write("KEYS.BIN", struct.pack(f"<{len(keys)}H", *keys))
        self.write("DOSBOX.CNF", conf(self.path, command).encode())
        for stale in ("EXIT.TXT", "REPORT.TXT", "SCREENS.BIN", "VIDEO.BIN"):
            if os.path.exists(self.file(stale)):
                os.remove(self.file(stale))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=self.path)
        argv = ["dosbox", "-conf", self.file("DOSBOX.CNF")]
        if as_user is not None:
            os.chmod(self.path, 0o777)
            argv = ["setpriv", f"--reuid={as_user}", f"--regid={as_user}", "--clear-groups"] + argv
        # A program that never returns would keep DOSBox open: the timeout only
        # stops a hung run, it measures nothing.
        try:
            subprocess.run(argv, cwd=self.path, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=90, check=False)
        except subprocess.TimeoutExpired:
            run = self.collect()
            last = run.screens[-1] if run.screens else "no screen recorded"
            raise AssertionError(f"DOSBox never reached the end of its autoexec: {command} hung "
                                 f"after {len(run.screens)} screens; files {self.names()}\n{last}") from None
        return self.collect()

    def collect(self):
        run = Run()
        if os.path.exists(self.file("EXIT.TXT")):
            run.exit_code = int(self.read("EXIT.TXT").decode().strip())
        if os.path.exists(self.file("REPORT.TXT")):
            pairs = (l.split(" ", 1) for l in self.read("REPORT.TXT").decode().splitlines() if l)
            run.report = {k: v for k, v in pairs}
        if os.path.exists(self.file("SCREENS.BIN")):
            data = self.read("SCREENS.BIN")
            run.screens = [Snapshot(data[i:i + SNAPSHOT_SIZE])
                           for i in range(0, len(data) - SNAPSHOT_SIZE + 1, SNAPSHOT_SIZE)]
        if os.path.exists(self.file("VIDEO.BIN")):
            data = self.read("VIDEO.BIN")
            for screen, i in zip(run.screens, range(0, len(data) - VIDEO_SIZE + 1, VIDEO_SIZE)):
                screen.video = Video(data[i:i + VIDEO_SIZE])
        return run
