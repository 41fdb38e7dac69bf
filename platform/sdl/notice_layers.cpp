#include "platform/sdl/notice_layers.h"

namespace {

// Set before the tick starts and never again, so the tick thread reads it
// without a lock.
const NoticeLayer* layer = &kSdlLayer;

}  // namespace

void UseNoticeLayer(const NoticeLayer* chosen) { layer = chosen; }

void SetPictureMode() { layer->setPictureMode(); }
void SetTextMode() { layer->setTextMode(); }
void CopyPictureToFrame(const uint8_t* picture) { layer->copyPictureToFrame(picture); }
void SetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  layer->setPaletteEntry(entry, red, green, blue);
}
TickAttachment AttachTick(TickWork work) { return layer->attachTick(work); }
void DetachTick(TickAttachment previous) { layer->detachTick(previous); }
bool KeystrokeWaiting() { return layer->keystrokeWaiting(); }
void ReadKeystroke() { layer->readKeystroke(); }
