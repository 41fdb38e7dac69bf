#include "platform/posix/terminal/key_queue.h"

namespace {

// Queues the key (lost when the queue is full) or drops it; a dropped
// kLeaveKey ends the input and empties the queue.
void TakeKey(KeyQueue* queue, Keystroke key, bool dropped) {
  if (!dropped) {
    if (queue->count < kKeyQueueSize) queue->keys[KeyQueueIndex(queue->first + queue->count++)] = key;
  } else if (KeystrokeCharacter(key) == kLeaveKey) {
    queue->inputEnded = true;
    queue->count = 0;
  }
}

void TakeDecodedKeys(KeyQueue* queue, const DecodedKeys& decoded, bool dropped) {
  for (int i = 0; i < decoded.count; ++i) TakeKey(queue, decoded.keys[i], dropped);
}

// Queues the typed ASCII characters from bytes[i] on, as many as there is
// room for, in one loop: most of a paste. Returns the index after them.
size_t QueueTypedAsciiRun(KeyQueue* queue, const uint8_t* bytes, size_t i, size_t count) {
  if (queue->decoder.state != KeyDecoderState::kGround) return i;
  const size_t room = static_cast<size_t>(kKeyQueueSize - queue->count);
  const size_t end = count - i < room ? count : i + room;
  int tail = queue->first + queue->count;
  for (; i < end && IsPrintableAscii(bytes[i]); ++i) queue->keys[KeyQueueIndex(tail++)] = AsciiKeystroke(bytes[i]);
  queue->count = tail - queue->first;
  return i;
}

}  // namespace

void TakeKeyBytes(KeyQueue* queue, const uint8_t* bytes, size_t count, bool dropped) {
  for (size_t i = 0; i < count && !queue->inputEnded;) {
    if (!dropped) i = QueueTypedAsciiRun(queue, bytes, i, count);
    if (i == count) break;
    const uint8_t byte = bytes[i++];
    if (IsTypedAscii(queue->decoder, byte)) {
      TakeKey(queue, AsciiKeystroke(byte), dropped);
    } else {
      TakeDecodedKeys(queue, DecodeKeyByte(&queue->decoder, byte, queue->charset), dropped);
    }
  }
}

void TakeKeyTimeout(KeyQueue* queue, bool dropped) {
  TakeDecodedKeys(queue, DecodeKeyTimeout(&queue->decoder, queue->charset), dropped);
}

void EndKeyInput(KeyQueue* queue, bool dropped) {
  queue->inputEnded = true;
  TakeKeyTimeout(queue, dropped);
}
