// The test platform of notice: records every call in order, with its
// arguments, keeps the frame, and plays the keyboard and the tick from a
// script. Every test starts with ResetFakeNotice.
#pragma once

#include <stdint.h>

#include <vector>

#include "notice/notice_platform.h"

enum class NoticeCall : uint8_t {
  kSetPictureMode,
  kSetTextMode,
  kCopyPictureToFrame,
  kSetPaletteEntry,
  kAttachTick,
  kDetachTick,
  kKeystrokeWaiting,
  kReadKeystroke,
};

struct NoticeCallRecord {
  NoticeCall call;
  uint8_t entry, red, green, blue;  // kSetPaletteEntry
  TickAttachment attachment;        // kAttachTick: given back; kDetachTick: given
  bool answer;                      // kKeystrokeWaiting: the result
};

// What the keyboard and the timer do while the program runs.
struct NoticeScript {
  int keystrokesTypedAhead;  // already queued when the program starts
  int ticksBeforeKeystroke;  // then, one tick per test that finds no key; after
                             // that many a keystroke arrives
};

// What the vector 1Ch held before the program: AttachTick gives it back.
constexpr TickAttachment kFakeEarlierAttachment = 0xF000FEA5;

struct FakeNotice {
  std::vector<NoticeCallRecord> calls;
  uint8_t frame[kFrameSize];
  TickWork attached;  // the tick work, or nullptr
  int keystrokesQueued;
  int ticksLeft;
};

void ResetFakeNotice(const NoticeScript& script);
const FakeNotice& FakeNoticeState();

// One tick of the timer: runs the attached work, if any.
void FakeNoticeTick();
