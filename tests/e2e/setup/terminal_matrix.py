#!/usr/bin/env python3
"""setup in one real terminal emulator at its default settings (window size,
font, colours: no geometry and no configuration, HOME and XDG_CONFIG_HOME
empty) on a private Xvfb display, typed at through XTEST key events.

The terminal runs matrix_driver.sh twice, one window after the other:

- as a reference, drawing setup's menu as the fake platform's model has it
  (inside_terminal.py render), so the screenshot of the menu is compared
  with the same terminal's own glyphs, colours and font. The menu's key
  characters blink (SGR 5, as setup writes them, which some terminals show
  as a bright background instead): the reference is drawn with its blinking
  glyphs and again with blanks in their place, to know the phases apart;
  both the reference and setup's menu are shot in the phase where the
  glyphs show, and every cell must match. The cursor's cell is not compared
  (its colour is setup's, and it may blink);
- running setup: an edit through the menu and a prompt, saved and checked
  byte by byte against the fake platform's record; before and after setup
  the terminal's answers to DECRQM ?1049 and OSC 12 ; ? and a screenshot,
  which must be the same afterwards (the alternate screen left, the cursor
  colour given back, the shell's lines shown again).

Each check is a subtest, so every one that fails is named with what differs.

Usage: terminal_matrix.py --setup SETUP --fake SCENARIO_ON_FAKE
                          [--shots DIRECTORY] TERMINAL
"""
import argparse
import errno
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scenarios"))
import polling  # noqa: E402
import run_scenarios  # noqa: E402
from inside_terminal import shown_part  # noqa: E402
from setup_pty import waits_for_a_key  # noqa: E402
from window_shot import capture, grid_from_marks  # noqa: E402
from xvfb import Xvfb  # noqa: E402

TIMEOUT = 30.0  # for any one step on a loaded machine; guards, measures nothing
SETTLED_SHOTS = 3
BLINK_SECONDS = 5.0  # for a blinking terminal to show the glyphs, many blink periods
LATIN_1 = "en_US.ISO-8859-1"
DMP_DIRECTORY = "d:\\dmp\u00e9"
# The edit: "1" cycles the player, "2" asks for the DMP directory; Escape and
# Y save. The same keys as the fake platform is given them.
FAKE_KEYS = ["1", "2", DMP_DIRECTORY, "<Enter>", "<Esc>", "y"]


class Terminal:
    """How one case starts its terminal: argv before the driver's command
    line, what it needs installed, and what of its window is its own."""

    def __init__(self, argv, needs=(), locale="C.UTF-8", software_gl=False, blinking_cursor=False,
                 outside_is_its_own=None, left_running=None):
        self.argv = argv
        self.needs = (argv[0], *needs)
        self.locale = locale
        self.software_gl = software_gl
        self.blinking_cursor = blinking_cursor  # the cursor's cell is left out of the before/after comparison
        self.outside_is_its_own = outside_is_its_own  # why the window outside the cells is not compared
        self.left_running = left_running  # a command that ends what outlives the window (a tmux server)


TERMINALS = {
    "xterm": Terminal(["xterm", "-e"]),
    "urxvt": Terminal(["urxvt", "-e"]),
    "st": Terminal(["stterm", "-e"]),
    "mlterm": Terminal(["mlterm", "-e"]),
    "kitty": Terminal(["kitty"], software_gl=True, blinking_cursor=True),
    "alacritty": Terminal(["alacritty", "-e"], software_gl=True),
    "tmux-in-xterm": Terminal(["xterm", "-e", "tmux", "-f", "/dev/null", "-S", ".tmux-socket", "new-session"],
                              needs=("tmux",),
                              outside_is_its_own="tmux's status line shows the clock and the running command",
                              left_running=["tmux", "-S", ".tmux-socket", "kill-server"]),
    "xterm-latin-1": Terminal(["xterm", "-e"], needs=("localedef",), locale=LATIN_1),
}
TOOLS = ("Xvfb", "xdotool", "xmodmap", "xwd", "convert")
# The typed "é" on the key left of "1" (which nothing here types): xdotool
# would otherwise bind a spare key to it while typing, and a terminal reading
# the key before the new binding drops it. A key XKB has no type for (one
# with no symbols) loses a press now and then too.
E_ACUTE_KEY = "keycode 49 = eacute Eacute"
# Typed text goes as key names: "xdotool type" binds keys of its own for some
# characters even when the map has them.
KEY_NAMES = {":": "colon", "\\": "backslash", "\u00e9": "eacute"}

