"""NOTICE.EXE in DOSBox in a window of its own on a private X display.

Usage: notice_in_dosbox.py NOTICE.EXE KEYSTUFF.COM KEYLEFT.COM VECTORS.COM MODE40.COM
                           NOTICE_SCREEN_CHECK SCENARIO [KEY]

DOSBox mounts a fresh folder as C: and runs a batch file that records, in
RESULT.TXT, where vectors 1Ch, 1Bh and 23h point before and after NOTICE.EXE, NOTICE.EXE's
errorlevel and the keystroke it left in the queue; then it writes DONE.TXT
and waits at PAUSE, so that the text screen NOTICE.EXE left can be looked
at. Keys are typed with xdotool as a person would; screenshots of the window
are checked by notice_screen_check.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import polling  # noqa: E402
from dosbox_run import MACHINE_SECTIONS  # noqa: E402
from xvfb import Xvfb, XvfbDidNotStart  # noqa: E402

DOSBOX_CONF = """\
[sdl]
fullscreen=false
output=surface
windowresolution=original
usescancodes=false
[render]
frameskip=0
aspect=false
scaler=normal2x
{machine}[speaker]
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[autoexec]
@echo off
mount c "{folder}"
c:
VECTORS.COM > RESULT.TXT
{before_notice}
NOTICE.EXE
if errorlevel 1 echo notice-exit nonzero>> RESULT.TXT
if not errorlevel 1 echo notice-exit 0>> RESULT.TXT
VECTORS.COM >> RESULT.TXT
KEYLEFT.COM >> RESULT.TXT
echo done> DONE.TXT
pause
exit
"""


class Failure(Exception):
    pass


def wait_for(condition, what, seconds=10.0):
    try:
        return polling.wait_until(condition, what, seconds, interval=0.05)
    except polling.NotObserved as failure:
        raise Failure(str(failure))


class Session:
    """Xvfb and DOSBox, both ended with the session. No window manager: SDL 1.2
    waits for its window to be mapped, and a window manager still starting
    up can leave that wait without an end."""

    def __init__(self, programs, checker, before_notice):
        self.folder = tempfile.mkdtemp(prefix="notice-dosbox-")
        self.drive = os.path.join(self.folder, "c")
        os.mkdir(self.drive)
        for program, name in programs:
            shutil.copyfile(program, os.path.join(self.drive, name))
        self.checker = checker
        self.processes = []
        self.xvfb = None
        conf = os.path.join(self.folder, "dosbox.conf")
        with open(conf, "w") as out:
            out.write(DOSBOX_CONF.format(machine=MACHINE_SECTIONS, folder=self.drive, before_notice=before_notice))
        self.conf = conf
        self.env = dict(os.environ, HOME=self.folder, SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)

    def start(self):
        try:
            self.xvfb = Xvfb("800x600x24")
        except XvfbDidNotStart as failure:
            raise Failure(str(failure))
        self.env["DISPLAY"] = self.xvfb.name
        self.dosbox_log = os.path.join(self.folder, "dosbox.log")
        with open(self.dosbox_log, "w") as log:
            self.dosbox = subprocess.Popen(["dosbox", "-conf", self.conf], env=self.env,
                                           cwd=self.folder, stdout=log, stderr=subprocess.STDOUT,
                                           stdin=subprocess.DEVNULL)
        self.processes.append(self.dosbox)
        wait_for(self.window, "the DOSBox window")

    def describe_dosbox(self):
        """What DOSBox said, and whether it still runs: for a failure's report."""
        state = "running" if self.dosbox.poll() is None else f"ended with {self.dosbox.returncode}"
        with open(self.dosbox_log) as log:
            said = log.read().strip().splitlines()[-5:]
        windows = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, capture_output=True,
                                 text=True).stdout.splitlines()
        named = [line.strip() for line in windows if '"' in line]
        return f"DOSBox {state}; its last lines: {said}; windows: {named}"

    def end(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self.xvfb is not None:
            self.xvfb.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True)

    def window(self):
        found = self.xdotool("search", "--onlyvisible", "--name", "^DOSBox").stdout.split()
        return found[-1] if found else None

    def type_key(self, key):
        """Focuses the window and presses the key through XTEST, as a keyboard would."""
        window = wait_for(self.window, "the DOSBox window")
        self.xdotool("windowfocus", "--sync", window)
        if self.xdotool("key", "--delay", "60", key).returncode != 0:
            raise Failure(f"xdotool could not type {key}")

    def check_screen(self, kind):
        """notice_screen_check's verdict on a screenshot of the window: (passed, its output)."""
        window = self.window()
        if window is None:
            return False, "no window"
        shot = os.path.join(self.folder, "shot.ppm")
        if subprocess.run(["import", "-window", window, "-depth", "8", "ppm:" + shot], env=self.env,
                          capture_output=True).returncode != 0:
            return False, "no screenshot"
        checked = subprocess.run([self.checker, kind, shot], capture_output=True, text=True)
        return checked.returncode == 0, (checked.stdout + checked.stderr).strip()

    def wait_for_screen(self, kind, seconds=10.0):
        last = ["nothing"]

        def shows():
            passed, output = self.check_screen(kind)
            last[0] = output
            return output if passed else None

        try:
            return wait_for(shows, f"a {kind} screen", seconds)
        except Failure:
            raise Failure(f"no {kind} screen; last check: {last[0]}")

    def drive_file(self, name):
        path = os.path.join(self.drive, name)
        return path if os.path.exists(path) else None

    def result_lines(self):
        wait_for(lambda: self.drive_file("DONE.TXT"), "the end of NOTICE.EXE")
        with open(os.path.join(self.drive, "RESULT.TXT")) as result:
            return [line.strip() for line in result if line.strip()]

    def finish(self):
        """Ends PAUSE with a key; DOSBox then leaves by itself."""
        self.type_key("space")
        wait_for(lambda: self.dosbox.poll() is not None, "the end of DOSBox")


