// The view as a pure function: which model rows a terminal of each size
// shows, or that it shows the request to enlarge it instead, and the cells
// and text it then shows.
#include "platform/posix/terminal/view.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/posix/terminal/screen_samples.h"

// Beside View, for the EXPECT_EQs: views that show the same.
static bool operator==(const View& a, const View& b) {
  return a.enlargeRequest == b.enlargeRequest && (a.enlargeRequest || (a.top == b.top && a.rows == b.rows));
}

static std::ostream& operator<<(std::ostream& out, const View& view) {
  if (view.enlargeRequest) return out << "the enlarge request";
  return out << "model rows " << view.top << " to " << view.top + view.rows - 1;
}

namespace {

constexpr View kWhole = {false, 0, kScreenRows};
constexpr View kFirst24 = {false, 0, kViewRows};
constexpr View kLast24 = {false, 1, kViewRows};
constexpr View kRequest = {true, 0, 0};

Screen ModelWithCursorOn(int row, bool fullScreen = true) {
  Screen model = BlankScreen(0x07, fullScreen);
  model.cursorRow = static_cast<uint8_t>(row);
  model.cursorColumn = 26;
  return model;
}

TEST(View, FollowsTheSizeOfTheTerminal) {
  const struct {
    const char* name;
    TerminalSize size;
    int cursorRow;  // of the model, 0 to 24
    View view;
  } cases[] = {
      {"80x25", {80, 25}, 24, kWhole},
      {"80x25, cursor on the first row", {80, 25}, 0, kWhole},
      {"132x50", {132, 50}, 24, kWhole},
      {"odd 81x26", {81, 26}, 24, kWhole},
      {"size not known", {0, 0}, 24, kWhole},
      {"rows not known", {80, 0}, 24, kWhole},
      {"80x24, cursor on the last row", {80, 24}, 24, kLast24},
      {"odd 81x24, cursor above the last row", {81, 24}, 23, kFirst24},
      {"odd 81x24, cursor on the last row", {81, 24}, 24, kLast24},
      {"200x24", {200, 24}, 10, kFirst24},
      {"columns not known, 24 rows", {0, 24}, 24, kLast24},
      {"79x25", {79, 25}, 0, kRequest},
      {"80x23", {80, 23}, 0, kRequest},
      {"79x24", {79, 24}, 24, kRequest},
      {"odd 70x20", {70, 20}, 0, kRequest},
      {"40x10", {40, 10}, 24, kRequest},
      {"1x1", {1, 1}, 0, kRequest},
      {"79 columns, rows not known", {79, 0}, 0, kRequest},
      {"columns not known, 23 rows", {0, 23}, 0, kRequest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ViewOf(ModelWithCursorOn(c.cursorRow), c.size), c.view);
  }
}

// Model rows 1 to 24 while the cursor stands on any of them (rows 0 to 23
// here), 2 to 25 while it stands on the last.
TEST(View, On80x24TheRowsAroundTheCursor) {
  for (int cursorRow = 0; cursorRow < kScreenRows; ++cursorRow) {
    SCOPED_TRACE("cursor on row " + std::to_string(cursorRow));
    EXPECT_EQ(ViewOf(ModelWithCursorOn(cursorRow), {80, 24}), cursorRow == 24 ? kLast24 : kFirst24);
  }
}

// An inline model continues the user's normal screen, whatever its size.
TEST(View, InlineModelIsShownWhole) {
  for (TerminalSize size : {TerminalSize{80, 25}, TerminalSize{80, 24}, TerminalSize{40, 10}, TerminalSize{0, 0}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    EXPECT_EQ(ViewOf(ModelWithCursorOn(24, false), size), kWhole);
  }
}

// Every row of its own: its letter in a colour of its own.
Screen RowsOfTheirOwn() {
  Screen model = BlankScreen(0x07, true);
  for (int row = 0; row < kScreenRows; ++row) {
    PutText(&model, row, 0, std::string(kScreenColumns, static_cast<char>('A' + row)),
            static_cast<TextAttribute>(0x10 + row));
  }
  model.cursorRow = 24;
  model.cursorColumn = 26;
  return model;
}

bool SameRow(const Screen& a, int rowOfA, const Screen& b, int rowOfB) {
  for (int column = 0; column < kScreenColumns; ++column) {
    if (a.cells[rowOfA][column] != b.cells[rowOfB][column]) return false;
  }
  return true;
}

TEST(View, WholeViewScreenIsTheModel) {
  const Screen model = RowsOfTheirOwn();
  const Screen shown = ViewScreen(model, kWhole);
  for (int row = 0; row < kScreenRows; ++row) EXPECT_TRUE(SameRow(shown, row, model, row)) << "row " << row;
  EXPECT_EQ(shown.cursorRow, 24);
  EXPECT_EQ(shown.cursorColumn, 26);
  EXPECT_TRUE(shown.fullScreen);
}

TEST(View, LastRowsMoveUpByOneWithTheCursor) {
  const Screen model = RowsOfTheirOwn();
  const Screen shown = ViewScreen(model, ViewOf(model, {80, 24}));
  for (int row = 0; row < kViewRows; ++row) EXPECT_TRUE(SameRow(shown, row, model, row + 1)) << "row " << row;
  for (const Cell& cell : shown.cells[kViewRows]) {
    EXPECT_EQ(cell.character, ' ');
    EXPECT_EQ(cell.attribute, 0x07);
  }
  EXPECT_EQ(shown.cursorRow, 23);
  EXPECT_EQ(shown.cursorColumn, 26);
  EXPECT_TRUE(shown.fullScreen);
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
      {{70, 20},
       Lines({"Please enlarge the terminal to at least 80x24 (now 70x20).", "Press Ctrl-C to leave without saving."})},
      {{40, 10},
       Lines(
           {"Please enlarge the terminal to at least", "80x24 (now 40x10).", "Press Ctrl-C to leave without saving."})},
      {{20, 2}, Lines({"Please enlarge the", "terminal to at"})},
      {{6, 3}, Lines({"Pleas", "e", "enlar"})},
      {{0, 10},
       Lines({"Please enlarge the terminal to at least 80x24 (now 0x10).", "Press Ctrl-C to leave without saving."})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
    std::string out;
    AppendEnlargeRequest(c.size, &out);
    EXPECT_EQ(out, c.text);
  }
}

}  // namespace
