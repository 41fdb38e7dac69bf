#include "platform/fake/notice/notice_fake_platform.h"

#include <string.h>

namespace {

FakeNotice fake;

void Record(NoticeCall call) {
  NoticeCallRecord record{};
  record.call = call;
  fake.calls.push_back(record);
}

}  // namespace

void ResetFakeNotice(const NoticeScript& script) {
  fake.calls.clear();
  memset(fake.frame, 0xEE, sizeof fake.frame);  // neither 0 nor any picture byte
  fake.attached = nullptr;
  fake.keystrokesQueued = script.keystrokesTypedAhead;
  fake.ticksLeft = script.ticksBeforeKeystroke;
}

const FakeNotice& FakeNoticeState() { return fake; }

void FakeNoticeTick() {
  if (fake.attached != nullptr) fake.attached();
}

void SetPictureMode() {
  Record(NoticeCall::kSetPictureMode);
  memset(fake.frame, 0, sizeof fake.frame);
}

void SetTextMode() { Record(NoticeCall::kSetTextMode); }

void CopyPictureToFrame(const uint8_t* picture) {
  Record(NoticeCall::kCopyPictureToFrame);
  memcpy(fake.frame, picture, sizeof fake.frame);
}

void SetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  NoticeCallRecord record{};
  record.call = NoticeCall::kSetPaletteEntry;
  record.entry = entry;
  record.red = red;
  record.green = green;
  record.blue = blue;
  fake.calls.push_back(record);
}

TickAttachment AttachTick(TickWork work) {
  NoticeCallRecord record{};
  record.call = NoticeCall::kAttachTick;
  record.attachment = kFakeEarlierAttachment;
  fake.calls.push_back(record);
  fake.attached = work;
  return kFakeEarlierAttachment;
}

void DetachTick(TickAttachment previous) {
  NoticeCallRecord record{};
  record.call = NoticeCall::kDetachTick;
  record.attachment = previous;
  fake.calls.push_back(record);
  fake.attached = nullptr;
}

// A test that finds no key lets one tick pass; the scripted keystroke arrives
// after the last of them, so the next test finds it.
bool KeystrokeWaiting() {
  NoticeCallRecord record{};
  record.call = NoticeCall::kKeystrokeWaiting;
  record.answer = fake.keystrokesQueued > 0;
  fake.calls.push_back(record);
  if (!record.answer) {
    if (fake.ticksLeft > 0) {
      --fake.ticksLeft;
      FakeNoticeTick();
    }
    if (fake.ticksLeft == 0) ++fake.keystrokesQueued;
  }
  return record.answer;
}

void ReadKeystroke() {
  Record(NoticeCall::kReadKeystroke);
  if (fake.keystrokesQueued > 0) --fake.keystrokesQueued;
}