def expect_result(session, exit_line, key_left):
    """RESULT.TXT: the vectors as they were before NOTICE.EXE, its exit, the
    vectors again, the key it left."""
    lines = session.result_lines()
    if len(lines) != 4 or not lines[0].startswith("vectors "):
        raise Failure(f"RESULT.TXT holds {lines}")
    if lines[2] != lines[0]:
        raise Failure(f"vectors not put back: before {lines[0]!r}, after {lines[2]!r}")
    expected = [exit_line, f"key-left {key_left}"]
    if [lines[1], lines[3]] != expected:
        raise Failure(f"RESULT.TXT holds {lines}, expected {expected} around the vectors")


def expect_cleared_text(session):
    session.wait_for_screen("text")


def expect_pulsing_picture(session):
    """Screenshots until three show the picture at different ticks of the
    pulse: the ticks move on."""
    ticks = []

    def three_ticks():
        tick = session.wait_for_screen("picture").split()[2]
        if tick not in ticks:
            ticks.append(tick)
        return len(ticks) >= 3

    try:
        wait_for(three_ticks, "three ticks of the pulse")
    except Failure:
        raise Failure(f"entries 3 and 16 did not move on: ticks {ticks}")
    print("ticks seen:", " ".join(ticks))


def run(session, scenario, key):
    if scenario == "picture":
        session.wait_for_screen("picture")
        expect_pulsing_picture(session)
        session.type_key("a")
        expect_result(session, "notice-exit 0", "none")
        expect_cleared_text(session)
    elif scenario == "key":
        session.wait_for_screen("picture")
        session.type_key(key)
        expect_result(session, "notice-exit 0", "none")
        expect_cleared_text(session)
    elif scenario == "modifiers":
        session.wait_for_screen("picture")
        for modifier in ("shift", "ctrl", "alt", "Shift_R", "Control_R"):
            session.type_key(modifier)
            session.wait_for_screen("picture")
            if session.drive_file("DONE.TXT"):
                raise Failure(f"{modifier} alone ended NOTICE.EXE")
        session.type_key("Return")
        expect_result(session, "notice-exit 0", "none")
    elif scenario == "typeahead":
        # "a" and "b" typed before it starts: it shows the picture, takes "a"
        # at once and leaves "b" (scan code 30h, character 62h) queued.
        expect_result(session, "notice-exit 0", "3062")
        expect_cleared_text(session)
    elif scenario == "from40":
        # Started from 40-column text, it still ends in 80x25: the PAUSE line
        # after it takes under half the first row.
        session.wait_for_screen("picture")
        session.type_key("a")
        expect_result(session, "notice-exit 0", "none")
        expect_cleared_text(session)
    else:
        raise Failure(f"unknown scenario {scenario}")
    session.finish()


def main():
    notice, keystuff, keyleft, vectors, mode40, checker, scenario = sys.argv[1:8]
    key = sys.argv[8] if len(sys.argv) > 8 else None
    programs = [(notice, "NOTICE.EXE"), (keystuff, "KEYSTUFF.COM"), (keyleft, "KEYLEFT.COM"),
                (vectors, "VECTORS.COM"), (mode40, "MODE40.COM")]
    before_notice = {"typeahead": "KEYSTUFF.COM", "from40": "MODE40.COM"}.get(scenario, "rem")
    session = Session(programs, checker, before_notice)
    try:
        session.start()
        run(session, scenario, key)
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        if hasattr(session, "dosbox"):
            print(session.describe_dosbox(), file=sys.stderr)
        return 1
    finally:
        session.end()
    print("PASS:", scenario, key or "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
