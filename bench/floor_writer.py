"""The bench's byte floor: the shortest bytes this writer finds that take the
screen model from one screen to the next, for a terminal that has REP (CSI Ps
b) or not and back-colour erase or not. Per row it writes each run of
changed cells, rewriting unchanged cells between two runs where that is
shorter than a move; each move is the cheapest of CUP, CHA, VPA, CUF, CUB,
CUU, CUD, CR, LF and BS; a run of equal cells goes out as one character and
REP where that is shorter; SGR changes only what differs, or resets,
whichever is shorter. Around the whole it tries a clear of the screen or of its
end, a clear of each row's end, and saving the cursor (ESC 7) to come back
with ESC 8; it keeps the shortest. Glyphs go out in UTF-8."""

from screen_model import COLUMNS, ROWS

ESC = b"\x1b"


class FloorError(Exception):
    pass


def number(n):
    return b"" if n == 1 else str(n).encode()


def csi(n, final):
    return ESC + b"[" + number(n) + final


def colour_parameter(colour, base, bright_base, default):
    if colour is None:
        return default
    if colour < 8:
        return str(base + colour)
    if colour < 16:
        return str(bright_base + colour - 8)
    return f"{base + 8};5;{colour}"


def sgr(current, wanted):
    """Bytes that change the pen from current to wanted."""
    if current == wanted:
        return b""

    def parameters(start):
        out = []
        if start[0] != wanted[0]:
            out.append(colour_parameter(wanted[0], 30, 90, "39"))
        if start[1] != wanted[1]:
            out.append(colour_parameter(wanted[1], 40, 100, "49"))
        if start[2] != wanted[2]:
            out.append("5" if wanted[2] else "25")
        return out

    changing = ";".join(parameters(current))
    reset = ";".join(["0"] + parameters((None, None, False))) if wanted != (None, None, False) else ""
    best = min(changing, reset, key=len)
    return ESC + b"[" + best.encode() + b"m"


def cup(row, column):
    rows = b"" if row == 0 else str(row + 1).encode()
    if column == 0:
        return ESC + b"[" + rows + b"H"
    return ESC + b"[" + rows + b";" + str(column + 1).encode() + b"H"


def horizontal(start, to, pending=False):
    if start == to and not pending:
        return [b""]
    options = [csi(to + 1, b"G"), b"\r" + (csi(to, b"C") if to else b"")]
    if to > start:
        options.append(csi(to - start, b"C"))
    elif to < start:
        options += [csi(start - to, b"D"), b"\b" * (start - to)]
    return options


def move(screen, row, column, printing):
    """The shortest bytes from the model's cursor to (row, column). With
    printing, the next byte is a character, which after the last column goes
    to the next row by itself."""
    if screen.pending_wrap and printing and column == 0 and row == screen.row + 1 and screen.row != screen.bottom:
        return b""
    if (screen.row, screen.column) == (row, column) and not (screen.pending_wrap and printing):
        return b""
    options = [cup(row, column)]
    across = min(horizontal(screen.column, column), key=len)  # after a vertical move, which ends a pending wrap
    down = row - screen.row
    if down == 0:
        options.append(min(horizontal(screen.column, column, screen.pending_wrap and printing), key=len))
    else:
        verticals = [csi(row + 1, b"d")]
        if down > 0:
            verticals.append(csi(down, b"B"))
            if row <= screen.bottom or screen.row > screen.bottom:
                verticals.append(b"\n" * down)
                options.append(b"\r" + b"\n" * down + min(horizontal(0, column), key=len))
        else:
            verticals.append(csi(-down, b"A"))
        options.append(min(verticals, key=len) + across)
    return min(options, key=len)


class Writer:
    """Bytes going to the model, the model kept in step with them."""

    def __init__(self, screen, rep):
        self.screen = screen
        self.rep = rep
        self.out = bytearray()

    def copy(self):
        other = Writer(self.screen.copy(), self.rep)
        other.out = bytearray(self.out)
        return other

    def write(self, data):
        self.out += data
        self.screen.feed(data)

    def move_to(self, row, column, printing=True):
        self.write(move(self.screen, row, column, printing))

    def pen_for(self, wanted_cell):
        character, foreground, background, blink = wanted_cell
        if character == " ":  # a blank shows only its background
            return (self.screen.pen[0], background, self.screen.pen[2])
        return (foreground, background, blink)

    def draw(self, row, start, end, wanted):
        """Writes wanted cells start..end-1 of row from the cursor at start."""
        column = start
        while column < end:
            run = column
            while run < end and wanted[run] == wanted[column]:
                run += 1
            count = run - column
            self.write(sgr(self.screen.pen, self.pen_for(wanted[column])))
            if self.screen.graphics:
                self.write(ESC + b"(B")
            glyph = wanted[column][0].encode("utf-8")
            repeated = glyph * count
            if self.rep and count > 1:
                with_rep = glyph + csi(count - 1, b"b")
                if len(with_rep) < len(repeated):
                    repeated = with_rep
            self.write(repeated)
            column = run


def changed(screen, after, row):
    return [c for c in range(COLUMNS) if screen.cells[row][c] != after.cells[row][c]]


