// What a terminal of a given size shows of the 80x25 model: all of it, the
// part around the cursor, or a request to enlarge the terminal instead. Pure
// functions of the view shown before, the model and the size; the display
// calls them for each frame it draws.
#pragma once

#include <string>

#include "setup/console/screen.h"

// The smallest terminal that shows a part of the model: 40 columns hold the
// save question (39 characters) with the cursor after it; 10 rows show at
// the menu its selection line below Escape and the last seven entries, and at
// a prompt the selection that opened it. A smaller terminal shows the
// request.
constexpr int kMinimumViewColumns = 40;
constexpr int kMinimumViewRows = 10;

// In character cells; 0 where the terminal does not say, which counts as
// large enough for the whole model in that direction.
struct TerminalSize {
  int columns;
  int rows;
};

// Model rows and columns are counted from 0, as Screen counts them. The
// terminal's top left cell shows model cell (top, left).
struct View {
  bool enlargeRequest;  // the request instead of the model; the rest then says nothing
  int top;
  int left;
  int rows;     // model rows shown from top: kScreenRows, or the terminal's rows when it has fewer
  int columns;  // model columns shown from left: kScreenColumns, or the terminal's columns when it has fewer
};

// The view a terminal starts with, and the one of an inline model: all of it
// from the top left.
constexpr View kWholeModel = {false, 0, 0, kScreenRows, kScreenColumns};

// A full-screen model is fitted to the terminal: the view moves from
// `previous` only when the cursor would leave it, by the least that brings
// it back in, and then no further than its last row in use (the lowest row
// not blank, or the cursor's) and, across, than the last column in use on
// the cursor's row allow, so that a screen drawn anew (the menu after a
// prompt) is shown from the top left as far as it fits. In a direction where
// the model fits whole the offset is 0. An inline model (fullScreen false) is
// always shown whole.
View ViewOf(const View& previous, const Screen& model, TerminalSize size);

// The cells and cursor the terminal shows of `model` through `view`: model
// cells from (top, left) on at (0, 0) on, light grey blanks beyond them.
Screen ViewScreen(const Screen& model, const View& view);

// Appends the request to enlarge the terminal and the key that leaves
// instead, after a reset of the colours and a clear: wrapped at words to
// size.columns - 1 (never wrapping or scrolling the terminal), and no more
// lines than size.rows.
void AppendEnlargeRequest(TerminalSize size, std::string* out);
