// The BIOS keyboard queue in the BIOS data area (segment 0040h), written the
// way the keyboard interrupt (int 09h) writes it.
#pragma once

#include <stdint.h>

#include "platform/dos/common/far_memory.h"

constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kQueueHead = 0x1A;   // offset of the next keystroke to read
constexpr uint16_t kQueueTail = 0x1C;   // offset where the next keystroke goes
constexpr uint16_t kQueueStart = 0x80;  // offsets of the queue's first byte and end
constexpr uint16_t kQueueEnd = 0x82;
constexpr uint16_t kBreakFlag = 0x71;  // bit 7 set by Ctrl-Break

inline uint16_t BiosDataWord(uint16_t offset) {
  uint16_t word;
  FarRead(kBiosDataSegment, offset, &word, 2);
  return word;
}

inline void SetBiosDataWord(uint16_t offset, uint16_t word) { FarWrite(kBiosDataSegment, offset, &word, 2); }

// Appends one keystroke (scan code high, character low); false when full.
inline bool QueueKeystroke(uint16_t key) {
  const uint16_t tail = BiosDataWord(kQueueTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next == BiosDataWord(kQueueEnd)) next = BiosDataWord(kQueueStart);
  if (next == BiosDataWord(kQueueHead)) return false;
  SetBiosDataWord(tail, key);
  SetBiosDataWord(kQueueTail, next);
  return true;
}

inline void EmptyQueue() {
  const uint16_t start = BiosDataWord(kQueueStart);
  SetBiosDataWord(kQueueHead, start);
  SetBiosDataWord(kQueueTail, start);
}

// What the BIOS does on Ctrl-Break before it calls int 1Bh: the break flag
// set, the queue emptied, then the keystroke 0000h queued.
inline void QueueBreakKeystroke() {
  uint8_t flag;
  FarRead(kBiosDataSegment, kBreakFlag, &flag, 1);
  flag = static_cast<uint8_t>(flag | 0x80);
  FarWrite(kBiosDataSegment, kBreakFlag, &flag, 1);
  EmptyQueue();
  QueueKeystroke(0x0000);
}
