#include "platform/sdl/notice_layers.h"
#include "platform/sdl/sdl_notice.h"

const NoticeLayer kSdlLayer = {SdlSetPictureMode, SdlSetTextMode, SdlCopyPictureToFrame, SdlSetPaletteEntry,
                               SdlAttachTick,     SdlDetachTick,  SdlKeystrokeWaiting,   SdlReadKeystroke};
