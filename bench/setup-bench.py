#!/usr/bin/env python3
"""Drives the built setup through an 80x25 pty with a fixed key script and
prints, side by side, what it costs, what a curses program drawing the same
screens costs (bench/peers/ncurses_peer.c), and the floor, all measured or
computed in this run:

- bytes per step (first menu, cycle keys 1/9/C, a directory edit, a number
  edit, one character at a prompt): setup's own, the curses peer's, and the
  floor that floor_writer.py finds from screen to screen of screen_model.py's
  model of setup's run, each floor checked by replaying it into the model.
  Once under TERM=xterm-256color, whose entry declares REP, once under
  tmux-256color, whose entry does not; both erase with the background, as
  setup takes them to. libvterm (vterm_screen.c) must show the model's
  screen at every step of setup's run and after every floor;
- CPU from the start to the first menu: setup, the curses peer, and a static
  C program writing setup's first-menu bytes (bench/peers/first_menu_writer.c;
  the same linked dynamically, and to libstdc++ too, as references);
  medians of 31 interleaved rounds;
- CPU of a 100 KB paste into a prompt: setup, the curses peer echoing the
  same 126-character line, and a program that only reads the bytes in large
  reads (bench/peers/raw_read_floor.c); medians of 11 interleaved rounds;
- the latency of a lone Escape, and the CPU of a whole run that leaves at
  once (beside a whole run of /bin/true).

CPU is the scheduler's count for the child (/proc/PID/schedstat), read once
the child sleeps waiting for a key with every byte sent to it taken; the
curses peer's count includes reading its screens file (one read). Nothing
waits a fixed time.

Usage: bench/setup-bench.py [PATH_TO_SETUP]   (default build/default/bin/setup)
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import floor_writer
from pty_child import Child
from screen_model import ROWS, Screen

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SETUP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/bin/setup"))
PEERS = os.path.join(ROOT, "bench", "peers")
TERMINALS = ("xterm-256color", "tmux-256color")
START_ROUNDS = 31
PASTE_ROUNDS = 11
PASTE = b"abcdefghijklmnopqrstuvwxyz" * 3939  # 102,414 bytes
SAVE_QUESTION = "(Y/N/Esc)?"

# The key script: (figure, keys typed one at a time); then "2" opens the
# directory prompt, "x" is typed at it, the paste follows and Enter.
STEPS = [
    ("first menu", b""),
    ("cycle key 1", b"1"),
    ("cycle key 9", b"9"),
    ("cycle key C", b"c"),
    ("directory edit (2, C:\\X, Enter)", b"2C:\\X\r"),
    ("number edit (6, 44100, Enter)", b"644100\r"),
]
OPEN_PROMPT = b"2"  # opens the directory prompt where one character is typed, then the paste


class Step:
    """One figure of the key script: per key the bytes that came and the
    model's screen after them."""

    def __init__(self, name, keys, before):
        self.name, self.keys, self.before = name, keys, before
        self.parts = []  # (bytes, screen after, length of the output before)
        self.other = 0  # bytes that changed no cell (modes, questions)

    def bytes(self):
        return sum(len(part[0]) for part in self.parts)

    def after(self):
        return self.parts[-1][1]

    def floors(self, rep):
        """The floor of each key's change, each checked on the model."""
        floors = []
        before = self.before
        for _, after, _ in self.parts:
            floors.append(floor_writer.floor(before, after, rep))
            before = after
        return floors


def run_keys(child, screen, step, keys, checkpoints):
    """Types the keys one at a time, each once the last is drawn; with no
    keys, takes what setup draws by itself."""
    for i in range(max(1, len(keys))):
        if keys:
            child.send(keys[i:i + 1])
        start = len(child.output)
        part = child.settle()
        step.other += screen.feed(part)
        step.parts.append((part, screen.copy(), start))
        checkpoints.append((len(child.output), screen.copy()))


class SetupRun:
    """setup through the key script under one TERM: the steps, the prompt,
    the screens after the paste and after Escape."""

    def __init__(self, term, directory):
        self.term = term
        child = Child([SETUP], term, directory, answers=True)
        screen = Screen()
        self.checkpoints = []  # (length of setup's output, the model's screen after it)
        self.steps = []
        for name, keys in STEPS:
            step = Step(name, keys, screen.copy())
            run_keys(child, screen, step, keys, self.checkpoints)
            self.steps.append(step)
        child.send(OPEN_PROMPT)
        screen.feed(child.settle())
        self.prompt = screen.copy()
        self.checkpoints.append((len(child.output), screen.copy()))
        step = Step("one character typed at a prompt", b"x", self.prompt)
        run_keys(child, screen, step, b"x", self.checkpoints)
        self.steps.append(step)
        child.paste(PASTE + b"\r")
        screen.feed(child.settle())
        self.pasted = screen.copy()
        self.checkpoints.append((len(child.output), screen.copy()))
        sent = time.monotonic()
        child.send(b"\x1b")
        self.escape_ms = (child.wait_for_text(screen, SAVE_QUESTION) - sent) * 1000.0
        screen.feed(child.settle())
        self.question = screen.copy()
        self.checkpoints.append((len(child.output), screen.copy()))
        self.output = child.output
        child.send(b"n")
        child.reap()

    def echoed(self):
        """The cell of the character typed at the prompt, as setup shows it."""
        return self.steps[-1].after().cells[self.prompt.row][self.prompt.column]

    def first_menu(self):
        return self.steps[0].parts[0][0]


