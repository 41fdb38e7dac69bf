#include "platform/posix/terminal/view.h"

#include <stdio.h>
#include <string.h>

#include "platform/posix/terminal/cp437.h"

namespace {

bool TooSmall(TerminalSize size) {
  return (size.columns != 0 && size.columns < kMinimumViewColumns) || (size.rows != 0 && size.rows < kMinimumViewRows);
}

// The model's cells shown in one direction: all of them, or as many as the
// terminal has when it has fewer.
int Shown(int terminalCells, int modelCells) {
  return terminalCells == 0 || terminalCells > modelCells ? modelCells : terminalCells;
}

bool InUse(const Cell& cell) { return Cp437ToUnicode(cell.character) != ' '; }

int LastRowInUse(const Screen& model) {
  for (int row = kScreenRows - 1; row > 0; --row) {
    for (const Cell& cell : model.cells[row]) {
      if (InUse(cell)) return row;
    }
  }
  return 0;
}

int LastColumnInUse(const Cell* row) {
  for (int column = kScreenColumns - 1; column > 0; --column) {
    if (InUse(row[column])) return column;
  }
  return 0;
}

// The first model row or column of `shown` that the terminal shows: moved
// from `previous` by the least that brings `cursor` in, then back to no
// further than `lastInUse` (never before the cursor) needs.
int FollowCursor(int previous, int cursor, int shown, int lastInUse) {
  int first = previous;
  if (cursor < first) first = cursor;
  if (cursor >= first + shown) first = cursor - shown + 1;
  const int last = lastInUse > cursor ? lastInUse : cursor;
  const int furthest = last - shown + 1;
  if (first > furthest) first = furthest > 0 ? furthest : 0;
  return first;
}

// Appends the words of `text` in lines of at most `width` characters (a word
// longer than that is cut), each on a line of its own below the cursor's,
// while `*lines` is below `lastLine`.
void AppendWrapped(const char* text, int width, int lastLine, int* lines, std::string* out) {
  while (*text != '\0' && *lines < lastLine) {
    int length = static_cast<int>(strlen(text));
    if (length > width) {
      length = width;
      while (length > 0 && text[length] != ' ') --length;
      if (length == 0) length = width;
    }
    if (*lines > 0) out->append("\r\n");
    out->append(text, static_cast<size_t>(length));
    ++*lines;
    text += length;
    while (*text == ' ') ++text;
  }
}

}  // namespace

View ViewOf(const View& previous, const Screen& model, TerminalSize size) {
  if (!model.fullScreen) return kWholeModel;
  if (TooSmall(size)) return {true, 0, 0, 0, 0};
  View view = {false, 0, 0, Shown(size.rows, kScreenRows), Shown(size.columns, kScreenColumns)};
  const View& from = previous.enlargeRequest ? kWholeModel : previous;
  view.top = FollowCursor(from.top, model.cursorRow, view.rows, LastRowInUse(model));
  // The column after a row's text is in use too: typing goes on there.
  const int lastColumn = LastColumnInUse(model.cells[model.cursorRow]) + 1;
  view.left = FollowCursor(from.left, model.cursorColumn, view.columns,
                           lastColumn < kScreenColumns ? lastColumn : kScreenColumns - 1);
  return view;
}

Screen ViewScreen(const Screen& model, const View& view) {
  Screen shown;
  for (int row = 0; row < kScreenRows; ++row) {
    int column = 0;
    if (row < view.rows) {
      memcpy(shown.cells[row], &model.cells[view.top + row][view.left],
             sizeof(Cell) * static_cast<size_t>(view.columns));
      column = view.columns;
    }
    for (; column < kScreenColumns; ++column) shown.cells[row][column] = Cell{' ', 0x07};
  }
  shown.cursorRow = static_cast<uint8_t>(model.cursorRow - view.top);
  shown.cursorColumn = static_cast<uint8_t>(model.cursorColumn - view.left);
  shown.fullScreen = model.fullScreen;
  return shown;
}

void AppendEnlargeRequest(TerminalSize size, std::string* out) {
  char request[96];
  snprintf(request, sizeof request, "Please enlarge the terminal to at least %dx%d (now %dx%d).", kMinimumViewColumns,
           kMinimumViewRows, size.columns, size.rows);
  const int width = size.columns > 1 ? size.columns - 1 : kScreenColumns - 1;
  const int lastLine = size.rows > 0 ? size.rows : kScreenRows;
  int lines = 0;
  out->append("\x1b[m\x1b[H\x1b[2J");
  AppendWrapped(request, width, lastLine, &lines, out);
  AppendWrapped("Press Ctrl-C to leave without saving.", width, lastLine, &lines, out);
}
