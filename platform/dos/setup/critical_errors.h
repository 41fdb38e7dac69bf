// The critical error vector, int 24h, of SETUP.COM: set before the first file
// call, so that a device fault fails the call instead of asking the user, and
// put back before the program ends.
#pragma once

void FailCriticalErrors();
void RestoreCriticalErrors();