TERMINFO = {}


def term_has(term, capability):
    """Whether the terminfo entry of term declares the capability (a flag
    or a string), as infocmp prints it."""
    if term not in TERMINFO:
        listing = subprocess.run(["infocmp", "-1", term], check=True, capture_output=True, text=True).stdout
        TERMINFO[term] = {line.strip().rstrip(",").split("=")[0].split("#")[0] for line in listing.splitlines()}
    return capability in TERMINFO[term]


def write_screens(path, screens):
    """The peer's screens file (format in ncurses_peer.c) from (model screen,
    the cell setup echoes at its prompt or None) pairs."""

    def colour(c):
        return 255 if c is None else c

    with open(path, "wb") as f:
        f.write(struct.pack("<I", len(screens)))
        for screen, echoed in screens:
            _, foreground, background, blink = echoed or (" ", None, None, False)
            f.write(bytes([1 if echoed else 0, screen.row, screen.column, colour(foreground), colour(background),
                           int(blink)]))
            for row in screen.cells:
                foreground, blink = 7, False
                for character, cell_foreground, background, cell_blink in row:
                    if character != " ":  # a blank keeps the colour of the text before it, as a string written whole
                        foreground, blink = cell_foreground, cell_blink
                    f.write(struct.pack("<IBBB", ord(character), colour(foreground), colour(background), int(blink)))


def check_peer(model, wanted, name):
    """Stops the bench when a peer's bytes do not give setup's screen."""
    if model.looks() != wanted.looks():
        rows = [r for r in range(ROWS) if model.cells[r] != wanted.cells[r]]
        raise RuntimeError(f"the screen after {name} is not setup's: rows {rows} differ, cursor "
                           f"{(model.row, model.column)} against {(wanted.row, wanted.column)}")


class PeerRun:
    """The curses peer through the same key script, given setup's screens: its
    bytes per step, each checked to give setup's screen, and its Escape
    latency (curses waits ESCDELAY, by default 1 s, for more of a sequence)."""

    def __init__(self, peer, run, directory):
        screens = [(part[1], None) for step in run.steps[:-1] for part in step.parts]
        screens += [(run.prompt, run.echoed()), (run.pasted, None), (run.question, None)]
        path = os.path.join(directory, f"screens-{run.term}")
        write_screens(path, screens)
        child = Child([peer, path], run.term, directory)
        model = Screen()
        self.bytes = {}
        for step in run.steps[:-1]:
            total = 0
            for i, (_, wanted, _) in enumerate(step.parts):
                if step.keys:
                    child.send(step.keys[i:i + 1])
                part = child.settle()
                model.feed(part)
                check_peer(model, wanted, step.name)
                total += len(part)
            self.bytes[step.name] = total
        child.send(OPEN_PROMPT)
        model.feed(child.settle())
        check_peer(model, run.prompt, "the directory prompt")
        child.send(b"x")
        typed = child.settle()
        model.feed(typed)
        check_peer(model, run.steps[-1].after(), "one character typed at a prompt")
        self.bytes[run.steps[-1].name] = len(typed)
        child.paste(PASTE + b"\r")
        model.feed(child.settle())
        check_peer(model, run.pasted, "the paste")
        sent = time.monotonic()
        child.send(b"\x1b")
        self.escape_ms = (child.wait_for_text(model, SAVE_QUESTION) - sent) * 1000.0
        child.end()


def vterm_looks(vterm_screen, data):
    """What libvterm shows after data, in the model's terms (Screen.looks)."""
    lines = subprocess.run([vterm_screen], input=data, check=True, capture_output=True).stdout.decode().splitlines()

    def colour(value):
        return None if int(value) < 0 else int(value)

    cells = []
    for line in lines[:ROWS]:
        row = []
        for token in line.split():
            code, foreground, background, blink = token.split(",")
            character = chr(int(code, 16)) if int(code, 16) else " "
            if character == " ":
                row.append((" ", None, colour(background), False))
            else:
                row.append((character, colour(foreground), colour(background), blink == "1"))
        cells.append(tuple(row))
    return tuple(cells), tuple(int(v) for v in lines[ROWS].split())


