// The keys read from the terminal and not yet taken by the program: decoded
// as the bytes come, queued in order, or dropped while the user cannot see
// the model. Pure: the caller reads the bytes and says whether keys are
// dropped (display.h's ModelIsHidden).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/posix/terminal/key_decoder.h"
#include "setup/setup_platform.h"

// The most bytes given to TakeKeyBytes at once: as much as a pseudo-terminal
// holds for its reader (Linux keeps 4 KiB), so that a paste takes one read
// for each time the terminal fills up. Bytes are read only when the queue is
// empty, and the queue holds every key one read may complete.
constexpr size_t kKeyReadSize = 4096;
constexpr int kKeyQueueSize = static_cast<int>(kKeyReadSize) * kMostDecodedKeys;
static_assert((kKeyQueueSize & (kKeyQueueSize - 1)) == 0, "a ring index is a mask");

// How long a byte that may begin a sequence (a lone ESC, most often) waits
// for the rest before TakeKeyTimeout makes it a key: a terminal sends a
// sequence in one burst, a user types slower.
constexpr int kEscapeTimeoutMilliseconds = 25;

// Ctrl-C: named by the request to enlarge the terminal; while keys are
// dropped it ends the input, so that the program ends without saving.
constexpr uint8_t kLeaveKey = 3;

// Value-initialised ({}): empty, input not ended.
struct KeyQueue {
  KeyDecoder decoder;
  const KeyCharset* charset;  // the 8-bit set typed characters also come in; null: UTF-8 only
  Keystroke keys[kKeyQueueSize];
  int first, count;
  bool inputEnded;  // no more bytes are taken; the keys queued are still taken
};

// Decodes and queues the bytes, stopping at the end of the input; keys beyond
// the queue's room are lost. With `dropped`, the keys are dropped instead,
// and kLeaveKey ends the input and empties the queue.
void TakeKeyBytes(KeyQueue* queue, const uint8_t* bytes, size_t count, bool dropped);

// No byte came within the Esc timeout: a pending Esc becomes a key
// (DecodeKeyTimeout), queued or dropped likewise.
void TakeKeyTimeout(KeyQueue* queue, bool dropped);

// The input ended (end of file, a hang-up, a failed read); a last Esc still
// counts.
void EndKeyInput(KeyQueue* queue, bool dropped);

// The place in the ring of the key `position` keys after its start.
inline int KeyQueueIndex(int position) { return position & (kKeyQueueSize - 1); }

// Takes the oldest key queued; false when there is none. Inline: it is the
// step of every key read.
inline bool TakeQueuedKey(KeyQueue* queue, Keystroke* key) {
  if (queue->count == 0) return false;
  *key = queue->keys[queue->first];
  queue->first = KeyQueueIndex(queue->first + 1);
  --queue->count;
  return true;
}
