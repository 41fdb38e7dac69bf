// The timer tick of notice on the PC: vector 1Ch, the user timer tick that
// the BIOS timer interrupt calls 1,193,182 / 65,536 times a second.
#include "notice/notice_platform.h"
#include "platform/dos/common/dos_vectors.h"

namespace {

constexpr uint8_t kUserTickVector = 0x1C;

// Set before the vector points at TickInterrupt.
TickWork attached_work;

// A TickAttachment holds a far address as a vector does: segment in the upper
// 16 bits, offset in the lower.
TickAttachment PackFarPointer(FarPointer pointer) {
  return static_cast<uint32_t>(pointer.segment) << 16 | pointer.offset;
}

FarPointer UnpackFarPointer(TickAttachment packed) {
  return FarPointer{static_cast<uint16_t>(packed), static_cast<uint16_t>(packed >> 16)};
}

}  // namespace

// interrupt_handlers.s: the handler of vector 1Ch.
extern "C" void TickInterrupt();

// Called by TickInterrupt with DS=ES=SS of the program, never re-entered.
extern "C" void RunTickWork() { attached_work(); }

// TickInterrupt does not chain: the previous handler gets no ticks while
// ours is attached.
TickAttachment AttachTick(TickWork work) {
  attached_work = work;
  const FarPointer previous = DosGetVector(kUserTickVector);
  DosSetVector(kUserTickVector, HandlerAddress(TickInterrupt));
  return PackFarPointer(previous);
}

void DetachTick(TickAttachment previous) { DosSetVector(kUserTickVector, UnpackFarPointer(previous)); }
