// The key queue as a pure function from the bytes read (and whether the model
// can be seen) to the keys the program takes.
#include "platform/posix/terminal/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Keystroke kEsc = 0x011B;

void Take(KeyQueue* queue, const std::string& bytes, bool dropped = false) {
  TakeKeyBytes(queue, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dropped);
}

// The characters of the keys queued, oldest first; Esc as 'E'.
std::string Characters(KeyQueue* queue) {
  std::string characters;
  Keystroke key;
  while (TakeQueuedKey(queue, &key)) characters += key == kEsc ? 'E' : static_cast<char>(KeystrokeCharacter(key));
  return characters;
}

TEST(KeyQueue, KeysComeOutInTheOrderTyped) {
  KeyQueue queue{};
  Take(&queue, "ab");
  Take(&queue, "\003c");
  EXPECT_EQ(Characters(&queue), "ab\003c");  // Ctrl-C is an ordinary key while the model shows
  EXPECT_FALSE(queue.inputEnded);
}

// Typed ASCII characters, which the queue takes without the decoder, come
// out as the decoder gives them, before, inside and after sequences, UTF-8
// and control strings, in one read or split anywhere.
TEST(KeyQueue, TakesTheKeysTheDecoderGives) {
  const std::string bytes = std::string("ab\x1b[Ac\xc3\xa9") + "d\x1bx\x1b]0;t\x07" + "e\x1b\x1b\x01" + "f~ \x7f\r";
  KeyDecoder decoder{};
  std::vector<Keystroke> decoded;
  for (char byte : bytes) {
    const DecodedKeys keys = DecodeKeyByte(&decoder, static_cast<uint8_t>(byte));
    decoded.insert(decoded.end(), keys.keys, keys.keys + keys.count);
  }
  for (size_t split = 0; split <= bytes.size(); ++split) {
    SCOPED_TRACE(split);
    KeyQueue queue{};
    Take(&queue, bytes.substr(0, split));
    Take(&queue, bytes.substr(split));
    std::vector<Keystroke> queued;
    for (Keystroke key; TakeQueuedKey(&queue, &key);) queued.push_back(key);
    EXPECT_EQ(queued, decoded);
  }
}

TEST(KeyQueue, LoneEscIsAKeyAfterTheTimeout) {
  KeyQueue queue{};
  Take(&queue, "\x1b");
  EXPECT_EQ(Characters(&queue), "");
  TakeKeyTimeout(&queue, false);
  EXPECT_EQ(Characters(&queue), "E");
}

// While the model cannot be seen keys are dropped; Ctrl-C, which the request
// names, ends the input, empties the queue and takes no byte after it.
TEST(KeyQueue, DroppedKeysAndTheLeaveKey) {
  const struct {
    const char* name;
    std::string before;  // queued while the model shows
    std::string hidden;  // typed while it cannot be seen
    std::string keys;
    bool ended;
  } cases[] = {
      {"keys dropped", "", "c1\r", "", false},
      {"Ctrl-C ends the input", "", "x\x03y", "", true},
      {"Ctrl-C empties the queue", "ab", "\x03", "", true},
      {"keys before the request stay", "ab", "c", "ab", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyQueue queue{};
    Take(&queue, c.before);
    Take(&queue, c.hidden, true);
    Take(&queue, "z");  // after the end, not taken
    EXPECT_EQ(queue.inputEnded, c.ended);
    EXPECT_EQ(Characters(&queue), c.keys + (c.ended ? "" : "z"));
  }
}

TEST(KeyQueue, EndOfInputKeepsTheKeysAndALastEsc) {
  const struct {
    bool dropped;
    std::string keys;
  } cases[] = {{false, "aE"}, {true, "a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped ? "dropped" : "shown");
    KeyQueue queue{};
    Take(&queue, "a\x1b");
    EndKeyInput(&queue, c.dropped);
    EXPECT_TRUE(queue.inputEnded);
    EXPECT_EQ(Characters(&queue), c.keys);
  }
}

std::string Letters(int first, int count) {
  std::string letters;
  for (int i = first; i < first + count; ++i) letters += static_cast<char>('a' + i % 26);
  return letters;
}

// Oldest first across the end of the ring; what does not fit is lost.
TEST(KeyQueue, HoldsUpToItsSizeInOrder) {
  constexpr int kFirst = kKeyQueueSize - 56;
  KeyQueue queue{};
  Take(&queue, Letters(0, kFirst));
  Keystroke key;
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(TakeQueuedKey(&queue, &key));
  EXPECT_EQ(KeystrokeCharacter(key), 'a' + 149 % 26);
  Take(&queue, Letters(kFirst, 250));  // room for 206
  EXPECT_EQ(Characters(&queue), Letters(150, kKeyQueueSize));
}

}  // namespace
