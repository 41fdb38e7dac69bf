#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/.

Each seed is a meaningful case of its target's input format (see the comment
at the top of each *_fuzz.cpp); the fuzzer starts from these and mutates.
Run it again after a change of an input format.
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# Key decoder. Byte mode: 0, a timeout pattern, then terminal bytes.
BYTE_SEEDS = {
    "typing": b"hello, World 123\r\x7f\x08\t",
    "cursor-and-function-keys": b"\x1b[A\x1b[1;5D\x1bOP\x1b[15~\x1b[17;2~\x1b[[A\x1b[Z\x1bOM",
    "alt-keys": b"\x1bn\x1b2\x1b\x1b[18~\x1b\x1b\x01\x1b\x1bN\x1b\x03",
    "utf8": "é ü £ ═ π ☺ € 😀".encode() + b"\xc3\xff\x80\xed\xa0\x80",
    "control-strings": b"\x1b]0;title\x07a\x1b]11;rgb:0000/0000/0000\x1b\\b\x1bPq#0\x1b\\\x9d2;x\x9cc",
    "mouse": b"\x1b[M !!\x1b[<0;12;5M\x1b[<0;12;5m\x1b[32;4;4Mz",
    "reports": b"\x1b[12;40R\x1b[?1;2c\x1b[200~pasted\x1b[201~\x1b[I\x1b[O",
    "broken-sequences": b"\x1b[1\x03\x1b[1\x1b[A\x1b[1;2;3;4;5A\x1b[99999999~\x1b[1 q",
}
for i, (name, data) in enumerate(sorted(BYTE_SEEDS.items())):
    write("key_decoder", "bytes-" + name, bytes([0, 0x21 * i & 0xFF]) + data)
# The same in a Latin-1 locale: 2, a timeout pattern, then terminal bytes.
write("key_decoder", "bytes-latin1", bytes([2, 0x42]) + b"AC\xe9 \xe9\xa3x\xe9\x9bA\xc3\xa9\xf1\xa4\xe0\x80\x80\x9d1;\xe9\x07")
# Token mode: 1 (3 in a Latin-1 locale), then (choice, token number) pairs;
# choices below 10 make control strings and mouse reports from the bytes
# after them.
rng = random.Random(1)
for i in range(6):
    data = [1]
    for _ in range(12 + 4 * i):
        choice = rng.randrange(256)
        data.append(choice)
        if choice >> 1 < 5:
            data += [rng.randrange(256) for _ in range(8)]
        else:
            data += list(struct.pack("<H", rng.randrange(65536)))
    write("key_decoder", "tokens-%d" % i, data)
    write("key_decoder", "tokens-latin1-%d" % i, [3] + data[1:])

# Screen writer: flags (bit 0 first screen full, bit 1 first wanted screen
# full, bit 2 first step a repaint, bit 3 wider terminal, bit 4 no
# back-colour erase, bit 5 24 rows), first cursor, fill, then steps: an
# operation (bits 0-1 runs less one, bit 2 repaint, bit 3 mode flips, bit 4
# foreign rendition from the byte after the runs), the cursor, and runs of
# 7 bytes; a repaint reads two bytes more.
def run(row, column, length, character, attribute, steps=0):
    return [row, column, length - 1, 0, character, attribute, steps]


def step(runs, row, column, operation=0, foreign=None):
    return [operation | (len(runs) - 1), row, column] + sum(runs, []) + ([foreign] if operation & 16 else [])


menu_like = [run(0, 28, 20, ord("T"), 0x0E, 0x01), run(4, 0, 80, 205, 0x0F), run(7, 0, 1, ord("1"), 0x83),
             run(21, 0, 16, ord("Y"), 0x09, 0x03)]
typing = sum((step([run(21, 16 + i, 1, ord("2") + i, 0x09)], 21, 17 + i) for i in range(4)), [])
closing = step([run(23, 0, 40, ord(" "), 0x07), run(21, 16, 4, ord(" "), 0x09)], 21, 16)
prompt = step([run(21, 16, 1, ord("2"), 0x09), run(23, 0, 26, ord("E"), 0x0A, 0x01)], 23, 26)
# Bits 6 and 7: an 8-bit Latin-1 terminal, with and without DEC graphics.
for flags in (0x00, 0x01, 0x02, 0x03, 0x07, 0x0B, 0x13, 0x23, 0x33, 0x3B, 0x04, 0x12, 0x43, 0x53, 0x40, 0xC3):
    write("screen_writer", "flags-%02x-menu" % flags,
          [flags, 21, 16, ord(" "), 0x07] + step(menu_like, 21, 16) + prompt + typing + closing
          + step([run(7, 17, 12, ord("D"), 0x05, 0x11)], 21, 16, 16, 0xC5))
