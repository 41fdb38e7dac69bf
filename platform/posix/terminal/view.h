// What a terminal of a given size shows of the 80x25 model: all of it, 24 of
// its rows, or a request to enlarge the terminal instead. Pure functions of
// the model and the size; the display calls them for each frame it draws.
#pragma once

#include <string>

#include "setup/console/screen.h"

// A terminal one row short of the model (80x24, the default size of most
// terminals) shows 24 model rows that follow the cursor; a smaller one, or one
// narrower than 80 columns, shows the request.
constexpr int kViewRows = kScreenRows - 1;

// In character cells; 0 where the terminal does not say, which never counts
// as too small.
struct TerminalSize {
  int columns;
  int rows;
};

// Model rows are counted from 0, as Screen counts them.
struct View {
  bool enlargeRequest;  // the request instead of the model; top and rows then say nothing
  int top;              // the model row on the terminal's first row: 0, or 1 on 24 rows with the cursor on row 24
  int rows;             // model rows shown from top: kScreenRows, or kViewRows on a terminal of 24 rows
};

// A full-screen model is fitted to the terminal; an inline one (fullScreen
// false) is always shown whole from row 0.
View ViewOf(const Screen& model, TerminalSize size);

// The cells and cursor the terminal shows of `model` through `view`: model
// rows from view.top on at rows 0 on, light grey blanks below them.
Screen ViewScreen(const Screen& model, const View& view);

// Appends the request to enlarge the terminal and the key that leaves
// instead, after a reset of the colours and a clear: wrapped at words to
// size.columns - 1 (never wrapping or scrolling the terminal), and no more
// lines than size.rows.
void AppendEnlargeRequest(TerminalSize size, std::string* out);
