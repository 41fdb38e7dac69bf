"""NOTICE.EXE in headless DOSBox under TICKLOG.COM, checked byte for byte.

Usage: notice_ticks_in_dosbox.py NOTICE.EXE TICKLOG.COM notice_picture.cpp PALETTE.csv SCENARIO

TICKLOG.COM hooks the timer interrupt, runs NOTICE.EXE, reads the DAC
entries 16 and 3 after each of its ticks and types at it at given ticks, so
the run needs no window and counts ticks, not seconds. Scenarios:

  pulse  the frame and the whole DAC captured after tick 7, "a" typed after
         tick 130: every tick's greys are the pulse's, the first tick shows
         the starting colours again, the frame is the picture, the other 254
         entries the VGA default palette, and it ends on the tick of the key
  break  int 1Bh alone after tick 10, int 23h after tick 15, Ctrl-Break as
         the BIOS makes it (0000h queued, then int 1Bh) after tick 25, and
         in case it still runs the queue emptied and "a" typed after tick 60:
         the break calls change nothing, the keystroke 0000h ends it like any
         other on tick 25
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import dosbox_run  # noqa: E402

# The greys entries 16 and 3 show on ticks 1, 2, ...: 16 from 63 down by 6
# and back up, 3 from 0 up by 2 to 40 and back down, each end of 3 shown on
# two ticks in a row.
PULSE_16 = [63, 57, 51, 45, 39, 33, 27, 21, 15, 9, 3, 0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60]
PULSE_3 = list(range(0, 41, 2)) + list(range(40, -1, -2))

FRAME_SIZE = 320 * 200
VIDEO_MODE_13H = 19
TEXT_MODE_3 = 3


class Failure(Exception):
    pass


def expected_greys(tick):
    return PULSE_16[(tick - 1) % len(PULSE_16)], PULSE_3[(tick - 1) % len(PULSE_3)]


def picture_bytes(source):
    """The 64,000 indices of NoticePicture as notice_picture.cpp spells them."""
    with open(source) as f:
        text = f.read()
    body = text[text.index("{", text.index("NoticePicture[")) + 1:text.index("};")]
    values = [int(v) for v in body.replace("\n", "").split(",") if v.strip()]
    if len(values) != FRAME_SIZE:
        raise Failure(f"{source} holds {len(values)} bytes, not {FRAME_SIZE}")
    return bytes(values)


def default_palette(csv):
    with open(csv) as f:
        rows = [line.strip().split(",") for line in f if line.strip()][1:]
    return {int(i): (int(r), int(g), int(b)) for i, r, g, b in rows}


class TickRun:
    """What TICKLOG.COM left: its report, the colours of entries 16 and 3
    before the first tick and after each tick, the frame and the DAC."""

    def __init__(self, folder, run):
        self.report = run.report
        self.exit_code = run.exit_code
        ticks = folder.read("TICKS.BIN") if os.path.exists(folder.file("TICKS.BIN")) else b""
        colours = [(tuple(ticks[i:i + 3]), tuple(ticks[i + 3:i + 6]))
                   for i in range(0, len(ticks) - 5, 6)]
        self.before_first = colours[0] if colours else None
        self.after = colours[1:]
        self.frame = folder.read("FRAME.BIN") if os.path.exists(folder.file("FRAME.BIN")) else b""
        dac = folder.read("DAC.BIN") if os.path.exists(folder.file("DAC.BIN")) else b""
        self.dac = [tuple(dac[3 * i:3 * i + 3]) for i in range(len(dac) // 3)]


def run_notice(programs, actions):
    folder = dosbox_run.DosFolder(programs)
    try:
        run = folder.run(f"TICKLOG.COM {actions} > REPORT.TXT")
        result = TickRun(folder, run)
    finally:
        folder.remove()
    if result.report.get("files") != "written":
        raise Failure(f"TICKLOG.COM did not finish: exit {result.exit_code}, report {result.report}")
    return result


def expect_report(result, **expected):
    wrong = {k: (result.report.get(k.replace("_", "-")), v) for k, v in expected.items()
             if result.report.get(k.replace("_", "-")) != str(v)}
    if wrong:
        raise Failure(f"report differs (seen, expected): {wrong}; whole report {result.report}")


def expect_clean_end(result, last_tick):
    """Exit code 0 from its own end, detached on the tick that brought the
    key, the keystroke taken, text mode, every vector put back."""
    if result.exit_code != 0:
        raise Failure(f"errorlevel {result.exit_code}")
    expect_report(result, exit=0, ended_by=0, ticks=last_tick, mode_after=TEXT_MODE_3,
                  key_left="none", vector_08="kept", vector_1c="restored",
                  vector_1b="restored", vector_23="restored")


def expect_pulse(result):
    """The first tick writes the starting colours again, and every tick the
    greys of the pulse, red, green and blue alike."""
    white, black = (63,) * 3, (0,) * 3
    if result.before_first != (white, black):
        raise Failure(f"before the first tick entries 16 and 3 are {result.before_first}, "
                      f"not white and black")
    ticks = int(result.report["ticks"])
    if len(result.after) != ticks:
        raise Failure(f"{len(result.after)} ticks logged of {ticks}")
    for tick, (seen16, seen3) in enumerate(result.after, start=1):
        grey16, grey3 = expected_greys(tick)
        if (seen16, seen3) != ((grey16,) * 3, (grey3,) * 3):
            raise Failure(f"tick {tick}: entry 16 {seen16}, entry 3 {seen3}; expected greys "
                          f"{grey16} and {grey3} (ticks before: {result.after[max(0, tick - 4):tick - 1]})")


def expect_picture(result, picture, palette, tick):
    expect_report(result, frame_tick=tick, frame_mode=VIDEO_MODE_13H)
    if result.frame != picture:
        differing = [i for i in range(min(len(result.frame), FRAME_SIZE)) if result.frame[i] != picture[i]]
        first = differing[0] if differing else min(len(result.frame), FRAME_SIZE)
        raise Failure(f"frame at A000h differs from the picture in {len(differing)} bytes "
                      f"(length {len(result.frame)}), first at row {first // 320} column {first % 320}")
    grey16, grey3 = expected_greys(tick)
    expected = {**palette, 16: (grey16,) * 3, 3: (grey3,) * 3}
    wrong = [(i, result.dac[i], expected[i]) for i in range(256) if result.dac[i] != expected[i]]
    if wrong:
        raise Failure(f"DAC entries (entry, seen, expected) after tick {tick}: {wrong[:8]}")


def main():
    notice, ticklog, picture_source, palette_csv, scenario = sys.argv[1:6]
    programs = [notice, ticklog]
    try:
        if scenario == "pulse":
            result = run_notice(programs, "F7 K130")
            expect_pulse(result)
            expect_picture(result, picture_bytes(picture_source), default_palette(palette_csv), 7)
            expect_clean_end(result, 130)
        elif scenario == "break":
            result = run_notice(programs, "B10 D15 C25 E60")
            ended = int(result.report.get("ticks", 0))
            if ended != 25:
                raise Failure(f"ended after tick {ended}: int 1Bh came after 10, int 23h after 15, "
                              f"Ctrl-Break after 25, 'a' alone in the queue after 60; report {result.report}")
            expect_pulse(result)
            expect_clean_end(result, 25)
        else:
            raise Failure(f"unknown scenario {scenario}")
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        return 1
    print("PASS:", scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