def check_with_libvterm(vterm_screen, run, floors):
    """libvterm, fed setup's output, shows the model's screen at each point of
    the run; fed setup's output up to a step and then the floor of the step,
    it shows the screen after the step. The number of screens compared."""
    compared = 0
    for length, screen in run.checkpoints:
        if vterm_looks(vterm_screen, run.output[:length]) != screen.looks():
            raise RuntimeError(f"the screen model and libvterm differ after {length} bytes of setup's output under "
                               f"TERM={run.term}")
        compared += 1
    for step in run.steps:
        for (_, after, start), floor in zip(step.parts, floors[step.name]):
            if vterm_looks(vterm_screen, run.output[:start] + floor) != after.looks():
                raise RuntimeError(f"libvterm does not show the screen after {step.name} from the floor {floor!r} "
                                   f"under TERM={run.term}")
            compared += 1
    return compared


def pkg_config(package):
    return subprocess.run(["pkg-config", "--cflags", "--libs", package], check=True, capture_output=True,
                          text=True).stdout.split()


def build(directory, first_menu):
    """The peers and floor programs, built here with the system's compilers."""
    with open(os.path.join(directory, "first_menu.h"), "w") as f:
        f.write("static const unsigned char kFirstMenu[] = {" + ",".join(str(b) for b in first_menu) + "};\n")
    flags = ["-O2", "-Wall", "-Wextra", "-Werror"]
    programs = {
        "ncurses_peer": ["gcc", *flags, os.path.join(PEERS, "ncurses_peer.c"), *pkg_config("ncursesw")],
        "first_menu_static": ["gcc", *flags, "-static", "-I", directory, os.path.join(PEERS, "first_menu_writer.c")],
        "first_menu_dynamic": ["gcc", *flags, "-I", directory, os.path.join(PEERS, "first_menu_writer.c")],
        "first_menu_libstdcxx": ["g++", *flags, "-x", "c++", "-I", directory, os.path.join(PEERS, "first_menu_writer.c"),
                                 "-Wl,--no-as-needed", "-lstdc++"],
        "raw_read_floor": ["gcc", *flags, os.path.join(PEERS, "raw_read_floor.c")],
        "vterm_screen": ["gcc", *flags, os.path.join(ROOT, "bench", "vterm_screen.c"), *pkg_config("vterm")],
    }
    paths = {}
    for name, command in programs.items():
        paths[name] = os.path.join(directory, name)
        subprocess.run([*command, "-o", paths[name]], check=True)
    return paths


def start_cpu_ms(argv, directory, first_menu):
    """CPU from the start until the first screen is complete (the child waits
    for a key), checked to be setup's first menu; the child is then ended."""
    child = Child(argv, "xterm-256color", directory)
    child.settle()
    cpu = child.cpu_ms()
    child.end()
    shown = Screen()
    shown.feed(child.output)
    check_peer(shown, first_menu, f"the start of {os.path.basename(argv[0])}")
    return cpu


def setup_round(directory):
    """setup started, its first menu, a lone Escape, "n": (CPU to the menu,
    Escape latency, CPU of the whole run)."""
    child = Child([SETUP], "xterm-256color", directory, answers=True)
    child.settle()
    cpu = child.cpu_ms()
    screen = Screen()
    screen.feed(child.output)
    sent = time.monotonic()
    child.send(b"\x1b")  # a lone Escape: Escape and "n" in one read would be Alt+N
    escape_ms = (child.wait_for_text(screen, SAVE_QUESTION) - sent) * 1000.0
    child.settle()
    child.send(b"n")
    return cpu, escape_ms, child.reap()


def whole_run_ms(argv, directory):
    return Child(argv, "xterm-256color", directory).reap()


def start_figures(paths, directory, run):
    peer_screens = os.path.join(directory, "screens-first-menu")
    first_menu = run.steps[0].after()
    write_screens(peer_screens, [(first_menu, None)])
    samples = {k: [] for k in ("setup", "escape", "whole", "peer", "static", "dynamic", "libstdcxx", "true")}
    for _ in range(START_ROUNDS):
        cpu, escape_ms, whole = setup_round(directory)
        samples["setup"].append(cpu)
        samples["escape"].append(escape_ms)
        samples["whole"].append(whole)
        samples["peer"].append(start_cpu_ms([paths["ncurses_peer"], peer_screens], directory, first_menu))
        for kind in ("static", "dynamic", "libstdcxx"):
            samples[kind].append(start_cpu_ms([paths["first_menu_" + kind]], directory, first_menu))
        samples["true"].append(whole_run_ms(["/bin/true"], directory))
    return {k: statistics.median(v) for k, v in samples.items()}