def write_row(writer, after, row, limit=COLUMNS):
    """Greedy along the row, up to column limit: after each run, rewrite the
    gap to the next changed cell or move over it, whichever is shorter."""
    wanted = after.cells[row]
    columns = [c for c in changed(writer.screen, after, row) if c < limit]
    if not columns:
        return
    writer.move_to(row, columns[0])
    end = columns[0]
    for column in columns:
        if column < end:
            continue
        if column > end:
            rewrite = writer.copy()
            rewrite.draw(row, end, column, wanted)
            moved = writer.copy()
            moved.move_to(row, column)
            if len(rewrite.out) <= len(moved.out):
                writer.draw(row, end, column, wanted)
            else:
                writer.move_to(row, column)
        stop = column + 1
        while stop < limit and wanted[stop] == wanted[column] and writer.screen.cells[row][stop] != wanted[stop]:
            stop += 1
        writer.draw(row, column, stop, wanted)
        end = stop


def erase_point(writer, row, start):
    """Where to erase from for a blank end of the row from start: the cursor
    when it already stands in that end before any cell it must keep."""
    screen = writer.screen
    if screen.row == row and not screen.pending_wrap and screen.column >= start:
        return screen.column
    return start


def erasable_background(writer, background):
    return writer.screen.back_colour_erase or background is None


def erase(writer, row, column, background, final):
    writer.move_to(row, column, printing=False)
    pen = writer.screen.pen
    if writer.screen.back_colour_erase and pen[1] != background:
        writer.write(sgr(pen, (pen[0], background, pen[2])))
    writer.write(ESC + b"[" + final)


def trailing_blank_start(cells):
    """The column where the row's trailing run of blanks of one background
    starts, and that background; (COLUMNS, None) when it ends in no blank."""
    if cells[-1][0] != " ":
        return COLUMNS, None
    background = cells[-1][2]
    column = COLUMNS
    while column > 0 and cells[column - 1] == cells[-1]:
        column -= 1
    return column, background


def write_rows(writer, after, until=(ROWS, 0)):
    """Every changed row, up to row until[0] column until[1] (exclusive)."""
    last_row, last_column = until
    for row in range(min(ROWS, last_row + 1)):
        limit = COLUMNS if row < last_row else last_column
        if not [c for c in changed(writer.screen, after, row) if c < limit]:
            continue
        options = [writer.copy()]
        write_row(options[0], after, row, limit)
        start, background = trailing_blank_start(after.cells[row])
        if start < limit and erasable_background(writer, background):
            first = writer.copy()
            erase(first, row, start, background, b"K")
            write_row(first, after, row, limit)
            last = writer.copy()
            write_row(last, after, row, start)
            erase(last, row, erase_point(last, row, start), background, b"K")
            write_row(last, after, row, limit)
            options += [first, last]
        best = min(options, key=lambda w: len(w.out))
        writer.screen, writer.out = best.screen, best.out


def finish(writer, after):
    """The cursor to where after has it: a move, or rewriting the unchanged
    cells up to it along the row when that is shorter."""
    screen = writer.screen
    moved = writer.copy()
    moved.move_to(after.row, after.column, printing=False)
    best = moved
    if screen.row == after.row and screen.column < after.column and not screen.pending_wrap:
        rewritten = writer.copy()
        rewritten.draw(after.row, screen.column, after.column, after.cells[after.row])
        if len(rewritten.out) < len(best.out):
            best = rewritten
    writer.screen, writer.out = best.screen, best.out


def clears(before, after):
    """Clears worth trying: none; the whole screen first (ED 2); the end of
    the screen (ED 0), first or, when all that end is blank, last."""
    yield None
    blanks = {}
    for row in after.cells:
        for c in row:
            if c[0] == " ":
                blanks[c[2]] = blanks.get(c[2], 0) + 1
    for background in sorted(blanks, key=lambda b: -blanks[b])[:2]:
        yield ("first", 0, 0, background, b"2J")
    for row in range(ROWS):
        if not any(changed(before, after, r) for r in range(row, ROWS)):
            break
        start, background = trailing_blank_start(after.cells[row])
        if start == COLUMNS:
            continue
        kept = [c for c in changed(before, after, row) if c >= start] + [COLUMNS]
        points = {start, min(kept[0], COLUMNS - 1)}
        if after.row == row and start <= after.column <= kept[0]:
            points.add(after.column)
        all_blank = all(trailing_blank_start(after.cells[r]) == (0, background) for r in range(row + 1, ROWS))
        for column in sorted(points):
            yield ("first", row, column, background, b"J")
            if all_blank:
                yield ("last", row, column, background, b"J")


def plan(before, after, rep, clear, save):
    writer = Writer(before.copy(), rep)
    if save:
        writer.write(ESC + b"7")
    if clear is None:
        write_rows(writer, after)
    else:
        when, row, column, background, final = clear
        if not erasable_background(writer, background):
            return None
        if when == "first":
            erase(writer, row, column, background, final)
            write_rows(writer, after)
        else:
            write_rows(writer, after, (row, column))
            erase(writer, row, column, background, final)
    if save:
        writer.write(ESC + b"8")
    else:
        finish(writer, after)
    return bytes(writer.out)


def floor(before, after, rep):
    """The shortest bytes found from before to after, checked by replaying
    them into before; FloorError when they do not give after."""
    candidates = []
    for clear in clears(before, after):
        for save in (False, True):
            if save and (before.row, before.column) != (after.row, after.column):
                continue
            found = plan(before, after, rep, clear, save)
            if found is not None:
                candidates.append(found)
    best = min(candidates, key=len)
    check(before, after, best)
    return best


def check(before, after, data):
    replayed = before.copy()
    replayed.feed(data)
    if replayed.looks() != after.looks():
        rows = [r for r in range(ROWS) if replayed.cells[r] != after.cells[r]]
        raise FloorError(f"floor bytes {data!r} do not reproduce the screen: rows {rows} differ, cursor "
                         f"{(replayed.row, replayed.column)} against {(after.row, after.column)}")
