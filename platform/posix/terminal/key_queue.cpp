#include "platform/posix/terminal/key_queue.h"

namespace {

void QueueKeys(KeyQueue* queue, const DecodedKeys& decoded) {
  for (int i = 0; i < decoded.count && queue->count < kKeyQueueSize; ++i) {
    queue->keys[KeyQueueIndex(queue->first + queue->count++)] = decoded.keys[i];
  }
}

void TakeDecodedKeys(KeyQueue* queue, const DecodedKeys& decoded, bool dropped) {
  if (!dropped) {
    QueueKeys(queue, decoded);
    return;
  }
  for (int i = 0; i < decoded.count; ++i) {
    if (KeystrokeCharacter(decoded.keys[i]) == kLeaveKey) {
      queue->inputEnded = true;
      queue->count = 0;
    }
  }
}

}  // namespace

void TakeKeyBytes(KeyQueue* queue, const uint8_t* bytes, size_t count, bool dropped) {
  for (size_t i = 0; i < count && !queue->inputEnded; ++i) {
    TakeDecodedKeys(queue, DecodeKeyByte(&queue->decoder, bytes[i], queue->charset), dropped);
  }
}

void TakeKeyTimeout(KeyQueue* queue, bool dropped) {
  TakeDecodedKeys(queue, DecodeKeyTimeout(&queue->decoder, queue->charset), dropped);
}

void EndKeyInput(KeyQueue* queue, bool dropped) {
  queue->inputEnded = true;
  TakeKeyTimeout(queue, dropped);
}