every_byte = [run(0, 0, 256, 0, 0x00, 0x11), run(10, 0, 256, 0, 0x07, 0x17)]
write("screen_writer", "every-byte-full", [0x03, 0, 0, 0, 0] + step(every_byte, 24, 79) + step(every_byte, 3, 5, 4))
write("screen_writer", "every-byte-full-latin1",
      [0x43, 0, 0, 0, 0] + step(every_byte, 24, 79) + step(every_byte, 3, 5, 4))
write("screen_writer", "every-byte-inline", [0x00, 3, 5, 0, 0] + step(every_byte, 9, 0)
      + step([run(2, 0, 80, ord(" "), 0x1E)], 12, 3, 4))
write("screen_writer", "blanks-on-colours", [0x13, 2, 79, 0xFF, 0x1E]
      + step([run(3, 0, 200, ord(" "), 0x40, 0x10), run(24, 60, 20, 0, 0x70)], 12, 0)
      + step([run(3, 0, 200, ord(" "), 0x40, 0x10)], 24, 0, 16, 0x55))
write("screen_writer", "last-column", [0x33, 24, 79, ord("#"), 0x1E]
      + step([run(0, 79, 1, ord("E"), 0x9C), run(24, 78, 2, 1, 0x8F, 1)], 24, 79)
      + step([run(23, 79, 1, ord("F"), 0x1C)], 23, 79))
write("screen_writer", "inline-to-full", [0x00, 0, 0, ord(" "), 0x07]
      + step([run(1, 0, 35, ord("I"), 0x07, 0x01)], 2, 0) + step(menu_like, 21, 16, 8))

# The character set byte's bit 2: the terminal has REP (in UTF-8, and in an
# 8-bit Latin-1 locale with DEC graphics); cycle keys change a value and
# leave the cursor where it was, which the writer saves and restores.
cycle_keys = (step([run(7, 18, 12, ord("D"), 0x05, 0x11)], 21, 16)
              + step([run(15, 29, 3, ord("P"), 0x05, 0x01)], 21, 16)
              + step([run(18, 37, 3, ord("Y"), 0x05, 0x01), run(4, 0, 80, 205, 0x0F)], 21, 16))
for charset in (0x00, 0x04, 0x05):
    write("screen_writer", "cycle-keys-charset-%02x" % charset,
          [0x03, charset, 21, 16, ord(" "), 0x07] + step(menu_like, 21, 16) + cycle_keys)
write("screen_writer", "rep-runs-narrow", [0x63, 0x04, 9, 39, ord(" "), 0x07]
      + step([run(0, 0, 40, ord("#"), 0x1E), run(1, 0, 39, ord("="), 0x1E), run(2, 0, 38, 205, 0x0F)], 9, 39)
      + step([run(3, 1, 38, ord("a"), 0x07), run(4, 0, 78, 196, 0x07)], 9, 39))


# Terminfo reader. Built mode (0): format, name size, booleans, numbers,
# strings, the rep choice (0 absent, 1 cancelled, 2 xterm's, 3 other, 4
# beyond the table, 5 unterminated), the other string's length and bytes,
# the table's strings, and so on (terminfo_fuzz.cpp); raw mode (1): an entry
# as tic writes one.
for choice in range(6):
    for wide in (0, 1):
        write("terminfo", "built-choice-%d-format-%d" % (choice, wide),
              [0, wide, 20, 38, 15, 245, choice, 5] + list(b"%p1%c") + [3, 2, 7, 3, 1, 4]
              + [1] * 38 + list(range(30)) + [rng.randrange(256) for _ in range(300)] + [8, 0, 0, 0])


def compiled_entry(names, rep, strings=200, magic=0o432):
    table = b"\x1b[H\0" + (rep + b"\0" if rep is not None else b"")
    offsets = [0xFFFF] * strings
    offsets[10] = 0
    if rep is not None:
        offsets[121] = 4
    data = struct.pack("<6H", magic, len(names) + 1, 3, 2, strings, len(table)) + names + b"\0" + b"\1\0\1"
    if len(data) % 2:
        data += b"\0"
    data += struct.pack("<2H" if magic == 0o432 else "<2I", 80, 24)
    return data + struct.pack("<%dH" % strings, *offsets) + table


