// The display SETUP.COM needs, brought about at start through int 10h: the
// 80x25 colour text mode on page 0, attribute bit 7 as blink, a visible
// cursor. Only a wrong mode or page changes the screen (setting the mode
// clears it); the cursor shape found goes back at the end.
#pragma once

void PrepareVideo();
void RestoreVideo();
