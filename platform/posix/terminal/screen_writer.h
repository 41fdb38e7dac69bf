// Turns the screen model into the ECMA-48 (xterm) bytes that make a terminal
// show it, sending only what changed, in as few bytes as it finds.
//
// Full-screen models (fullScreen true) are drawn at absolute positions from
// the top left of the terminal, every colour explicit. Inline models
// (fullScreen false) continue the user's normal screen: row 0 is the line the
// cursor stood on at start, the writer moves only relatively (CR LF to go
// down, so that every line starts in the first column and the terminal
// scrolls as needed), writes no row below the cursor's, and shows foreground
// 7 and background 0 in the terminal's own default colours so that plain text
// looks like the user's other output.
//
// Characters go out as the profile's glyph table has them (charset.h): the
// UTF-8 of their code page 437 glyph by default, so no byte of the model ever
// reaches the terminal as a control code. Where the table draws glyphs in
// DEC special graphics, every frame ends with ASCII designated as G0. A cell in
// the last column drawn is written only as the last thing on its row, so the
// terminal never wraps or scrolls because of it.
//
// A full-screen frame that leaves the cursor where it found it may, where the
// profile allows it, save the cursor first (DECSC, ESC 7) and restore it at
// the end (DECRC, ESC 8) in place of a move back. DECRC gives back the
// graphic rendition saved with the position, which the writer then has as
// its pen. The writer saves only with ASCII as G0 and restores only after
// designating ASCII again, as not every terminal saves the designation, and
// only after a carriage return where a glyph in the last column may have left
// a wrap pending, as not every terminal clears that either (libvterm keeps
// it).
//
// Where the profile allows REP, a glyph is followed by REP for the same
// cells after it: never past the last column drawn nor up to the one before
// it (libvterm would then take a wrap as pending), and only right after the
// glyph, so that whatever a terminal takes as the character to repeat, it is
// the glyph, in the same rendition and set.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/posix/terminal/charset.h"
#include "setup/console/screen.h"

// What the writer knows of the terminal it draws on.
struct TerminalProfile {
  // Model rows drawn, from row 0: 25, or the terminal's rows when it has
  // fewer. Rows below are not drawn; the cursor is never placed below them.
  int rows = kScreenRows;
  // An erase fills with the current background colour. False (GNU screen's
  // default): erased cells take the terminal's own default background, so
  // black cells are written as blanks instead.
  bool backColourErase = true;
  // Model columns drawn, from column 0: 80, or the terminal's columns when it
  // has fewer. Columns beyond are not drawn; the cursor is never placed there.
  int columns = kScreenColumns;
  // The bytes of each glyph in the locale's character set; null: UTF-8.
  const GlyphTable* glyphs = nullptr;
  // REP (CSI Ps b) repeats the glyph just written (terminal_type.h).
  bool repeatsCharacters = false;
  // DECSC on the alternate screen leaves the shell's saved cursor alone
  // (terminal_type.h): the writer may save and restore the cursor.
  bool savesCursorApart = true;
};

// The graphic rendition the terminal has now, as the writer last left it.
// A value-initialised Pen ({}) means unknown: the writer then sets it in full
// before it writes a cell.
struct Pen {
  static constexpr uint8_t kDefaultColour = 0xFF;  // the terminal's own foreground or background

  bool known = false;      // false: the terminal may have any rendition, the fields say nothing
  uint8_t foreground = 0;  // CGA colour 0 to 15, or kDefaultColour
  uint8_t background = 0;  // CGA colour 0 to 7, or kDefaultColour
  bool blink = false;      // nothing else (bold, underline, inverse...) is ever set
};

// Appends the bytes that change the terminal from showing `shown` to showing
// `wanted`, cursor included.
// Pre: the terminal shows shown's cells, its cursor stands at shown's cursor
// (row and column clamped to the profile's) and its graphic rendition is *pen.
// Post: it shows wanted's cells of the profile's rows and wanted's cursor
// (clamped likewise); *pen is its graphic rendition now, which the writer
// leaves as it last needed it, not the default.
// Cells that look the same are not rewritten (a blank differs from another
// blank only by its background). When the two models differ in fullScreen,
// the whole of `wanted` is drawn as by WriteScreenRepaint.
void WriteScreenUpdate(const Screen& shown, const Screen& wanted, const TerminalProfile& profile, Pen* pen,
                       std::string* out);

// Appends the bytes that draw all of `wanted` whatever the terminal showed:
// a full-screen model clears the terminal first; an inline model rewrites its
// rows from row 0 to the cursor's, starting from the line `cursorRow` (the
// row of the terminal's cursor in the model, its column unknown).
// Pre: the terminal's graphic rendition is *pen (Pen{} when not known).
// Post: as for WriteScreenUpdate.
void WriteScreenRepaint(uint8_t cursorRow, const Screen& wanted, const TerminalProfile& profile, Pen* pen,
                        std::string* out);
