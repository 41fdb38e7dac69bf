#include "platform/posix/terminal/display.h"

#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/posix/terminal/restore.h"
#include "platform/posix/terminal/screen_writer.h"
#include "platform/posix/terminal/signals.h"
#include "platform/posix/terminal/terminal_type.h"
#include "platform/posix/terminal/view.h"

namespace {

struct Display {
  Screen wanted;  // the last model presented
  bool wantedKnown;
  Screen drawn;  // the model the terminal shows, when shownKnown
  Screen shown;  // the cells the terminal shows: drawn as seen through the view
  bool shownKnown;
  View view = kWholeModel;  // how shown sees drawn; kept while the request is shown, for the offsets to go on
  TerminalProfile profile;
  GlyphTable glyphs;  // profile.glyphs outside UTF-8
  Pen pen;            // the graphic rendition the terminal has now
  bool enlargeRequestShown;
  TerminalSize requestSize;  // the size the request was written for
  std::string output;
};

Display display;

TerminalSize CurrentTerminalSize() {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = {};
  return {size.ws_col, size.ws_row};
}

// Writes the request again only when the size it names has changed.
void AppendEnlargeRequestFor(TerminalSize size) {
  if (!display.enlargeRequestShown || display.requestSize.columns != size.columns ||
      display.requestSize.rows != size.rows) {
    AppendEnlargeRequest(size, &display.output);
    display.pen = Pen{};
    display.enlargeRequestShown = true;
    display.requestSize = size;
  }
  display.shownKnown = false;
}

// A cell that never looks like `cell`, so that the writer draws it.
Cell Unlike(const Cell& cell) { return {static_cast<uint8_t>(cell.character == 'x' ? 'y' : 'x'), cell.attribute}; }

// True when the terminal can move what it shows to `view` by scrolling: the
// view moved by one row only, and its last row is the terminal's.
bool ScrollsTo(const View& view) {
  const View& from = display.view;
  const int moved = view.top - from.top;
  return (moved == 1 || moved == -1) && view.left == from.left && view.rows == from.rows &&
         view.columns == from.columns && view.rows < kScreenRows;
}

// Moves the rows the terminal shows by one row, up (LF on the last row) or
// down (RI on the first): the rows that stay need no drawing. The row
// scrolled in is erased in a colour the writer cannot rely on, so it is
// marked as unlike the view's, which has it drawn whole.
void ScrollView(int top, int rows, const Screen& view) {
  Screen& shown = display.shown;
  const size_t moved = sizeof shown.cells[0] * static_cast<size_t>(rows - 1);
  int newRow;
  if (top > display.view.top) {
    display.output.append("\x1b[");
    display.output.append(std::to_string(rows));
    display.output.append("H\n");
    memmove(shown.cells[0], shown.cells[1], moved);
    newRow = rows - 1;
  } else {
    display.output.append("\x1b[H\x1bM");
    memmove(shown.cells[1], shown.cells[0], moved);
    newRow = 0;
  }
  for (int column = 0; column < kScreenColumns; ++column) {
    shown.cells[newRow][column] = Unlike(view.cells[newRow][column]);
  }
  shown.cursorRow = static_cast<uint8_t>(newRow);
  shown.cursorColumn = 0;
}

void AppendView(const View& view) {
  display.enlargeRequestShown = false;
  display.profile.rows = view.rows;
  display.profile.columns = view.columns;
  const Screen shown = ViewScreen(display.wanted, view);
  if (display.shownKnown && ScrollsTo(view)) ScrollView(view.top, view.rows, shown);
  if (display.shownKnown) {
    WriteScreenUpdate(display.shown, shown, display.profile, &display.pen, &display.output);
  } else {
    display.pen = Pen{};
    WriteScreenRepaint(display.shown.cursorRow, shown, display.profile, &display.pen, &display.output);
  }
  display.shown = shown;
  display.drawn = display.wanted;
  display.view = view;
  display.shownKnown = true;
}

void AppendWanted() {
  if (display.wanted.fullScreen && !FullScreenEntered()) {
    AppendEnterFullScreen(&display.output);
    display.shownKnown = false;
  }
  const TerminalSize size = CurrentTerminalSize();
  const View view = ViewOf(display.view, display.wanted, size);
  if (view.enlargeRequest) {
    AppendEnlargeRequestFor(size);
  } else {
    AppendView(view);
  }
}

bool RowIsBlank(const Screen& screen, int row) {
  for (const Cell& cell : screen.cells[row]) {
    if (cell.character != ' ' && cell.character != 0) return false;
  }
  return true;
}

bool UsesDecGraphics(const GlyphTable& table) {
  for (const TerminalGlyph& glyph : table.glyphs) {
    if (glyph.set == GlyphSet::kDecGraphics) return true;
  }
  return false;
}

}  // namespace

void StartDisplay(const char* codeset) {
  display.output.reserve(32768);
  display.profile.backColourErase = ErasesWithBackground();
  display.profile.repeatsCharacters = RepeatsCharacters();
  display.profile.savesCursorApart = KeepsSavedCursorsApart();
  if (CodesetIsUtf8(codeset)) return;
  BuildGlyphTable(codeset, HasDecSpecialGraphics(), &display.glyphs);
  display.profile.glyphs = &display.glyphs;
  if (UsesDecGraphics(display.glyphs)) RestoreAsciiCharacterSet();
}

void SetShownScreen(const Screen& screen) {
  display.shown = screen;
  display.drawn = screen;
  display.shownKnown = true;
}

void SetPresentedScreen(const Screen& screen) {
  display.wanted = screen;
  display.wantedKnown = true;
}

void DrawPresentedScreen(bool beep) {
  if (TakeRedrawRequest()) display.shownKnown = false;  // resized or resumed: what it shows is unknown
  const bool unchanged = !display.wantedKnown ||
                         (display.shownKnown && memcmp(&display.wanted, &display.drawn, sizeof display.wanted) == 0);
  if (unchanged && !beep) return;
  BeginFrame();
  display.output.clear();
  if (!unchanged) AppendWanted();
  if (beep) display.output.push_back('\a');
  WriteAll(display.output.data(), display.output.size());
  display.output.clear();
  EndFrame();
}

bool FullScreenPending() { return display.wantedKnown && display.wanted.fullScreen && !FullScreenEntered(); }

bool ModelIsHidden() {
  if (display.enlargeRequestShown) return true;
  if (!RedrawRequested() || !display.wantedKnown || !display.wanted.fullScreen) return false;
  return ViewOf(display.view, display.wanted, CurrentTerminalSize()).enlargeRequest;
}

void EndInlineScreen() {
  if (FullScreenEntered() || !display.shownKnown) return;
  const Screen& shown = display.shown;
  if (shown.cursorColumn != 0 || !RowIsBlank(shown, shown.cursorRow)) {
    static const char kNewLine[] = "\x1b[m\r\n";
    WriteAll(kNewLine, sizeof kNewLine - 1);
  }
}
