"""A VT screen model of 80x25 cells for the bench: what a terminal of the
xterm kind shows after a stream of bytes. It knows what setup, a curses
program and the bench's own floor strings send: cursor moves (CUP, HVP, CHA,
VPA, CUF, CUB, CUU, CUD, CR, LF, BS, HT), erases (EL, ED, ECH), insertions
and deletions (ICH, DCH, IL, DL, as curses uses them), SGR colours
and blink, DECSC and DECRC (ESC 7, ESC 8), REP (CSI Ps b), the DEC special
graphics set in G0 and UTF-8. Sequences that change no cell (modes,
questions, OSC strings) are counted in `other_bytes`.

A cell is (character, foreground, background, blink); a colour is an ANSI
number 0-15 or None for the terminal's default. A blank cell keeps only its
background, so two screens compare equal when they look the same."""

ROWS, COLUMNS = 25, 80
DEFAULT_PEN = (None, None, False)  # foreground, background, blink

# DEC special graphics, the characters of G0 from 0x5f to 0x7e.
DEC_GRAPHICS = dict(zip(range(0x5F, 0x7F), "\u00a0◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))


def cell(character, pen):
    foreground, background, blink = pen
    if character == " ":
        return (" ", None, background, False)
    return (character, foreground, background, blink)


def blank(background):
    return (" ", None, background, False)


class Screen:
    def __init__(self, back_colour_erase=True):
        self.back_colour_erase = back_colour_erase
        self.cells = [[blank(None)] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.pending_wrap = False  # the last column was written: the next character goes to the next row
        self.pen = DEFAULT_PEN
        self.graphics = False  # G0 is DEC special graphics
        self.saved = (0, 0, DEFAULT_PEN, False)
        self.last_character = None  # what REP repeats
        self.top, self.bottom = 0, ROWS - 1  # the scrolling region
        self.other_bytes = 0
        self._pending = b""  # an unfinished sequence or UTF-8 character

    def copy(self):
        other = Screen(self.back_colour_erase)
        other.__dict__.update(self.__dict__)
        other.cells = [list(row) for row in self.cells]
        return other

    def looks(self):
        """The cells and the cursor position: what the user sees."""
        return tuple(tuple(row) for row in self.cells), (self.row, self.column)

    def text(self):
        return ["".join(c[0] for c in row) for row in self.cells]

    # Erasing and scrolling.
    def _erased(self):
        return blank(self.pen[1] if self.back_colour_erase else None)

    def _erase(self, row, start, end):
        self.cells[row][start:end] = [self._erased()] * (end - start)

    def _scroll_up(self):
        del self.cells[self.top]
        self.cells.insert(self.bottom, [self._erased()] * COLUMNS)

    def _line_feed(self):
        self.pending_wrap = False
        if self.row == self.bottom:
            self._scroll_up()
        elif self.row < ROWS - 1:
            self.row += 1

    # Characters.
    def _put(self, character):
        if self.pending_wrap:
            self.column = 0
            self._line_feed()
        self.cells[self.row][self.column] = cell(character, self.pen)
        self.last_character = character
        if self.column == COLUMNS - 1:
            self.pending_wrap = True
        else:
            self.column += 1

    def _move(self, row, column):
        self.row = max(0, min(ROWS - 1, row))
        self.column = max(0, min(COLUMNS - 1, column))
        self.pending_wrap = False

    # Sequences.
    def _sgr(self, parameters):
        foreground, background, blink = self.pen
        values = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
        i = 0
        while i < len(values):
            v = values[i]
            if v == 0:
                foreground, background, blink = DEFAULT_PEN
            elif v == 5:
                blink = True
            elif v == 25:
                blink = False
            elif 30 <= v <= 37:
                foreground = v - 30
            elif 90 <= v <= 97:
                foreground = v - 90 + 8
            elif v == 39:
                foreground = None
            elif 40 <= v <= 47:
                background = v - 40
            elif 100 <= v <= 107:
                background = v - 100 + 8
            elif v == 49:
                background = None
            elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
                if v == 38:
                    foreground = values[i + 2]
                else:
                    background = values[i + 2]
                i += 2
            elif v in (1, 22, 7, 27, 4, 24):
                raise ValueError(f"SGR {v} is not modelled")
            i += 1
        self.pen = (foreground, background, blink)

    def _csi(self, private, parameters, final):
        numbers = [int(p) if p else 0 for p in parameters.split(";")] if parameters else []

        def number(i, default=1):
            return numbers[i] if len(numbers) > i and numbers[i] else default

        if private:
            if final == "h" and "1049" in parameters.split(";"):
                self.saved = (self.row, self.column, self.pen, self.graphics)
                self.cells = [[blank(None)] * COLUMNS for _ in range(ROWS)]
            return False
        if final in "Hf":
            self._move(number(0) - 1, number(1) - 1)
        elif final == "G" or final == "`":
            self._move(self.row, number(0) - 1)
        elif final == "d":
            self._move(number(0) - 1, self.column)
        elif final == "C":
            self._move(self.row, self.column + number(0))
        elif final == "D":
            self._move(self.row, self.column - number(0))
        elif final == "A":
            self._move(max(self.row - number(0), self.top if self.row >= self.top else 0), self.column)
        elif final == "B":
            self._move(min(self.row + number(0), self.bottom if self.row <= self.bottom else ROWS - 1), self.column)
        elif final == "K":
            mode = number(0, 0)
            start, end = {0: (self.column, COLUMNS), 1: (0, self.column + 1), 2: (0, COLUMNS)}[mode]
            self._erase(self.row, start, end)
        elif final == "J":
            mode = number(0, 0)
            if mode == 0:
                self._erase(self.row, self.column, COLUMNS)
                rows = range(self.row + 1, ROWS)
            elif mode == 1:
                self._erase(self.row, 0, self.column + 1)
                rows = range(0, self.row)
            else:
                rows = range(ROWS)
            for r in rows:
                self._erase(r, 0, COLUMNS)
        elif final == "P":
            line = self.cells[self.row]
            count = min(number(0), COLUMNS - self.column)
            line[self.column:] = line[self.column + count:] + [self._erased()] * count
        elif final == "@":
            line = self.cells[self.row]
            count = min(number(0), COLUMNS - self.column)
            line[self.column:] = ([self._erased()] * count + line[self.column:])[:COLUMNS - self.column]
        elif final in "LM" and self.top <= self.row <= self.bottom:
            for _ in range(min(number(0), self.bottom - self.row + 1)):
                if final == "L":
                    del self.cells[self.bottom]
                    self.cells.insert(self.row, [self._erased()] * COLUMNS)
                else:
                    del self.cells[self.row]
                    self.cells.insert(self.bottom, [self._erased()] * COLUMNS)
        elif final == "X":
            self._erase(self.row, self.column, min(COLUMNS, self.column + number(0)))
        elif final == "b":
            if self.last_character is not None:
                for _ in range(number(0)):
                    self._put(self.last_character)
            return True
        elif final == "m":
            self._sgr(parameters)
        elif final == "r":
            self.top, self.bottom = number(0) - 1, number(1, ROWS) - 1
            self._move(0, 0)
        else:
            return False  # modes, questions, window operations: no cell changes
        return True

    def feed(self, data):
        """Applies bytes; returns how many of them changed no cell and moved
        no cursor (counted in other_bytes too)."""
        data = self._pending + data
        self._pending = b""
        other = 0
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                end = self._escape_end(data, i)
                if end is None:
                    self._pending = data[i:]
                    break
                if not self._escape(data[i:end]):
                    other += end - i
                i = end
                continue
            if b < 0x20 or b == 0x7F:
                if b == 0x0D:
                    self._move(self.row, 0)
                elif b == 0x0A:
                    self._line_feed()
                elif b == 0x08:
                    self._move(self.row, self.column - 1)
                elif b == 0x09:
                    self._move(self.row, min(COLUMNS - 1, (self.column // 8 + 1) * 8))
                else:
                    other += 1
                i += 1
                continue
            if b < 0x80:
                character = chr(b)
                if self.graphics and b in DEC_GRAPHICS:
                    character = DEC_GRAPHICS[b]
                self._put(character)
                i += 1
                continue
            length = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            if i + length > len(data):
                self._pending = data[i:]
                break
            self._put(data[i:i + length].decode("utf-8"))
            i += length
        self.other_bytes += other
        return other

    @staticmethod
    def _escape_end(data, i):
        """The end of the escape sequence at i; None when it is not all here."""
        if i + 1 >= len(data):
            return None
        kind = data[i + 1]
        if kind == ord("["):
            j = i + 2
            while j < len(data) and not 0x40 <= data[j] <= 0x7E:
                j += 1
            return j + 1 if j < len(data) else None
        if kind == ord("]"):  # OSC, ended by BEL or ST
            j = i + 2
            while j < len(data):
                if data[j] == 0x07:
                    return j + 1
                if data[j] == 0x1B and j + 1 < len(data) and data[j + 1] == ord("\\"):
                    return j + 2
                j += 1
            return None
        if kind in b"()*+":
            return i + 3 if i + 2 < len(data) else None
        return i + 2

    def _escape(self, sequence):
        """True when the sequence changes cells or the cursor."""
        kind = chr(sequence[1])
        if kind == "[":
            body = sequence[2:-1].decode("latin-1")
            private = body[:1] in ("?", ">", "=", "<")
            return self._csi(private, body[1:] if private else body, chr(sequence[-1]))
        if kind == "(":
            self.graphics = sequence[2:3] == b"0"
            return True
        if kind == "7":
            self.saved = (self.row, self.column, self.pen, self.graphics)
            return True
        if kind == "8":
            self.row, self.column, self.pen, self.graphics = self.saved
            self.pending_wrap = False
            return True
        if kind == "E":
            self._move(self.row, 0)
            self._line_feed()
            return True
        if kind == "D":
            self._line_feed()
            return True
        if kind == "M":
            if self.row == self.top:
                del self.cells[self.bottom]
                self.cells.insert(self.top, [self._erased()] * COLUMNS)
            else:
                self._move(self.row - 1, self.column)
            return True
        return False
