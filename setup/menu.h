// The menu screen of setup, drawn from the working record by writing alone.
#pragma once

#include "setup/config_record.h"
#include "setup/console/text_console.h"

// Clears the screen and draws the whole menu: title block on rows 1-3, the
// rule on row 5, the twelve items on rows 8-19, the exit line on row 20 and
// "Your selection: " on row 22 (rows counted from 1). Leaves the cursor right
// behind that prompt (row 22, column 17) with foreground 9 on background 0.
void DrawMenu(TextConsole* console, const ConfigRecord& record);
