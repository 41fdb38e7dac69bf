#include "platform/posix/terminal/colour_question.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/terminal/restore.h"

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr char kQuestions[] = "\x1b]12;?\x1b\\\x1b[c";

long long MonotonicMilliseconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool RoomForARead(const KeyQueue& keys) {
  return keys.count + static_cast<int>(kKeyReadSize) * kMostDecodedKeys <= kKeyQueueSize;
}

// Waits up to the time for input: 1 when it came, 0 when the time is up, -1
// when the input failed.
int AwaitInput(long long milliseconds) {
  const long long deadline = MonotonicMilliseconds() + milliseconds;
  for (;;) {
    const long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return 0;
    struct pollfd wait = {kInput, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return 0;
    return ready > 0 && (wait.revents & POLLIN) != 0 ? 1 : -1;
  }
}

}  // namespace

bool AskCursorColour(KeyQueue* keys, bool dropped, char (&colour)[kColourTextSize]) {
  WriteAll(kQuestions, sizeof kQuestions - 1);
  const long long deadline = MonotonicMilliseconds() + kAnswerMilliseconds;
  AnswerScanner scanner = {};
  TerminalAnswer answer = TerminalAnswer::kNone;
  while (answer == TerminalAnswer::kNone && RoomForARead(*keys)) {
    const long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) break;
    // A lone Esc typed meanwhile becomes a key after the Esc timeout, as it
    // does while keys are read: a key typed after it is not Alt and that key.
    const bool escapePending = KeyDecoderIsWaiting(keys->decoder);
    const int ready =
        AwaitInput(escapePending && left > kEscapeTimeoutMilliseconds ? kEscapeTimeoutMilliseconds : left);
    if (ready == 0 && escapePending) {
      TakeKeyTimeout(keys, dropped);
      continue;
    }
    if (ready <= 0) break;  // the time is up; a failed input is found by the next key read
    uint8_t bytes[kKeyReadSize];
    const ssize_t count = read(kInput, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t i = 0; i < count && answer == TerminalAnswer::kNone; ++i) answer = ScanAnswerByte(&scanner, bytes[i]);
    TakeKeyBytes(keys, bytes, static_cast<size_t>(count), dropped);
  }
  if (answer != TerminalAnswer::kCursorColour) return false;
  memcpy(colour, scanner.colour, sizeof colour);
  return true;
}