def paste_cpu_ms(child):
    """CPU of the paste and Enter, from a child waiting at its prompt."""
    before = child.cpu_ms()
    child.paste(PASTE + b"\r")
    child.settle()
    cpu = child.cpu_ms() - before
    child.end()
    return cpu


def paste_figures(paths, directory, run):
    peer_screens = os.path.join(directory, "screens-paste")
    write_screens(peer_screens, [(run.prompt, run.echoed()), (run.pasted, None)])
    samples = {"setup": [], "peer": [], "floor": []}
    for _ in range(PASTE_ROUNDS):
        child = Child([SETUP], run.term, directory, answers=True)
        child.settle()
        for key in OPEN_PROMPT + b"x":
            child.send(bytes([key]))
            child.settle()
        samples["setup"].append(paste_cpu_ms(child))
        child = Child([paths["ncurses_peer"], peer_screens], run.term, directory)
        child.settle()
        child.send(b"x")
        child.settle()
        samples["peer"].append(paste_cpu_ms(child))
        child = Child([paths["raw_read_floor"]], run.term, directory)
        child.settle()
        samples["floor"].append(paste_cpu_ms(child))
    return {k: statistics.median(v) for k, v in samples.items()}


def ratio(value, floor):
    return f"{value / floor:.2f}x" if floor else "-"


def print_table(title, rows):
    print(title)
    print(f"  {'figure':38s} {'setup':>9s} {'ncurses':>9s} {'floor':>9s} {'setup/floor':>12s}")
    for name, setup, peer, floor, note in rows:
        print(f"  {name:38s} {setup:>9s} {peer:>9s} {floor:>9s} {note:>12s}")
    print()


def byte_rows(run, peer, floors):
    rows = []
    for step in run.steps:
        floor = sum(len(f) for f in floors[step.name])
        rows.append((step.name, f"{step.bytes():,}", f"{peer.bytes[step.name]:,}", f"{floor:,}",
                     ratio(step.bytes(), floor)))
    return rows


def main():
    directory = tempfile.mkdtemp(prefix="tuneyard-bench-")
    try:
        runs = [SetupRun(term, directory) for term in TERMINALS]
        paths = build(directory, runs[0].first_menu())
        floors = {run.term: {step.name: step.floors(term_has(run.term, "rep")) for step in run.steps} for run in runs}
        compared = sum(check_with_libvterm(paths["vterm_screen"], run, floors[run.term]) for run in runs)
        print(f"libvterm agrees with the screen model on all {compared} screens of setup's runs and of the floors.\n")
        for run in runs:
            peer = PeerRun(paths["ncurses_peer"], run, directory)
            rows = byte_rows(run, peer, floors[run.term])
            rows.append(("lone Escape to the save question, ms", f"{run.escape_ms:.1f}", f"{peer.escape_ms:.1f}",
                         "", ""))
            rep = "REP" if term_has(run.term, "rep") else "no REP"
            print_table(f"Bytes per step, TERM={run.term} ({rep}); setup's first menu holds {run.steps[0].other} "
                        f"bytes of modes and questions that the floor leaves out", rows)
        start = start_figures(paths, directory, runs[0])
        paste = paste_figures(paths, directory, runs[0])
        rows = [
            ("start to first menu, CPU ms", f"{start['setup']:.2f}", f"{start['peer']:.2f}", f"{start['static']:.2f}",
             ratio(start["setup"], start["static"])),
            ("  the same, linked dynamically", "", "", f"{start['dynamic']:.2f}",
             ratio(start["setup"], start["dynamic"])),
            ("  the same, also linked to libstdc++", "", "", f"{start['libstdcxx']:.2f}",
             ratio(start["setup"], start["libstdcxx"])),
            ("100 KB paste into a prompt, CPU ms", f"{paste['setup']:.2f}", f"{paste['peer']:.2f}",
             f"{paste['floor']:.2f}", ratio(paste["setup"], paste["floor"])),
            ("lone Escape to the save question, ms", f"{start['escape']:.1f}", "", "", ""),
            ("whole run leaving at once, CPU ms", f"{start['whole']:.2f}", "", f"{start['true']:.2f}",
             ratio(start["whole"], start["true"])),
        ]
        print_table(f"CPU, TERM=xterm-256color; medians of {START_ROUNDS} interleaved rounds (start, Escape, whole "
                    f"run; floor: a static C program writing setup's first menu, /bin/true) and of {PASTE_ROUNDS} "
                    f"(paste; floor: raw reads of the same bytes)", rows)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
