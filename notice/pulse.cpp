#include "notice/pulse.h"

#include "notice/notice_platform.h"

PulseChannel pulse16;
PulseChannel pulse3;

void StepPulse(PulseChannel* channel) {
  if (channel->rising) {
    channel->level = static_cast<int16_t>(channel->level + channel->step);
    if (channel->level > channel->top) {
      channel->rising = false;
      channel->level = channel->top;
    }
  } else {
    channel->level = static_cast<int16_t>(channel->level - channel->step);
    if (channel->level < 0) {
      channel->rising = true;
      channel->level = 0;
    }
  }
}

void StartPulseChannels() {
  pulse16 = kPulse16Start;
  pulse3 = kPulse3Start;
}

static void ShowGrey(uint8_t entry, int16_t level) {
  const uint8_t grey = static_cast<uint8_t>(level);
  SetPaletteEntry(entry, grey, grey, grey);
}

void TickHandler() {
  ShowGrey(kPulse16Entry, pulse16.level);
  ShowGrey(kPulse3Entry, pulse3.level);
  StepPulse(&pulse16);
  StepPulse(&pulse3);
}