ARGUMENTS = None


def wait_until(condition, what, timeout=TIMEOUT):
    return polling.wait_until(condition, what, timeout)


def make_latin_1_locale(directory):
    """The ISO-8859-1 locale in a directory of its own, for LOCPATH: no root
    needed, nothing installed."""
    os.makedirs(directory)
    subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1", os.path.join(directory, LATIN_1)],
                   check=True, capture_output=True)


def expected_from_fake():
    """The menu's snapshot and the saved record the fake platform gives for
    the edit."""
    scenario = run_scenarios.Scenario(0, {"name": "edit", "keys": FAKE_KEYS}, b"")
    work = tempfile.mkdtemp(prefix="matrix-fake-")
    try:
        record = run_scenarios.run_fake(ARGUMENTS.fake, [scenario], work)["edit"]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return record.waits[0], record.file_state


class Window:
    """The terminal running the driver in a directory, and its window."""

    def __init__(self, terminal, directory, env, role):
        self.terminal = terminal
        self.directory = directory
        self.env = env
        os.mkfifo(self.path(".go"))
        driver = ["sh", os.path.join(HERE, "matrix_driver.sh"), role, sys.executable,
                  os.path.join(HERE, "inside_terminal.py"), ARGUMENTS.setup]
        with open(self.path(".terminal-output"), "wb") as output:
            self.process = subprocess.Popen(terminal.argv + driver, cwd=directory, env=env,
                                            stdout=output, stderr=output)
        self.id = wait_until(self.find, f"{terminal.argv[0]}'s window to appear")
        wait_until(self.focused, f"the focus on {terminal.argv[0]}'s window")

    def path(self, name):
        return os.path.join(self.directory, name)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)

    def find(self):
        self.check_running()
        found = self.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid)).stdout.split()
        return found[0] if found else None

    # With no window manager the focus is set directly; key events then go
    # through XTEST, which terminals take as real ones.
    def focused(self):
        self.xdotool("windowfocus", self.id)
        return self.xdotool("getwindowfocus").stdout.strip() == self.id

    def check_running(self):
        if self.process.poll() is not None:
            told = self.read(".terminal-output")[-400:].decode(errors="replace")
            raise AssertionError(f"the terminal ended (exit code {self.process.returncode}); it wrote: {told!r}")

    def wait_file(self, name, what):
        def there():
            if os.path.exists(self.path(name)):
                return True
            self.check_running()
            return False
        wait_until(there, what)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def at(self, step):
        self.wait_file(f".at-{step}", f"the driver reaching {step}")

    def go_on(self):
        """Lets the driver, which waits on the FIFO, take its next step."""
        def opened():
            try:
                return os.open(self.path(".go"), os.O_WRONLY | os.O_NONBLOCK)
            except OSError as e:
                if e.errno != errno.ENXIO:
                    raise
                return None
        fd = wait_until(opened, "the driver reading its FIFO")
        os.write(fd, b"\n")
        os.close(fd)

    def size(self):
        self.wait_file(".size", "the terminal's size")
        columns, rows = self.read(".size").split()
        return int(columns), int(rows)

    def shot(self):
        return capture(self.id, self.env)

    def settled_shot(self, same, unlike=None):
        """A screenshot once three in a row show the same by same(a, b), and
        differ by it from unlike (what stood there before) when given: a
        terminal paints some time after it has read."""
        shots = [self.shot()]

        def settled():
            shots.append(self.shot())
            del shots[:-SETTLED_SHOTS]
            if len(shots) < SETTLED_SHOTS or not all(same(a, b) for a, b in zip(shots, shots[1:])):
                return None
            return shots[-1] if unlike is None or not same(unlike, shots[-1]) else None
        return wait_until(settled, "the window to settle")

    def keys(self, *keys):
        result = self.xdotool("key", "--delay", "30", *keys)
        if result.returncode != 0:
            raise AssertionError(f"xdotool key {keys}: {result.stderr}")

    def type(self, text):
        self.keys(*(KEY_NAMES.get(character, character) for character in text))

    def end(self):
        try:
            self.process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.close()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        if self.terminal.left_running:
            subprocess.run(self.terminal.left_running, cwd=self.directory, env=self.env, capture_output=True)


