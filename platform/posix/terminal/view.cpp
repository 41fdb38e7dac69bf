#include "platform/posix/terminal/view.h"

#include <stdio.h>
#include <string.h>

namespace {

bool TooSmall(TerminalSize size) {
  return (size.columns != 0 && size.columns < kScreenColumns) || (size.rows != 0 && size.rows < kViewRows);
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

View ViewOf(const Screen& model, TerminalSize size) {
  if (!model.fullScreen) return {false, 0, kScreenRows};
  if (TooSmall(size)) return {true, 0, 0};
  if (size.rows != kViewRows) return {false, 0, kScreenRows};
  return {false, model.cursorRow >= kViewRows ? kScreenRows - kViewRows : 0, kViewRows};
}

Screen ViewScreen(const Screen& model, const View& view) {
  Screen shown;
  const int top = view.top;
  memcpy(shown.cells, model.cells[top], sizeof model.cells[0] * static_cast<size_t>(kScreenRows - top));
  for (int row = kScreenRows - top; row < kScreenRows; ++row) {
    for (Cell& cell : shown.cells[row]) cell = {' ', 0x07};
  }
  shown.cursorRow = static_cast<uint8_t>(model.cursorRow - top);
  shown.cursorColumn = model.cursorColumn;
  shown.fullScreen = model.fullScreen;
  return shown;
}

void AppendEnlargeRequest(TerminalSize size, std::string* out) {
  char request[96];
  snprintf(request, sizeof request, "Please enlarge the terminal to at least %dx%d (now %dx%d).", kScreenColumns,
           kViewRows, size.columns, size.rows);
  const int width = size.columns > 1 ? size.columns - 1 : kScreenColumns - 1;
  const int lastLine = size.rows > 0 ? size.rows : kViewRows;
  int lines = 0;
  out->append("\x1b[m\x1b[H\x1b[2J");
  AppendWrapped(request, width, lastLine, &lines, out);
  AppendWrapped("Press Ctrl-C to leave without saving.", width, lastLine, &lines, out);
}
