// The view as a pure function: which model rows and columns a terminal of
// each size shows after which view, or that it shows the request to enlarge
// it instead, and the cells and text it then shows.
#include "platform/posix/terminal/view.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/posix/terminal/screen_samples.h"

// Beside View, for the EXPECT_EQs: views that show the same.
static bool operator==(const View& a, const View& b) {
  return a.enlargeRequest == b.enlargeRequest &&
         (a.enlargeRequest || (a.top == b.top && a.left == b.left && a.rows == b.rows && a.columns == b.columns));
}

static std::ostream& operator<<(std::ostream& out, const View& view) {
  if (view.enlargeRequest) return out << "the enlarge request";
  return out << "model rows " << view.top << " to " << view.top + view.rows - 1 << ", columns " << view.left << " to "
             << view.left + view.columns - 1;
}

namespace {

constexpr View kRequest = {true, 0, 0, 0, 0};

// A model whose rows are in use down to `lastRow`, with the cursor at
// (row, column) on a row in use up to column `rowEnd` (-1: blank).
Screen ModelWith(int row, int column, int lastRow, int rowEnd, bool fullScreen = true) {
  Screen model = BlankScreen(0x07, fullScreen);
  model.cells[lastRow][0] = {'x', 0x07};
  for (int used = 0; used <= rowEnd; ++used) model.cells[row][used] = {'x', 0x07};
  model.cursorRow = static_cast<uint8_t>(row);
  model.cursorColumn = static_cast<uint8_t>(column);
  return model;
}

View Shown(int top, int left, int rows, int columns) { return {false, top, left, rows, columns}; }

// Setup's screens: the menu's selection line on row 21 (its cursor at column
// 16, its text to column 14), a prompt on row 23, a number prompt's empty
// line on row 24, a long typed path to column 59 with the cursor behind it,
// the save question (cursor at column 39) and the failed save's line below
// it (cursor at column 64).
TEST(View, FollowsTheCursorByTheLeastAndShowsWhatIsInUse) {
  const struct {
    const char* name;
    TerminalSize size;
    View previous;
    int row, column, lastRow, rowEnd;  // as ModelWith takes them
    View view;
  } cases[] = {
      {"80x25 shows all", {80, 25}, kWholeModel, 24, 79, 24, 79, kWholeModel},
      {"132x50 shows all", {132, 50}, kWholeModel, 24, 79, 24, 79, kWholeModel},
      {"size not known", {0, 0}, kWholeModel, 24, 79, 24, 79, kWholeModel},
      {"rows not known", {60, 0}, kWholeModel, 24, 70, 24, 69, Shown(0, 11, 25, 60)},
      {"80x24 at the menu", {80, 24}, kWholeModel, 21, 16, 21, 14, Shown(0, 0, 24, 80)},
      {"80x24 on row 25", {80, 24}, Shown(0, 0, 24, 80), 24, 0, 24, 23, Shown(1, 0, 24, 80)},
      {"80x24 back up a row", {80, 24}, Shown(1, 0, 24, 80), 23, 40, 24, 45, Shown(1, 0, 24, 80)},
      {"80x24 the menu again", {80, 24}, Shown(1, 0, 24, 80), 21, 16, 21, 14, Shown(0, 0, 24, 80)},
      {"80x23 at the menu", {80, 23}, kWholeModel, 21, 16, 21, 14, Shown(0, 0, 23, 80)},
      {"80x23 at a prompt", {80, 23}, Shown(0, 0, 23, 80), 23, 26, 23, 24, Shown(1, 0, 23, 80)},
      {"71x20 at the menu", {71, 20}, kWholeModel, 21, 16, 21, 14, Shown(2, 0, 20, 71)},
      {"71x20 at a prompt", {71, 20}, Shown(2, 0, 20, 71), 23, 26, 23, 24, Shown(4, 0, 20, 71)},
      {"71x20 the menu again", {71, 20}, Shown(4, 0, 20, 71), 21, 16, 21, 14, Shown(2, 0, 20, 71)},
      {"71x20 up to row 4", {71, 20}, Shown(4, 0, 20, 71), 3, 0, 23, 10, Shown(3, 0, 20, 71)},
      {"71x20 typed to column 71", {71, 20}, Shown(4, 0, 20, 71), 23, 71, 23, 70, Shown(4, 1, 20, 71)},
      {"40x10 at the menu", {40, 10}, kWholeModel, 21, 16, 21, 14, Shown(12, 0, 10, 40)},
      {"40x10 a long path", {40, 10}, Shown(14, 0, 10, 40), 23, 60, 23, 59, Shown(14, 21, 10, 40)},
      {"40x10 back along it", {40, 10}, Shown(14, 21, 10, 40), 23, 45, 23, 59, Shown(14, 21, 10, 40)},
      {"40x10 back before it", {40, 10}, Shown(14, 21, 10, 40), 23, 10, 23, 59, Shown(14, 10, 10, 40)},
      {"40x10 a character erased", {40, 10}, Shown(14, 21, 10, 40), 23, 59, 23, 58, Shown(14, 20, 10, 40)},
      {"40x10 the menu again", {40, 10}, Shown(14, 21, 10, 40), 21, 16, 21, 14, Shown(12, 0, 10, 40)},
      {"40x10 the save question", {40, 10}, Shown(12, 0, 10, 40), 23, 39, 23, 38, Shown(14, 0, 10, 40)},
      {"40x10 the failed save", {40, 10}, Shown(14, 0, 10, 40), 24, 64, 24, 63, Shown(15, 25, 10, 40)},
      {"enlarged to 60x20", {60, 20}, Shown(15, 25, 10, 40), 24, 64, 24, 63, Shown(5, 5, 20, 60)},
      {"enlarged to 80x25", {80, 25}, Shown(15, 25, 10, 40), 24, 64, 24, 63, kWholeModel},
      {"shrunk to 40x10", {40, 10}, kWholeModel, 23, 39, 23, 38, Shown(14, 0, 10, 40)},
      {"after the request", {40, 10}, kRequest, 21, 16, 21, 14, Shown(12, 0, 10, 40)},
      {"39x10", {39, 10}, kWholeModel, 21, 16, 21, 14, kRequest},
      {"40x9", {40, 9}, kWholeModel, 21, 16, 21, 14, kRequest},
      {"1x1", {1, 1}, kWholeModel, 0, 0, 0, 0, kRequest},
      {"39 columns, rows not known", {39, 0}, kWholeModel, 0, 0, 0, 0, kRequest},
      {"columns not known, 9 rows", {0, 9}, kWholeModel, 0, 0, 0, 0, kRequest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ViewOf(c.previous, ModelWith(c.row, c.column, c.lastRow, c.rowEnd), c.size), c.view);
  }
}

// On a terminal of 24 rows, model rows 1 to 24 whichever row the cursor
// stands on, once it has been on the last; rows 2 to 25 while it is there.
TEST(View, KeyThatKeepsTheCursorInViewNeverMovesIt) {
  for (int row = 1; row < kScreenRows; ++row) {
    SCOPED_TRACE("cursor on row " + std::to_string(row));
    EXPECT_EQ(ViewOf(Shown(1, 0, 24, 80), ModelWith(row, 0, 24, -1), {80, 24}), Shown(1, 0, 24, 80));
  }
}

// An inline model continues the user's normal screen, whatever its size.
TEST(View, InlineModelIsShownWhole) {
  for (TerminalSize size : {TerminalSize{80, 25}, TerminalSize{80, 24}, TerminalSize{40, 10}, TerminalSize{0, 0}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    EXPECT_EQ(ViewOf(kWholeModel, ModelWith(24, 79, 24, 79, false), size), kWholeModel);
  }
}

// Every cell of its own: its row's letter, its column's colour.
Screen CellsOfTheirOwn() {
  Screen model = BlankScreen(0x07, true);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      model.cells[row][column] = {static_cast<uint8_t>('A' + row), static_cast<TextAttribute>(column)};
    }
  }
  model.cursorRow = 24;
  model.cursorColumn = 70;
  return model;
}