write("terminfo", "raw-xterm-like", b"\1" + compiled_entry(b"xterm-like|a test", b"%p1%c\x1b[%p2%{1}%-%db"))
write("terminfo", "raw-wide-numbers", b"\1" + compiled_entry(b"wide|a test", b"%p1%c\x1b[%p2%{1}%-%db", magic=0o1036))
write("terminfo", "raw-no-rep", b"\1" + compiled_entry(b"norep", None))
write("terminfo", "raw-extended", b"\1" + compiled_entry(b"ext", b"\x1b[%p2%db", strings=130) + b"\0\x1e\2" * 20)

# Setup program: flags (bits 0-1: 0 no file, 1 a file, 2 read-only, 3 a
# directory; bit 2 format marks set right; bit 3 room for a save in the next
# byte), the file's length (a word) and bytes, then keys: a byte is a key with
# that character, 0 and a byte a key without one.
def record(player=0, board=0, surround=0, reserved=None):
    data = bytearray(156)
    def text(offset, value):
        data[offset] = len(value)
        data[offset + 1:offset + 1 + len(value)] = value
    text(0, b"C:\\WOWII")
    text(27, b"C:\\WOWII")
    text(53, b"C:\\DMP")
    text(125, b"C:\\PMP")
    struct.pack_into("<HHBBBH", data, 79, 22000, 15909, board, 5, 1, 22000)
    data[26] = player
    data[88:125] = reserved if reserved else bytes(range(0x41, 0x41 + 37))
    struct.pack_into("<HH", data, 151, 2, 1)
    data[155] = surround
    return bytes(data)


def setup_seed(name, flags, content, keys, room=None):
    data = [flags] + ([room] if room is not None else []) + list(struct.pack("<H", len(content))) + list(content)
    write("setup_program", name, data + list(keys))


EDITS = (b"1" b"9" b"c" b"2c:\\mods\\\r" b"3\\\r" b"4" + b"x" * 30 + b"\r" b"5a b\r"
         b"6$10\r" b"7  22000 more\r" b"8-1\r" b"a300\r" b"b22k\r")
setup_seed("first-run-edit-and-save", 0, b"", EDITS + b"\x1by")
setup_seed("first-run-leave", 0, b"", b"\x1b\x1b\x1bxn")
setup_seed("file-edit-and-save", 5, record(), EDITS + b"\x1bY")
setup_seed("file-save-unchanged", 5, record() + b"tail of a longer file", b"\x1bY")
setup_seed("odd-values-cycled", 5, record(player=7, board=9, surround=2), b"1111999cc\x1bY")
setup_seed("extended-keys", 5, record(), b"\x00\x41" b"12\r" b"\x00\x63" b"\x00\x31" b"\x00\x32d:\\\r"
           b"\x00\x3b" b"\x03" b"\x1b\x00\x59")
setup_seed("line-editor-keys", 5, record(), b"2c:\\dmp\r" b"2d\x06\r" b"3abc\x08\x13\x01xyz\x1b\r" b"6\r\r 7\r"
           b"\x1bY")
setup_seed("too-short", 5, record()[:155], b"\x1bY")
setup_seed("wrong-marks", 1, record()[:151] + b"\x02\x00\x00\x00\x00", b"\x1bY")
setup_seed("read-only", 6, record(), b"\x1bY")
setup_seed("directory", 7, b"", b"1\x1bY")
setup_seed("no-room", 13, record(), b"1\x1bY", room=100)
setup_seed("first-run-no-room", 8, b"", b"1\x1bY", room=155)
setup_seed("control-codes-in-texts", 5, b"\x19\x07\x08\x0a\x0d" + record()[5:], b"5\x07\r\x1bY")


# Settings. The setting (its row in the menu's order), 156 bytes of a record,
# then the value.
def settings_seed(name, row, data, value):
    write("settings", name, bytes([row]) + data + value.encode("utf-8", "surrogateescape"))


for row, value in enumerate(["DMP", "c:\\m\u00fcsic\\\\", "", "\\", "x" * 26, "65535", "65536", "044100",
                             "Pro Audio Spectrum 16", "255", "256", "on"]):
    settings_seed(f"row-{row}", row, record(), value)
settings_seed("odd-values", 0, record(player=7, board=9, surround=2), "7")
settings_seed("not-utf8", 4, record(), "\udcff\x1b[2J\u20ac")
settings_seed("zero-record", 9, bytes(156), "$10")