class Setup:
    """setup as the driver started it, found by its pid."""

    def __init__(self, window):
        window.wait_file(".setup-pid", "setup to start")
        self.window = window
        self.pid = int(window.read(".setup-pid"))
        self.terminal = wait_until(self.slave, "setup's terminal")

    def slave(self):
        try:
            return os.readlink(f"/proc/{self.pid}/fd/0")
        except OSError:
            return None

    def bytes_read(self):
        try:
            with open(f"/proc/{self.pid}/io") as f:
                return int(dict(line.split(": ") for line in f.read().splitlines())["rchar"])
        except OSError:
            return None

    def ended(self):
        return os.path.exists(self.window.path(".exit-code"))

    def waiting_after(self, read_before, count):
        """True once setup has read at least count bytes more than read_before
        and waits for the next key."""
        read = self.bytes_read()
        return read is not None and read >= read_before + count and waits_for_a_key(self.pid, self.terminal)

    def wait_for_a_key(self, read_before=0, count=0, keys="its start"):
        try:
            wait_until(lambda: self.waiting_after(read_before, count), "setup to wait for a key")
        except polling.NotObserved as e:
            read = self.bytes_read()
            raise AssertionError(f"{e} after {keys}: it read {read - read_before if read else 'no'} bytes "
                                 f"of at least {count}") from None

    def press(self, keys, action, count):
        """Does action (key events) and waits until setup has read at least
        count bytes and waits again."""
        before = self.bytes_read()
        action()
        self.wait_for_a_key(before, count, keys)

    def answer_save(self):
        """Presses Y at the save question; True when setup then ended of
        itself, False when it took the key and waits on."""
        before = self.bytes_read()
        self.window.keys("y")
        outcome = wait_until(lambda: "ended" if self.ended() else "waits" if self.waiting_after(before, 1) else None,
                             "setup to end or wait again")
        return outcome == "ended"


