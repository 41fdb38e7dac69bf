// A display that goes away under notice (the X server ends, or the client is
// killed off it): Xlib's own answer is to print two lines and call exit()
// from whichever thread noticed, the tick thread included.
#pragma once

// From now on a broken connection to the X server stops the tick, prints one
// line naming the display and ends the process with exit code 1. Once SDL's
// video is up (Xlib is loaded by then); does nothing on other displays.
void EndOnLostDisplay();
