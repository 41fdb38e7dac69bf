// Fuzzes the reader of compiled terminfo entries.
//
// Input: a mode byte. Bit 0 clear: the rest is an entry built here from the
// input's decisions, as tic writes one, in either format, with repeat_char
// absent, cancelled, xterm's form, another string, or broken (an offset
// beyond the table, a string without its NUL), extended data after it, and
// perhaps cut short; the reader must answer what was built, and malformed
// for any cut into the standard part. Bit 0 set: the rest is read as an
// entry as it is; whatever it answers, the entry with bytes appended must
// answer the same (the reader looks at the standard part only), and no
// prefix shorter than the header may be taken for an entry.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/posix/terminal/terminfo.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr int kRepeatChar = 121;
const char kEcma48Form[] = "%p1%c\x1b[%p2%{1}%-%db";

void PutWord(int value, std::string* bytes) {
  bytes->push_back(static_cast<char>(value & 0xFF));
  bytes->push_back(static_cast<char>((value >> 8) & 0xFF));
}

enum class RepChoice { kAbsent, kCancelled, kEcma48, kOther, kBeyondTable, kUnterminated, kCount };

struct Built {
  std::string bytes;
  size_t standardEnd;  // where the standard part ends and extended data starts
  RepeatCapability expected;
};

Built Build(FuzzInput* input) {
  const bool wide = input->Byte() & 1;
  const int nameSize = input->Below(64);
  const int booleans = input->Below(64);
  const int numbers = input->Below(64);
  const int strings = input->Below(300);
  const RepChoice choice = static_cast<RepChoice>(input->Below(static_cast<int>(RepChoice::kCount)));
  std::string other;
  for (int length = input->Below(24); length > 0; --length) {
    const char byte = static_cast<char>(input->Byte());
    other.push_back(byte == '\0' ? '%' : byte);
  }
  if (choice == RepChoice::kEcma48) other = kEcma48Form;

  // The string table: some strings, then rep (unterminated only as the last).
  std::string table;
  std::vector<int> offsets;
  for (int count = input->Below(8); count > 0; --count) {
    offsets.push_back(static_cast<int>(table.size()));
    for (int length = input->Below(6); length > 0; --length) table.push_back(static_cast<char>('a' + input->Below(26)));
    table.push_back('\0');
  }
  int repOffset = -1;
  RepeatCapability expected = RepeatCapability::kAbsent;
  switch (choice) {
    case RepChoice::kAbsent:
      break;
    case RepChoice::kCancelled:
      repOffset = -2;
      break;
    case RepChoice::kEcma48:
    case RepChoice::kOther:
      repOffset = static_cast<int>(table.size());
      table += other;
      table.push_back('\0');
      expected = other == kEcma48Form ? RepeatCapability::kEcma48 : RepeatCapability::kOther;
      break;
    case RepChoice::kBeyondTable:
      repOffset = static_cast<int>(table.size()) + input->Below(100);
      expected = RepeatCapability::kMalformed;
      break;
    case RepChoice::kUnterminated:
      repOffset = static_cast<int>(table.size());
      table += other.empty() ? "x" : other;
      expected = RepeatCapability::kMalformed;
      break;
    case RepChoice::kCount:
      break;
  }
  if (strings <= kRepeatChar) expected = RepeatCapability::kAbsent;

  Built built;
  std::string& bytes = built.bytes;
  PutWord(wide ? 01036 : 0432, &bytes);
  PutWord(nameSize, &bytes);
  PutWord(booleans, &bytes);
  PutWord(numbers, &bytes);
  PutWord(strings, &bytes);
  PutWord(static_cast<int>(table.size()), &bytes);
  for (int i = 0; i < nameSize; ++i) bytes.push_back(i + 1 == nameSize ? '\0' : 'n');
  for (int i = 0; i < booleans; ++i) bytes.push_back(static_cast<char>(input->Byte() & 1));
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  for (int i = 0; i < numbers * (wide ? 2 : 1); ++i) PutWord(input->Byte(), &bytes);
  for (int i = 0; i < strings; ++i) {
    if (i == kRepeatChar) {
      PutWord(repOffset, &bytes);
    } else {
      const int pick = input->Below(static_cast<int>(offsets.size()) + 2);
      PutWord(pick < static_cast<int>(offsets.size()) ? offsets[static_cast<size_t>(pick)] : -1 - (pick & 1), &bytes);
    }
  }
  bytes += table;
  built.standardEnd = bytes.size();
  for (int length = input->Below(64); length > 0; --length) bytes.push_back(static_cast<char>(input->Byte()));
  built.expected = expected;
  return built;
}

const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

void CheckBuilt(FuzzInput* input) {
  Built built = Build(input);
  const RepeatCapability whole = ParseRepeatCapability(Data(built.bytes), built.bytes.size());
  if (whole != built.expected) FuzzFailure("the reader does not answer what the entry declares");
  const size_t cut = input->Word() % (built.bytes.size() + 1);
  const RepeatCapability shortened = ParseRepeatCapability(Data(built.bytes), cut);
  if (cut < built.standardEnd && shortened != RepeatCapability::kMalformed) {
    FuzzFailure("an entry cut into its standard part is taken for one");
  }
  if (cut >= built.standardEnd && shortened != built.expected) {
    FuzzFailure("an entry cut in its extended data reads differently");
  }
}

void CheckRaw(const uint8_t* data, size_t size) {
  if (size > kMaximumTerminfoEntry) size = kMaximumTerminfoEntry;
  // A copy of exactly the size, so that the sanitizer sees any read past it.
  const std::vector<uint8_t> entry(data, data + size);
  const RepeatCapability answer = ParseRepeatCapability(entry.data(), entry.size());
  if (size < 12 && answer != RepeatCapability::kMalformed) FuzzFailure("less than a header taken for an entry");
  if (answer == RepeatCapability::kMalformed || size + 16 > kMaximumTerminfoEntry) return;
  std::vector<uint8_t> longer = entry;
  longer.insert(longer.end(), 16, 0xA5);
  if (ParseRepeatCapability(longer.data(), longer.size()) != answer) {
    FuzzFailure("bytes after an entry change what it declares");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    CheckRaw(data + 1, size - 1);
  } else {
    FuzzInput input(data + 1, size - 1);
    CheckBuilt(&input);
  }
  return 0;
}
