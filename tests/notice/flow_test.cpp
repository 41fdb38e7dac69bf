// The program's flow on the fake platform: the order of its operations, what
// each is given, and what is left behind.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "notice/notice_flow.h"
#include "notice/picture/notice_picture.h"
#include "notice/pulse.h"
#include "platform/fake/notice/notice_fake_platform.h"

namespace {

struct FlowCase {
  const char* name;
  NoticeScript script;
};

// clang-format off
const FlowCase kFlowCases[] = {
  {"a key typed before the start",         {1, 0}},
  {"two keys typed ahead",                 {2, 0}},
  {"a key before the first tick",          {0, 0}},
  {"a key after five ticks",               {0, 5}},
  {"a key after two full pulse cycles",    {0, 924}},
};
// clang-format on

// One letter per call, so that a whole run reads as a line: M picture mode,
// 3 and 6 the palette writes of entries 3 and 16 (x any other), C copy,
// A attach, w a test that finds no key, K one that does, R read, D detach,
// T text mode.
std::string CallLetters(const std::vector<NoticeCallRecord>& calls) {
  std::string letters;
  for (const NoticeCallRecord& record : calls) {
    switch (record.call) {
      case NoticeCall::kSetPictureMode:
        letters += 'M';
        break;
      case NoticeCall::kSetTextMode:
        letters += 'T';
        break;
      case NoticeCall::kCopyPictureToFrame:
        letters += 'C';
        break;
      case NoticeCall::kAttachTick:
        letters += 'A';
        break;
      case NoticeCall::kDetachTick:
        letters += 'D';
        break;
      case NoticeCall::kReadKeystroke:
        letters += 'R';
        break;
      case NoticeCall::kKeystrokeWaiting:
        letters += record.answer ? 'K' : 'w';
        break;
      case NoticeCall::kSetPaletteEntry:
        letters += record.entry == 3 ? '3' : record.entry == 16 ? '6' : 'x';
        break;
    }
  }
  return letters;
}

// Every tick while waiting writes 16 then 3; the key ends the wait.
std::string ExpectedLetters(const NoticeScript& script) {
  std::string letters = "M36CA";
  if (script.keystrokesTypedAhead == 0) {
    for (int tick = 0; tick < script.ticksBeforeKeystroke; ++tick) letters += "w63";
    if (script.ticksBeforeKeystroke == 0) letters += 'w';
  }
  return letters + "KRDT";
}

std::vector<NoticeCallRecord> PaletteWrites(const std::vector<NoticeCallRecord>& calls) {
  std::vector<NoticeCallRecord> writes;
  for (const NoticeCallRecord& record : calls) {
    if (record.call == NoticeCall::kSetPaletteEntry) writes.push_back(record);
  }
  return writes;
}

void ExpectGrey(const NoticeCallRecord& write, int entry, int grey, const std::string& where) {
  EXPECT_EQ(write.entry, entry) << where;
  EXPECT_EQ(write.red, grey) << where;
  EXPECT_EQ(write.green, grey) << where;
  EXPECT_EQ(write.blue, grey) << where;
}

TEST(RunNotice, CallsItsOperationsInOrder) {
  for (const FlowCase& c : kFlowCases) {
    ResetFakeNotice(c.script);
    EXPECT_EQ(RunNotice(), 0) << c.name;
    EXPECT_EQ(CallLetters(FakeNoticeState().calls), ExpectedLetters(c.script)) << c.name;
  }
}

TEST(RunNotice, ShowsTheStartingColoursThenThePulse) {
  for (const FlowCase& c : kFlowCases) {
    ResetFakeNotice(c.script);
    pulse16 = {5, true, 1, 9};  // whatever an earlier run left: started afresh
    pulse3 = {7, false, 3, 8};
    RunNotice();
    const std::vector<NoticeCallRecord> writes = PaletteWrites(FakeNoticeState().calls);
    ASSERT_GE(writes.size(), 2u) << c.name;
    ExpectGrey(writes[0], 3, 0, std::string(c.name) + ": black before the picture");
    ExpectGrey(writes[1], 16, 63, std::string(c.name) + ": white before the picture");
    if (writes.size() >= 6) {
      ExpectGrey(writes[2], 16, 63, std::string(c.name) + ": first tick, 16 again");
      ExpectGrey(writes[3], 3, 0, std::string(c.name) + ": first tick, 3 again");
      ExpectGrey(writes[4], 16, 57, std::string(c.name) + ": second tick, 16");
      ExpectGrey(writes[5], 3, 2, std::string(c.name) + ": second tick, 3");
    }
  }
}

TEST(RunNotice, DrawsThePictureAndDetachesWhatItAttached) {
  for (const FlowCase& c : kFlowCases) {
    ResetFakeNotice(c.script);
    RunNotice();
    const FakeNotice& fake = FakeNoticeState();
    EXPECT_EQ(memcmp(fake.frame, NoticePicture, kNoticePictureSize), 0) << c.name;
    EXPECT_EQ(fake.attached, nullptr) << c.name;
    for (const NoticeCallRecord& record : fake.calls) {
      if (record.call == NoticeCall::kDetachTick) {
        EXPECT_EQ(record.attachment, kFakeEarlierAttachment) << c.name;
      }
    }
  }
}

TEST(RunNotice, ConsumesExactlyOneKeystroke) {
  for (const FlowCase& c : kFlowCases) {
    ResetFakeNotice(c.script);
    RunNotice();
    const int typed = c.script.keystrokesTypedAhead > 0 ? c.script.keystrokesTypedAhead : 1;
    EXPECT_EQ(FakeNoticeState().keystrokesQueued, typed - 1) << c.name;
  }
}

}  // namespace
