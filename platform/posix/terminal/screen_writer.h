// Turns the screen model into the ECMA-48 (xterm) bytes that make a terminal
// show it, sending only what changed.
//
// Full-screen models (fullScreen true) are drawn at absolute positions from
// the top left of the terminal, every colour explicit. Inline models
// (fullScreen false) continue the user's normal screen: row 0 is the line the
// cursor stood on at start, the writer moves only relatively (LF to go down,
// so that the terminal scrolls as needed), writes no row below the cursor's,
// and shows foreground 7 and background 0 in the terminal's own default
// colours so that plain text looks like the user's other output.
//
// Characters always go out as the UTF-8 of their code page 437 glyph, so no
// byte of the model ever reaches the terminal as a control code. A cell in
// the last column is written only as the last thing on its row, so the
// terminal never wraps or scrolls because of it.
#pragma once

#include <stdint.h>

#include <string>

#include "setup/console/screen.h"

// Appends the bytes that change the terminal from showing `shown` to showing
// `wanted`, cursor included.
// Pre: the terminal shows shown's cells, its cursor stands at shown's cursor
// and its graphic rendition is the default (SGR 0).
// Post: it shows wanted's cells and cursor, graphic rendition the default.
// Cells that look the same are not rewritten (a blank differs from another
// blank only by its background). When the two models differ in fullScreen,
// the whole of `wanted` is drawn as by WriteScreenRepaint.
void WriteScreenUpdate(const Screen& shown, const Screen& wanted, std::string* out);

// Appends the bytes that draw all of `wanted` whatever the terminal showed:
// a full-screen model clears the terminal first; an inline model rewrites its
// rows from row 0 to the cursor's, starting from the line `cursorRow` (the
// row of the terminal's cursor in the model, its column unknown).
// Pre and post: graphic rendition the default.
void WriteScreenRepaint(uint8_t cursorRow, const Screen& wanted, std::string* out);
