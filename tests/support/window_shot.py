"""Screenshots of one X window (xwd, read back as PPM through ImageMagick)
and the cell grid of a terminal in them, for tests that compare what a
terminal shows."""
import subprocess


class Shot:
    """RGB pixels, 3 bytes each, row by row."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def row(self, y, x=0, count=None):
        count = self.width - x if count is None else count
        at = (y * self.width + x) * 3
        return self.pixels[at:at + count * 3]

    def __eq__(self, other):
        return (self.width, self.height, self.pixels) == (other.width, other.height, other.pixels)

    def png(self, path, env):
        header = f"P6 {self.width} {self.height} 255\n".encode()
        subprocess.run(["convert", "ppm:-", path], input=header + self.pixels, env=env, check=True)


def parse_ppm(data):
    """A binary PPM (P6) with a maximum of 255, as convert writes it (its
    header may hold comments: the window's name)."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"not an 8-bit binary PPM: {fields}")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    return Shot(width, height, pixels)


def capture(window, env):
    shot = subprocess.run(f"xwd -silent -id {window} | convert xwd:- -depth 8 ppm:-", shell=True,
                          env=env, capture_output=True, check=True)
    return parse_ppm(shot.stdout)


class Grid:
    """Where a terminal's character cells lie in its window's screenshot:
    the first cell's top left corner and the size of a cell, in pixels;
    columns and rows as the terminal reports them."""

    def __init__(self, left, top, width, height, columns, rows):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.columns, self.rows = columns, rows

    def cell(self, shot, row, column):
        x = self.left + column * self.width
        return b"".join(shot.row(self.top + row * self.height + y, x, self.width) for y in range(self.height))

    def outside(self, shot):
        """The pixels outside the cells: borders, scroll bars, status lines."""
        right = self.left + self.columns * self.width
        bottom = self.top + self.rows * self.height
        parts = [shot.row(y) for y in range(0, self.top)] + [shot.row(y) for y in range(bottom, shot.height)]
        for y in range(self.top, bottom):
            parts += [shot.row(y, 0, self.left), shot.row(y, right)]
        return b"".join(parts)

    def differing_cells(self, a, b, cells):
        return [cell for cell in cells if self.cell(a, *cell) != self.cell(b, *cell)]


def grid_from_marks(blank, marked, columns, rows):
    """The grid from two shots of one terminal: blank, and with cells (0, 0)
    and (1, 1) given a background of their own; None when the marks are not
    found."""
    if blank.width != marked.width or blank.height != marked.height:
        return None
    changed = [(x, y) for y in range(blank.height) if blank.row(y) != marked.row(y)
               for x in range(blank.width) if blank.row(y, x, 1) != marked.row(y, x, 1)]
    if not changed:
        return None
    left = min(x for x, _ in changed)
    top = min(y for _, y in changed)
    first = set(changed)
    width = 0
    while (left + width, top) in first:
        width += 1
    height = 0
    while (left, top + height) in first:
        height += 1
    # The second mark starts where the first ends, one cell down and across.
    if (left + width, top + height) not in first or (left + width - 1, top + height) in first:
        return None
    return Grid(left, top, width, height, columns, rows)
