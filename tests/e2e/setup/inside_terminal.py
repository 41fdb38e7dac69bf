#!/usr/bin/env python3
"""What the terminal matrix runs inside the terminal under test, apart from
setup itself:

  state FILE              asks the terminal for the alternate screen's mode
                          (DECRQM ?1049) and the cursor colour (OSC 12 ; ?)
                          and writes the answers to FILE as JSON
  size FILE               writes the terminal's "columns rows" to FILE
  mark [CELLS]            clears the screen, hides the cursor and gives each
                          cell "row,column" (default none) a red background
  render SNAPSHOT PHASE   draws the part of an 80x25 snapshot (character and
                          attribute pairs, cursor row and column) that a
                          terminal of this size shows, in the locale's
                          character set, the cursor hidden; with PHASE off
                          the blinking cells are blanks (still blinking), as
                          a terminal that blinks shows them half the time

Each command ends once the terminal has answered a primary device attributes
request (DA1) sent after everything else: answers come in order, so by then
the terminal has taken all that was written before it.
"""
import json
import locale
import os
import re
import select
import sys
import termios
import time
import tty
import unicodedata

COLUMNS, ROWS = 80, 25
ANSWER_SECONDS = 5.0  # for a terminal on a loaded machine; one that never answers DA1 is taken as silent
DA1_ANSWER = re.compile(rb"\x1b\[\?[0-9;]*c")
DECRQM_ANSWER = re.compile(rb"\x1b\[\?1049;([0-9]+)\$y")
CURSOR_COLOUR_ANSWER = re.compile(rb"\x1b\]12;([^\x07\x1b]*)(?:\x07|\x1b\\)")
BLINK = 0x80

# The PC's glyphs for the control codes 0 to 31; 127 is a house.
CONTROL_GLYPHS = " \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c" \
                 "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"

# DEC special graphics: the box-drawing shape (the arms it has) and the other
# glyphs of that set that Latin-1 lacks.
DEC_LINES = {
    frozenset("LR"): "q", frozenset("UD"): "x", frozenset("DR"): "l", frozenset("DL"): "k",
    frozenset("UR"): "m", frozenset("UL"): "j", frozenset("UDR"): "t", frozenset("UDL"): "u",
    frozenset("DLR"): "w", frozenset("ULR"): "v", frozenset("UDLR"): "n",
}
DEC_OTHERS = {"\u2592": "a", "\u2591": "a", "\u2593": "a", "\u25c6": "`", "\u2264": "y", "\u2265": "z",
              "\u03c0": "{", "\u2260": "|"}
ARMS = {"UP": "U", "DOWN": "D", "LEFT": "L", "RIGHT": "R", "HORIZONTAL": "LR", "VERTICAL": "UD"}
ASCII_LOOK_ALIKES = {"\u25ba": ">", "\u25c4": "<", "\u2192": ">", "\u2190": "<", "\u2191": "^", "\u2193": "v",
                     "\u25b2": "^", "\u25bc": "v", "\u2022": "*", "\u25a0": "#", "\u2588": "#", "\u2302": "^"}


def glyph(byte):
    if byte < 32:
        return CONTROL_GLYPHS[byte]
    return "\u2302" if byte == 127 else bytes([byte]).decode("cp437")


def box_arms(character):
    """The arms of a box-drawing character ("LR" for a horizontal line), or
    None for any other character."""
    name = unicodedata.name(character, "")
    if not name.startswith("BOX DRAWINGS "):
        return None
    arms = "".join(ARMS.get(word, "") for word in name.split()[2:])
    return frozenset(arms) if frozenset(arms) in DEC_LINES else None


def encoded(character, encoding):
    """The bytes that show character on a terminal of the locale's encoding:
    UTF-8 as it is; an 8-bit set where it has the character, else DEC special
    graphics, else an ASCII look-alike."""
    if encoding == "utf-8":
        return character.encode("utf-8")
    try:
        return character.encode(encoding)
    except UnicodeEncodeError:
        pass
    arms = box_arms(character)
    line = DEC_LINES[arms] if arms else DEC_OTHERS.get(character)
    if line:
        return b"\x1b(0" + line.encode() + b"\x1b(B"
    return ASCII_LOOK_ALIKES.get(character, "?").encode()


