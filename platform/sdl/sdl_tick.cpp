// The timer operations of notice: the tick is a thread of its own
// (tick_thread.h), and after each run the main thread is woken to show the
// new colours.
#include "notice/notice_platform.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/tick_thread.h"

namespace {

// Nothing else on this platform takes the tick: what AttachTick gives back.
constexpr TickAttachment kNothingAttached = 0;

}  // namespace

TickAttachment AttachTick(TickWork work) {
  PrepareWakeForNewColours();
  StartTicking(work, WakeForNewColours);
  return kNothingAttached;
}

void DetachTick(TickAttachment) { StopTicking(); }
