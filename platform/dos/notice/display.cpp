// The display of notice on the PC: BIOS video service (int 10h) and the
// mode 13h frame at A000h:0000h.
#include <stdint.h>

#include "notice/notice_platform.h"
#include "platform/dos/common/bios_video.h"

namespace {

uint16_t DataSegment() {
  uint16_t segment;
  asm("mov %%ds, %0" : "=r"(segment));
  return segment;
}

// Copies count bytes, ascending, from source_segment:source_offset to
// destination_segment:0. DS and ES are put back before compiled code runs
// again.
void CopyFar(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment, uint16_t count) {
  uint32_t si = source_offset, di = 0, cx = count;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "mov %[source], %%ds\n\t"
      "mov %[destination], %%es\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+S"(si), "+D"(di), "+c"(cx)
      : [source] "r"(source_segment), [destination] "r"(destination_segment)
      : "memory");
}

}  // namespace

void SetPictureMode() { BiosSetVideoMode(kPictureMode); }

void SetTextMode() { BiosSetVideoMode(kColourTextMode); }

// The picture lies in a segment of its own below the near segment: its
// address is a displacement from DS:0, negative, paragraph aligned in the
// image (see notice_exe.ld).
void CopyPictureToFrame(const uint8_t* picture) {
  const int32_t displacement = static_cast<int32_t>(reinterpret_cast<uintptr_t>(picture));
  const uint16_t segment = static_cast<uint16_t>(DataSegment() + (displacement >> 4));
  const uint16_t offset = static_cast<uint16_t>(displacement & 0xF);
  CopyFar(segment, offset, kPictureSegment, static_cast<uint16_t>(kFrameSize));
}

void SetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  BiosSetDacEntry(entry, red, green, blue);
}