TEST(View, ViewScreenShowsTheCellsFromItsTopLeft) {
  const Screen model = CellsOfTheirOwn();
  for (const View& view : {kWholeModel, Shown(1, 0, 24, 80), Shown(15, 40, 10, 40), Shown(5, 11, 20, 69)}) {
    SCOPED_TRACE(testing::Message() << view);
    const Screen shown = ViewScreen(model, view);
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const bool inView = row < view.rows && column < view.columns;
        const Cell wanted = inView ? model.cells[view.top + row][view.left + column] : Cell{' ', 0x07};
        ASSERT_EQ(shown.cells[row][column], wanted) << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(shown.cursorRow, 24 - view.top);
    EXPECT_EQ(shown.cursorColumn, 70 - view.left);
    EXPECT_TRUE(shown.fullScreen);
  }
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text = "\x1b[m\x1b[H\x1b[2J";
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

// Wrapped at words one column short of the width, so that the terminal
// never wraps or scrolls; cut where a word is wider, and at the last row.
TEST(View, EnlargeRequestFitsTheTerminal) {
  const struct {
    TerminalSize size;
    std::string text;
  } cases[] = {
      {{39, 20},
       Lines(
           {"Please enlarge the terminal to at", "least 40x10 (now 39x20).", "Press Ctrl-C to leave without saving."})},
      {{80, 9},
       Lines({"Please enlarge the terminal to at least 40x10 (now 80x9).", "Press Ctrl-C to leave without saving."})},
      {{20, 2}, Lines({"Please enlarge the", "terminal to at"})},
      {{6, 3}, Lines({"Pleas", "e", "enlar"})},
      {{0, 9},
       Lines({"Please enlarge the terminal to at least 40x10 (now 0x9).", "Press Ctrl-C to leave without saving."})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
    std::string out;
    AppendEnlargeRequest(c.size, &out);
    EXPECT_EQ(out, c.text);
  }
}

}  // namespace