def ansi(colour):
    """ANSI numbers colours red, green, blue from bit 0; the PC blue first."""
    return (colour & 0x0A) | ((colour & 1) << 2) | ((colour & 4) >> 2)


def pen(attribute):
    foreground = ansi(attribute & 0x0F)
    foreground = 30 + foreground if foreground < 8 else 90 + foreground - 8
    blink = ";5" if attribute & BLINK else ""
    return f"\x1b[0;{foreground};{40 + ansi((attribute >> 4) & 7)}{blink}m".encode()


def view_offset(cursor, shown, size):
    """The first model row (or column) shown: 0, or as little past it as
    keeps the cursor in view."""
    return max(0, min(cursor - shown + 1, size - shown))


def shown_part(columns, rows, cursor_row, cursor_column):
    """(first row, rows, first column, columns) of the model a terminal of
    this size shows."""
    shown_rows, shown_columns = min(rows, ROWS), min(columns, COLUMNS)
    return (view_offset(cursor_row, shown_rows, ROWS), shown_rows,
            view_offset(cursor_column, shown_columns, COLUMNS), shown_columns)


def render(snapshot, phase, columns, rows, encoding):
    cursor_row, cursor_column = snapshot[4000], snapshot[4001]
    top, shown_rows, left, shown_columns = shown_part(columns, rows, cursor_row, cursor_column)
    out = bytearray(b"\x1b[?25l\x1b[0m\x1b[H\x1b[2J")
    for row in range(shown_rows):
        out += f"\x1b[{row + 1};1H".encode()
        for column in range(shown_columns):
            at = ((top + row) * COLUMNS + left + column) * 2
            character, attribute = snapshot[at], snapshot[at + 1]
            if attribute & BLINK and phase == "off":
                character = 32
            out += pen(attribute) + encoded(glyph(character), encoding)
    out += b"\x1b[0m"
    return bytes(out)


def mark(cells):
    out = bytearray(b"\x1b[?25l\x1b[0m\x1b[H\x1b[2J")
    for row, column in cells:
        out += f"\x1b[{row + 1};{column + 1}H\x1b[41m \x1b[0m".encode()
    return bytes(out)


def write_all(data):
    while data:
        data = data[os.write(1, data):]


def ask(queries):
    """Writes queries and then DA1 in raw mode; everything the terminal
    answered before its DA1 answer (all of it when that never comes)."""
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        write_all(queries + b"\x1b[c")
        answers = b""
        deadline = time.monotonic() + ANSWER_SECONDS
        while not DA1_ANSWER.search(answers):
            ready, _, _ = select.select([0], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                break
            answers += os.read(0, 1024)
        return DA1_ANSWER.split(answers)[0]
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)


def terminal_state():
    answers = ask(b"\x1b[?1049$p\x1b]12;?\x1b\\")
    mode = DECRQM_ANSWER.search(answers)
    colour = CURSOR_COLOUR_ANSWER.search(answers)
    return {"alternate screen (DECRQM ?1049)": mode.group(1).decode() if mode else "no answer",
            "cursor colour (OSC 12)": colour.group(1).decode("latin-1") if colour else "no answer"}


def write_file(path, text):
    with open(path + ".new", "w") as f:
        f.write(text)
    os.rename(path + ".new", path)


def main():
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "state":
        write_file(arguments[0], json.dumps(terminal_state()))
        return
    columns, rows = os.get_terminal_size(0)
    if command == "size":
        write_file(arguments[0], f"{columns} {rows}\n")
        return
    if command == "mark":
        cells = [tuple(int(n) for n in cell.split(",")) for cell in arguments]
        write_all(mark(cells))
    elif command == "render":
        with open(arguments[0], "rb") as f:
            snapshot = f.read()
        locale.setlocale(locale.LC_CTYPE, "")
        encoding = "utf-8" if locale.nl_langinfo(locale.CODESET) == "UTF-8" else locale.nl_langinfo(locale.CODESET)
        write_all(render(snapshot, arguments[1], columns, rows, encoding))
    ask(b"")


if __name__ == "__main__":
    main()