class TerminalMatrix(unittest.TestCase):
    name = None

    @classmethod
    def setUpClass(cls):
        cls.terminal = TERMINALS[cls.name]
        missing = [tool for tool in TOOLS + cls.terminal.needs if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest(f"not installed: {', '.join(missing)}")
        cls.started = time.monotonic()
        cls.display = Xvfb()
        subprocess.run(["xmodmap", "-e", E_ACUTE_KEY], env=dict(os.environ, DISPLAY=cls.display.name), check=True)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix=f"matrix-{self.name}-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)
        self.env = self.terminal_env()
        self.menu, self.expected_record = expected_from_fake()
        self.timings = []

    def terminal_env(self):
        home = os.path.join(self.directory, "home")
        os.makedirs(os.path.join(home, ".config"))
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("LC_", "XDG_", "TMUX", "XENVIRONMENT", "XAPPLRESDIR", "XUSERFILESEARCHPATH",
                                      "KITTY", "ALACRITTY", "COLORTERM", "TERM"))}
        env.update(DISPLAY=self.display.name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   LANG=self.terminal.locale, LC_ALL=self.terminal.locale)
        if self.terminal.locale == LATIN_1:
            env["LOCPATH"] = os.path.join(self.directory, "locale")
            make_latin_1_locale(env["LOCPATH"])
        if self.terminal.software_gl:
            env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        return env

    def start(self, role):
        directory = os.path.join(self.directory, role)
        os.mkdir(directory)
        window = Window(self.terminal, directory, self.env, role)
        self.addCleanup(window.close)
        return window

    def timed(self, what, since):
        self.timings.append(f"{what} {time.monotonic() - since:.1f} s")

    def keep(self, name, shot):
        if ARGUMENTS.shots:
            os.makedirs(ARGUMENTS.shots, exist_ok=True)
            path = os.path.join(ARGUMENTS.shots, f"{self.name}-{name}.png")
            shot.png(path, self.env)
            return path
        return None

    # --- The reference ------------------------------------------------------

    def draw_reference(self):
        """The grid and the menu's two blink phases as this terminal draws
        them."""
        window = self.start("reference")
        with open(window.path(".menu"), "wb") as f:
            f.write(self.menu)
        columns, rows = window.size()
        shots = {}
        shown = None
        for step in ("blank", "marked", "menu-off"):
            window.at(step)
            shots[step] = shown = window.settled_shot(lambda a, b: a == b, unlike=shown)
            window.go_on()
        grid = grid_from_marks(shots["blank"], shots["marked"], columns, rows)
        if grid is None:
            self.fail(f"the marked cells were not found in {self.name}'s window "
                      f"({self.keep('blank', shots['blank'])}, {self.keep('marked', shots['marked'])})")
        off = shots["menu-off"]
        window.at("menu-on")
        on = window.settled_shot(lambda a, b: self.in_blink_phase_on(grid, a, b, off))
        window.go_on()
        window.end()
        return grid, on, off

    def in_blink_phase_on(self, grid, previous, shot, off):
        """True when shot shows every blinking glyph (they differ from the
        blank phase) and is otherwise what the shot before showed: on a
        terminal that blinks, the phase where the glyphs are shown."""
        blinking = self.blinking_cells(grid)
        steady = [cell for cell in self.menu_cells(grid)[0] if cell not in blinking]
        return (len(grid.differing_cells(shot, off, blinking)) == len(blinking)
                and not grid.differing_cells(previous, shot, steady))

    def blinking_cells(self, grid):
        """The cells where the menu shows a blinking glyph."""
        top, _, left, _ = shown_part(grid.columns, grid.rows, self.menu[4000], self.menu[4001])
        cells = self.menu_cells(grid)[0]
        return [(r, c) for r, c in cells
                if self.menu[((top + r) * 80 + left + c) * 2 + 1] & 0x80
                and self.menu[((top + r) * 80 + left + c) * 2] not in (0, 32, 255)]

    # --- Comparisons --------------------------------------------------------

    def menu_cells(self, grid):
        """The cells of the menu compared: those the terminal shows of the
        model, less the cursor's."""
        top, rows, left, columns = shown_part(grid.columns, grid.rows, self.menu[4000], self.menu[4001])
        cursor = (self.menu[4000] - top, self.menu[4001] - left)
        cells = [(r, c) for r in range(rows) for c in range(columns) if (r, c) != cursor]
        return cells, f"model rows {top}-{top + rows - 1}, columns {left}-{left + columns - 1}"

    def screen_cells(self, grid, cursor):
        return [(r, c) for r in range(grid.rows) for c in range(grid.columns)
                if not (self.terminal.blinking_cursor and (r, c) == cursor)]

    def screen_difference(self, grid, before, after, cursor):
        """What of the window differs: cells, and the part outside them."""
        if before.width != after.width or before.height != after.height:
            return [f"the window is {after.width}x{after.height} pixels, was {before.width}x{before.height}"]
        found = []
        cells = grid.differing_cells(before, after, self.screen_cells(grid, cursor))
        if cells:
            found.append(f"{len(cells)} cells differ ({describe_cells(cells)})")
        if self.terminal.outside_is_its_own is None and grid.outside(before) != grid.outside(after):
            found.append("the window outside the cells differs (border, scroll bar)")
        return found

    # --- The run ------------------------------------------------------------

    def shoot_state(self, window, step, grid, cursor):
        """At the driver's step before or after: the settled window and the
        terminal's answers."""
        window.at(step)
        shot = window.settled_shot(lambda a, b: not self.screen_difference(grid, a, b, cursor))
        state = json.loads(window.read(f".state-{step}"))
        window.go_on()
        return shot, state

    def shoot_menu(self, window, grid, on, off, before):
        """The menu once it stands in the window, in the blink phase where
        the blinking glyphs show when one comes within BLINK_SECONDS, and the
        cells of it that differ from the reference in that phase."""
        cells = self.menu_cells(grid)[0]
        blinking = self.blinking_cells(grid)
        steady = [cell for cell in cells if cell not in blinking]
        menu = window.settled_shot(lambda a, b: not grid.differing_cells(a, b, steady), unlike=before)
        shots = [menu]

        def glyphs_shown():
            shots.append(window.shot())
            return len(grid.differing_cells(shots[-1], off, blinking)) == len(blinking)
        try:
            polling.wait_until(lambda: len(grid.differing_cells(menu, off, blinking)) == len(blinking)
                               or glyphs_shown(), "the blinking glyphs shown", BLINK_SECONDS)
        except polling.NotObserved:
            pass  # compared as it stands: the blinking cells then differ
        return shots[-1], grid.differing_cells(shots[-1], on, cells)

    def edit(self, window, setup):
        """The edit through the menu and the prompt, then Escape, Y: whether
        setup ended of itself (else Ctrl-C ends it), and its exit code."""
        try:
            setup.press("1", lambda: window.keys("1"), 1)
            setup.press("2", lambda: window.keys("2"), 1)
            setup.press(repr(DMP_DIRECTORY), lambda: window.type(DMP_DIRECTORY), len(DMP_DIRECTORY))
            setup.press("Enter", lambda: window.keys("Return"), 1)
            setup.press("Escape", lambda: window.keys("Escape"), 1)
        except AssertionError as e:
            raise AssertionError(f"{e}; the window: {self.keep('at-the-fault', window.shot())}") from None
        ended_by_y = setup.answer_save()
        if not ended_by_y:
            window.keys("ctrl+c")
        window.wait_file(".exit-code", "setup to end")
        return ended_by_y, int(window.read(".exit-code"))

    def test_edit_saved_menu_shown_terminal_left_as_found(self):
        start = time.monotonic()
        grid, on, off = self.draw_reference()
        self.timed("reference", start)

        run_start = time.monotonic()
        window = self.start("setup")
        cursor = (3, 0)  # the driver prints three lines from the top
        before, state_before = self.shoot_state(window, "before", grid, cursor)
        setup = Setup(window)
        setup.wait_for_a_key()
        menu, menu_wrong = self.shoot_menu(window, grid, on, off, before)
        ended_by_y, exit_code = self.edit(window, setup)
        after, state_after = self.shoot_state(window, "after", grid, cursor)
        window.end()
        self.timed("run", run_start)
        self.timed("total", start)
        print(f"{self.name}: {grid.columns}x{grid.rows} cells of {grid.width}x{grid.height} pixels; "
              f"{', '.join(self.timings)}; before setup {state_before}, after {state_after}", file=sys.stderr)

        with self.subTest("setup ended by Escape, Y with exit code 0"):
            self.assertTrue(ended_by_y, "setup did not end after Escape, Y (ended by Ctrl-C)")
            self.assertEqual(exit_code, 0)
        with self.subTest("TUNEYARD.CFG saved as the fake platform saves it"):
            saved = window.read("TUNEYARD.CFG")
            self.assertEqual(saved, self.expected_record, record_difference(saved, self.expected_record))
        cells, part = self.menu_cells(grid)
        with self.subTest(f"the menu shows the model ({part}) in the terminal's glyphs"):
            if menu_wrong:
                kept = [self.keep(n, s) for n, s in (("menu", menu), ("expected-on", on), ("expected-off", off))]
                self.fail(f"{len(menu_wrong)} of {len(cells)} cells differ from the reference "
                          f"({describe_cells(menu_wrong)}); shots: {kept}")
        for query, value in state_after.items():
            with self.subTest(f"{query} after setup"):
                wanted = state_before[query]
                if query.startswith("alternate") and wanted != "no answer":
                    wanted = "2"  # reset: the normal screen
                self.assertEqual(value, wanted, f"before setup: {state_before[query]!r}")
        with self.subTest("the window after setup is the window before"):
            found = self.screen_difference(grid, before, after, cursor)
            if found:
                kept = [self.keep(n, s) for n, s in (("before", before), ("after", after))]
                self.fail(f"{'; '.join(found)}; shots: {kept}")


def describe_cells(cells, shown=12):
    rows = sorted({r for r, _ in cells})
    text = ", ".join(f"row {r} col {c}" for r, c in cells[:shown])
    more = f" and {len(cells) - shown} more" if len(cells) > shown else ""
    return f"{text}{more}; rows {rows[0]}-{rows[-1]}"


def record_difference(saved, expected):
    if len(saved) != len(expected):
        return f"{len(saved)} bytes saved, {len(expected)} expected"
    offsets = [i for i in range(len(saved)) if saved[i] != expected[i]]
    return "differs at " + ", ".join(f"offset {i}: {saved[i]:02x} for {expected[i]:02x}" for i in offsets[:12])


def main():
    global ARGUMENTS
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--fake", required=True)
    parser.add_argument("--shots", help="where the screenshots of a failed comparison are kept")
    parser.add_argument("terminal", choices=sorted(TERMINALS))
    ARGUMENTS, rest = parser.parse_known_args()
    ARGUMENTS.setup = os.path.abspath(ARGUMENTS.setup)
    ARGUMENTS.fake = os.path.abspath(ARGUMENTS.fake)
    TerminalMatrix.name = ARGUMENTS.terminal
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
