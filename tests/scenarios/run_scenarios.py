#!/usr/bin/env python3
"""Runs every scenario of scenarios.json on the three platforms of setup and
compares them key wait by key wait.

- fake:     the core on the fake platform (scenario_on_fake), the screen it
            presented right before each key read;
- terminal: the real setup on a pseudo-terminal of its own, its output fed
            into libvterm (terminal_snapshots), the screen each time it waits
            in poll with no timeout and every key sent has been read;
- dos:      SETUP.COM under HARNESS.COM, all scenarios in one DOSBox start,
            the snapshot the harness takes at each int 16h read.

Each platform gives, for each scenario, the screens at the key waits, the
screen when the program ended, its exit code, and TUNEYARD.CFG afterwards
(absent, a directory, or its bytes). A mismatch names the scenario, the wait
and the rows that differ, on both platforms.

Where the platforms cannot show the same thing, the difference is handled
here by name (each marked KNOWN DIFFERENCE below), never by comparing less of
what both can show:

- the screen at the start: DOS shows what stood there; each run there starts
  after CLS with echo off, the blank light-grey screen with the cursor at the
  top left that a fresh pty and the fake platform start from, so the refusal,
  which writes below it without clearing, is compared whole;
- a lone Escape: a terminal cannot tell it from the start of a key sequence
  until setup's short timeout has passed; a key wait on the terminal is taken
  only when setup sleeps in poll with no timeout, so the next key is never
  sent inside that time;
- Ctrl-Break: a PC key only (see NAMED_KEYS);
- blanks: a terminal shows bytes 0 and 32 alike and no foreground or blink on
  either, so against the terminal a blank is compared by its background;
- the end: a terminal shows the user's screen again once setup ends; the last
  screen setup drew before that is compared, and the screen afterwards must
  be the one from before the start.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # nothing of the run in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from setup_pty import SetupOnPty  # noqa: E402
import dosbox_run  # noqa: E402
from dosbox_run import KNOWN_EXIT_CODES, SNAPSHOT_SIZE  # noqa: E402

CONFIG = "TUNEYARD.CFG"
COLUMNS, ROWS = 80, 25
GUARD_SECONDS = 20.0  # against a hang, measures nothing
NOBODY = 65534

# --- Keys --------------------------------------------------------------------
# Each named key: the keystroke the BIOS gives in DOS (scan code high,
# character low), the one the fake platform serves, and the bytes an
# xterm-like terminal sends for it.
#
# KNOWN DIFFERENCE: Ctrl-Break exists only on the PC keyboard. In DOS the
# BIOS gives 0000h and raises int 1Bh/23h, which SETUP.COM turns into the
# character 3; the fake platform is given that character directly; a terminal
# has no such key and sends Ctrl-C, which setup reads as the same character.
NAMED_KEYS = {
    "Enter": (0x1C0D, 0x1C0D, b"\r"),
    "Esc": (0x011B, 0x011B, b"\x1b"),
    "Backspace": (0x0E08, 0x0E08, b"\x7f"),
    "F7": (0x4100, 0x4100, b"\x1b[18~"),
    "F8": (0x4200, 0x4200, b"\x1b[19~"),
    "F9": (0x4300, 0x4300, b"\x1b[20~"),
    "Alt-N": (0x3100, 0x3100, b"\x1bn"),
    "Alt-2": (0x7900, 0x7900, b"\x1b2"),
    "Alt-F7": (0x6E00, 0x6E00, b"\x1b[18;3~"),
    "Ctrl-Break": (0x0000, 0x0003, b"\x03"),
}
LETTER_SCAN_CODES = dict(zip("QWERTYUIOP", range(0x10, 0x1A)))
LETTER_SCAN_CODES.update(zip("ASDFGHJKL", range(0x1E, 0x27)))
LETTER_SCAN_CODES.update(zip("ZXCVBNM", range(0x2C, 0x33)))
for _letter, _scan in LETTER_SCAN_CODES.items():
    _code = ord(_letter) - 64
    NAMED_KEYS[f"Ctrl-{_letter}"] = ((_scan << 8) | _code, (_scan << 8) | _code, bytes([_code]))


class Key:
    def __init__(self, dos, fake, terminal):
        self.dos, self.fake, self.terminal = dos, fake, terminal

    def lone_escape(self):
        return self.terminal == b"\x1b"


def glyph_byte(character):
    """The code page 437 byte of a typed character."""
    code = ord(character)
    if code < 0x80:
        return code
    return character.encode("cp437")[0]


def parse_keys(items):
    """Items are typed text, one key per character, or "<Name>" for a key of
    NAMED_KEYS."""
    keys = []
    for item in items:
        if item.startswith("<") and item.endswith(">") and item[1:-1] in NAMED_KEYS:
            keys.append(Key(*NAMED_KEYS[item[1:-1]]))
            continue
        for character in item:
            byte = glyph_byte(character)
            keys.append(Key(byte, byte, character.encode("utf-8")))
    return keys


# --- Scenarios ---------------------------------------------------------------

class Scenario:
    def __init__(self, index, data, default_record):
        self.index = index
        self.name = data["name"]
        self.keys = parse_keys(data.get("keys", []))
        self.start = "absent"
        self.start_bytes = b""
        start = data.get("file")
        if start == "directory":
            self.start = "directory"
        elif isinstance(start, dict):
            record = bytearray(bytes.fromhex(start["hex"]) if "hex" in start else default_record)
            for offset, value in start.get("patch", {}).items():
                patch = bytes.fromhex(value)
                record[int(offset):int(offset) + len(patch)] = patch
            record += bytes.fromhex(start.get("append", ""))
            self.start = "read-only" if start.get("read_only") else "file"
            self.start_bytes = bytes(record)
        elif start is not None:
            raise ValueError(f"{self.name}: file is absent, \"directory\" or an object")

    @property
    def folder_name(self):
        return f"S{self.index:02d}"


class Record:
    """What one platform showed and left for one scenario."""

    def __init__(self, waits, end, exit_code, file_state):
        self.waits = waits          # snapshots, 4002 bytes each
        self.end = end              # the screen when the program ended
        self.exit_code = exit_code
        self.file_state = file_state  # None, "directory", or bytes


def file_state(path):
    if os.path.isdir(path):
        return "directory"
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def prepare_folder(folder, scenario):
    os.makedirs(folder)
    target = os.path.join(folder, CONFIG)
    if scenario.start == "directory":
        os.mkdir(target)
    elif scenario.start in ("file", "read-only"):
        with open(target, "wb") as f:
            f.write(scenario.start_bytes)
        if scenario.start == "read-only":
            os.chmod(target, 0o444)


def split_snapshots(data):
    return [data[i:i + SNAPSHOT_SIZE] for i in range(0, len(data) - SNAPSHOT_SIZE + 1, SNAPSHOT_SIZE)]


# --- Fake platform -----------------------------------------------------------

def run_fake(fake, scenarios, work):
    folders = []
    for s in scenarios:
        folder = os.path.join(work, "fake", s.folder_name)
        os.makedirs(folder)
        with open(os.path.join(folder, "START"), "w") as f:
            f.write(s.start + "\n")
        if s.start_bytes or s.start in ("file", "read-only"):
            with open(os.path.join(folder, CONFIG), "wb") as f:
                f.write(s.start_bytes)
        with open(os.path.join(folder, "KEYS.BIN"), "wb") as f:
            f.write(struct.pack(f"<{len(s.keys)}H", *(k.fake for k in s.keys)))
        folders.append(folder)
    subprocess.run([fake, *folders], check=True, timeout=GUARD_SECONDS)
    records = {}
    for s, folder in zip(scenarios, folders):
        with open(os.path.join(folder, "SCREENS.BIN"), "rb") as f:
            snapshots = split_snapshots(f.read())
        with open(os.path.join(folder, "RESULT.TXT")) as f:
            result = dict(line.split(" ", 1) for line in f.read().splitlines())
        state = result["file"]
        state = None if state == "absent" else "directory" if state == "directory" else bytes.fromhex(state)
        records[s.name] = Record(snapshots[:-1], snapshots[-1], int(result["exit"]), state)
    return records


# --- DOSBox ------------------------------------------------------------------

def run_bat(scenarios):
    """The batch file that runs every scenario in its folder of C:. (An
    autoexec as long as this is not run whole by DOSBox, so the runs go in
    here.)"""
    lines = ["@ECHO OFF"]
    for s in scenarios:
        tag = s.folder_name
        # KNOWN DIFFERENCE: the screen DOS shows when setup starts is whatever
        # stood there. CLS with echo off gives it the blank light-grey screen
        # with the cursor at the top left that a fresh terminal and the fake
        # platform start from, so a run that never clears (the refusal) is
        # compared whole.
        lines += [f"CD \\{tag}", "CLS", "HARNESS.COM SETUP.COM"]
        lines += [f"IF ERRORLEVEL {code} GOTO {tag}E{code}" for code in KNOWN_EXIT_CODES]
        lines += [f"ECHO 0>EXIT.TXT", f"GOTO {tag}END"]
        for code in KNOWN_EXIT_CODES:
            lines += [f":{tag}E{code}", f"ECHO {code}>EXIT.TXT", f"GOTO {tag}END"]
        lines.append(f":{tag}END")
    lines.append("EXIT")
    return "\r\n".join(lines) + "\r\n"


def dosbox_conf(root):
    return dosbox_run.conf(root, "RUN.BAT")


def start_dos(setup_com, harness_com, scenarios, work):
    """Starts one DOSBox for all scenarios; collect_dos reads what it left."""
    root = os.path.join(work, "dos")
    os.makedirs(root)
    for s in scenarios:
        folder = os.path.join(root, s.folder_name)
        prepare_folder(folder, s)
        shutil.copy(setup_com, os.path.join(folder, "SETUP.COM"))
        shutil.copy(harness_com, os.path.join(folder, "HARNESS.COM"))
        with open(os.path.join(folder, "KEYS.BIN"), "wb") as f:
            f.write(struct.pack(f"<{len(s.keys)}H", *(k.dos for k in s.keys)))
    conf = os.path.join(work, "DOSBOX.CNF")
    with open(conf, "w") as f:
        f.write(dosbox_conf(root))
    with open(os.path.join(root, "RUN.BAT"), "w", newline="") as f:
        f.write(run_bat(scenarios))
    argv = ["dosbox", "-conf", conf]
    if os.geteuid() == 0:
        # DOSBox shows a file its user may not write as read-only; root may
        # write any, so the run drops to a plain user that owns the rest.
        for directory, names, files in os.walk(work):
            for name in [directory] + [os.path.join(directory, n) for n in names + files]:
                os.chown(name, NOBODY, NOBODY)
        argv = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + argv
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
    return subprocess.Popen(argv, cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def collect_dos(process, scenarios, work):
    try:
        process.wait(timeout=90)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise AssertionError("DOSBox never reached the end of its autoexec") from None
    records, problems = {}, []
    for s in scenarios:
        folder = os.path.join(work, "dos", s.folder_name)
        try:
            with open(os.path.join(folder, "SCREENS.BIN"), "rb") as f:
                snapshots = split_snapshots(f.read())
            with open(os.path.join(folder, "REPORT.TXT")) as f:
                report = dict(line.split(" ", 1) for line in f.read().splitlines() if line)
            with open(os.path.join(folder, "EXIT.TXT")) as f:
                errorlevel = int(f.read().strip())
        except OSError as error:
            problems.append(f"{s.name}: dos: the harness left no record ({error})")
            continue
        if report.get("keys-ran-out") != "no" or int(report.get("exit", -1)) != errorlevel:
            problems.append(f"{s.name}: dos: harness report {report}, errorlevel {errorlevel}")
        if os.path.exists(os.path.join(folder, "TUNEYARD.$$$")):
            problems.append(f"{s.name}: dos: replacement file left behind")
        records[s.name] = Record(snapshots[:-1], snapshots[-1], errorlevel, file_state(os.path.join(folder, CONFIG)))
    return records, problems


# --- Terminal ----------------------------------------------------------------

def drain(pty):
    """Reads all the output written so far (a select on the master also
    pushes what the pty still buffers)."""
    while pty.read_some(0):
        pass


def run_terminal_scenario(setup, terminal_snapshots, scenario, work):
    folder = os.path.join(work, "terminal", scenario.folder_name)
    prepare_folder(folder, scenario)
    # libvterm keeps one saved cursor for DECSC and the alternate screen, as
    # in vim's terminal, which says so as vim does.
    pty = SetupOnPty(setup, folder, env=dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8", VIM_TERMINAL="1"))
    chunks = []
    try:
        for key in scenario.keys + [None]:
            deadline = time.monotonic() + GUARD_SECONDS
            while not pty.waits_for_a_key():
                if pty.process.poll() is not None:
                    break
                if time.monotonic() > deadline:
                    raise AssertionError(f"{scenario.name}: terminal: setup neither waits for a key nor ends")
                pty.read_some(0.002)
            if pty.process.poll() is not None:
                break
            drain(pty)
            if key is None:
                raise AssertionError(f"{scenario.name}: terminal: setup waits for a key after the last one")
            chunks.append(pty.output)
            pty.send(key.terminal)
        exit_code = pty.end()
        drain(pty)
    finally:
        pty.close()
    # The screen when setup ended: the last model it drew, just before it
    # gives the terminal back (leaves the alternate screen); then the
    # terminal as it is afterwards.
    output = pty.output
    leave = output.rfind(b"\x1b[?1049l")
    full_screen = b"\x1b[?1049h" in output and leave >= 0
    cuts = [len(c) for c in chunks] + [leave if full_screen else len(output), len(output)]
    frames, done = [], 0
    for cut in [0] + cuts:
        frames.append(output[done:cut])
        done = cut
    data = b"".join(struct.pack("<I", len(frame)) + frame for frame in frames)
    shown = subprocess.run([terminal_snapshots], input=data, capture_output=True, timeout=GUARD_SECONDS)
    if shown.returncode != 0:
        raise AssertionError(f"{scenario.name}: terminal: {shown.stderr.decode().strip()}")
    snapshots = split_snapshots(shown.stdout)
    before, waits, end, after = snapshots[0], snapshots[1:-2], snapshots[-2], snapshots[-1]
    problems = []
    # KNOWN DIFFERENCE: once setup ends, a terminal shows the user's screen
    # again, where DOS keeps setup's last screen. The terminal's last model is
    # compared with the others; what it shows afterwards must be what it showed
    # before setup started.
    if full_screen and after != before:
        problems.append(f"{scenario.name}: terminal: the screen after the end is not the one before the start\n"
                        + "\n".join(show_rows(after, range(ROWS), "after ")))
    return Record(waits, end, exit_code, file_state(os.path.join(folder, CONFIG))), problems


def run_terminal(setup, terminal_snapshots, scenarios, work):
    records, problems = {}, []
    for s in scenarios:
        records[s.name], found = run_terminal_scenario(setup, terminal_snapshots, s, work)
        problems += found
    return records, problems


# --- Comparison --------------------------------------------------------------

def cell(snapshot, row, column):
    at = (row * COLUMNS + column) * 2
    return snapshot[at], snapshot[at + 1]


def comparable_cell(snapshot, row, column, with_terminal):
    """KNOWN DIFFERENCE: a terminal shows bytes 0 and 32 as the same blank, and
    a blank shows no foreground and no blink: against the terminal a blank
    cell is compared by its background alone."""
    character, attribute = cell(snapshot, row, column)
    if with_terminal and character in (0, 32):
        return 32, attribute & 0x70
    return character, attribute


# The glyphs the PC shows for the control codes 0 to 31, and for 127.
CONTROL_GLYPHS = " \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c" \
                 "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"


def glyph(byte):
    if byte < 32:
        return CONTROL_GLYPHS[byte]
    return "\u2302" if byte == 127 else bytes([byte]).decode("cp437")


def row_text(snapshot, row):
    return "".join(glyph(snapshot[(row * COLUMNS + c) * 2]) for c in range(COLUMNS)).rstrip()


def row_attributes(snapshot, row):
    return " ".join(f"{snapshot[(row * COLUMNS + c) * 2 + 1]:02x}" for c in range(COLUMNS))


def show_rows(snapshot, rows, label):
    lines = []
    for row in rows:
        lines.append(f"  {label}{row + 1:2}|{row_text(snapshot, row)}")
        lines.append(f"  {label}  |{row_attributes(snapshot, row)}")
    return lines


def screen_difference(a, b, with_terminal, names):
    rows = [r for r in range(ROWS)
            if any(comparable_cell(a, r, c, with_terminal) != comparable_cell(b, r, c, with_terminal)
                   for c in range(COLUMNS))]
    lines = []
    if a[4000:4002] != b[4000:4002]:
        lines.append(f"  cursor: {names[0]} {tuple(a[4000:4002])}, {names[1]} {tuple(b[4000:4002])}")
    for row in rows:
        lines += show_rows(a, [row], f"{names[0]:8} ") + show_rows(b, [row], f"{names[1]:8} ")
    return lines


def compare(scenario, records, names):
    a, b = records[names[0]][scenario.name], records[names[1]][scenario.name]
    with_terminal = "terminal" in names
    problems = []
    title = f"{scenario.name}: {names[0]} against {names[1]}"
    if len(a.waits) != len(b.waits):
        problems.append(f"{title}: {len(a.waits)} key waits against {len(b.waits)}")
    for number, (x, y) in enumerate(zip(a.waits + [a.end], b.waits + [b.end])):
        lines = screen_difference(x, y, with_terminal, names)
        if lines:
            where = f"key wait {number + 1}" if number < min(len(a.waits), len(b.waits)) else "the end"
            problems.append(f"{title}, {where}:\n" + "\n".join(lines))
    if a.exit_code != b.exit_code:
        problems.append(f"{title}: exit code {a.exit_code} against {b.exit_code}")
    if a.file_state != b.file_state:
        def describe(state):
            return "absent" if state is None else state if isinstance(state, str) else f"{len(state)} bytes {state.hex()}"
        problems.append(f"{title}: {CONFIG}\n  {names[0]:8} {describe(a.file_state)}\n  {names[1]:8} {describe(b.file_state)}")
    return problems


def check_expectations(scenario, data, record):
    """What the scenario file states about the outcome, checked on the fake
    platform (the others are compared with it)."""
    problems = []
    expected = data.get("expect", {})
    if "exit" in expected and record.exit_code != expected["exit"]:
        problems.append(f"{scenario.name}: exit code {record.exit_code}, the scenario expects {expected['exit']}")
    if expected.get("file") == "untouched":
        wanted = {"absent": None, "directory": "directory"}.get(scenario.start, scenario.start_bytes)
        if record.file_state != wanted:
            problems.append(f"{scenario.name}: {CONFIG} changed, the scenario expects it untouched")
    elif "file_size" in expected and (not isinstance(record.file_state, bytes)
                                      or len(record.file_state) != expected["file_size"]):
        problems.append(f"{scenario.name}: {CONFIG} is not {expected['file_size']} bytes")
    for text in expected.get("shown", []):
        shown = sum(1 for wait in record.waits if any(row_text(wait, row) == text for row in range(ROWS)))
        if shown != expected["shown"][text]:
            problems.append(f"{scenario.name}: {shown} key waits show the row {text!r}, "
                            f"the scenario expects {expected['shown'][text]}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("scenarios", "fake", "setup", "terminal-snapshots", "setup-com", "harness-com"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--only", help="the scenarios whose names contain this")
    parser.add_argument("--keep", action="store_true", help="keep the folders of the runs")
    args = parser.parse_args()

    default_record = subprocess.run([args.fake, "--default-record"], check=True, capture_output=True).stdout
    with open(args.scenarios) as f:
        data = json.load(f)["scenarios"]
    if args.only:
        data = [d for d in data if args.only in d["name"]]
    scenarios = [Scenario(i + 1, d, default_record) for i, d in enumerate(data)]
    if len({s.name for s in scenarios}) != len(scenarios):
        raise SystemExit("two scenarios of one name")

    work = tempfile.mkdtemp(prefix="tuneyard-scenarios-")
    os.chmod(work, 0o755)
    started = time.monotonic()
    problems = []
    try:
        dosbox = start_dos(args.setup_com, args.harness_com, scenarios, work)  # runs beside the others
        records = {"fake": run_fake(args.fake, scenarios, work)}
        records["terminal"], found = run_terminal(args.setup, args.terminal_snapshots, scenarios, work)
        problems += found
        records["dos"], found = collect_dos(dosbox, scenarios, work)
        problems += found
        for s, d in zip(scenarios, data):
            problems += check_expectations(s, d, records["fake"][s.name])
            for names in (("fake", "terminal"), ("fake", "dos")):
                if all(s.name in records[n] for n in names):
                    problems += compare(s, records, names)
            print(f"{s.name}: {len(records['fake'][s.name].waits)} key waits, exit {records['fake'][s.name].exit_code}")
    finally:
        if args.keep:
            print(f"runs kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{len(scenarios)} scenarios on three platforms in {time.monotonic() - started:.1f} s")
    if problems:
        print("\n\n".join(problems))
        sys.exit(1)


if __name__ == "__main__":
    main()
