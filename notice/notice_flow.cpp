#include "notice/notice_flow.h"

#include "notice/notice_platform.h"
#include "notice/picture/notice_picture.h"
#include "notice/pulse.h"

// The grey levels the channels start at, shown before the first tick.
static void ShowStartingColours() {
  SetPaletteEntry(kPulse3Entry, 0, 0, 0);
  SetPaletteEntry(kPulse16Entry, 63, 63, 63);
}

int RunNotice() {
  // The mode switch loads the default palette, so it comes before our writes.
  SetPictureMode();
  ShowStartingColours();
  StartPulseChannels();
  CopyPictureToFrame(NoticePicture);

  // From here the tick alone owns the palette and the channels.
  const TickAttachment held = AttachTick(TickHandler);
  while (!KeystrokeWaiting()) {
  }
  ReadKeystroke();
  DetachTick(held);

  // Detached first, so no palette write lands on the text screen.
  SetTextMode();
  return 0;
}
