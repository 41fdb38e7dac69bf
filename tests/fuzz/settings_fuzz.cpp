// Fuzzes the command line's settings: NAME=VALUE taken onto a record, and
// the values --print writes.
//
// Input: a byte choosing the setting, 156 bytes of a record (zeros where the
// input ends), then the value. A refused value must leave the record as it
// was and be told without a byte that could act on a terminal. A taken one
// may change only its field: a number as its digits say, a cycled byte to
// the word's value or the number given, a text to at most 25 characters; and
// what --print then writes for the field, set again, must give the same
// record (a text ending in a backslash loses it, as a typed one does). For
// the record as it came, what --print writes for each number and byte, set
// back, gives the record unchanged.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/posix/settings.h"
#include "setup/menu_commands.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

size_t FieldSize(ValueKind kind) {
  switch (kind) {
    case ValueKind::kDirectory:
      return 1 + kDirectoryCapacity;
    case ValueKind::kWord:
      return 2;
    default:
      return 1;
  }
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
  if (a.size() != strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool SafeToShow(const std::string& message) {
  for (unsigned char c : message) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return message.find("\xC2\x80") == std::string::npos && message.find("\xC2\x9B") == std::string::npos;
}

bool Set(const MenuCommand& command, const std::string& value, ConfigRecord* record, std::string* why) {
  const std::string setting = std::string(command.name) + "=" + value;
  return SetSetting(setting.c_str(), record, why);
}

void CheckTaken(const MenuCommand& command, const std::string& value, const ConfigRecord& before,
                const ConfigRecord& after) {
  const size_t size = FieldSize(command.kind);
  for (size_t i = 0; i < kConfigRecordSize; ++i) {
    if ((i < command.offset || i >= command.offset + size) && before.bytes[i] != after.bytes[i])
      FuzzFailure("a taken value changed bytes outside its field");
  }
  switch (command.kind) {
    case ValueKind::kWord:
      if (!AllDigits(value) || strtoul(value.c_str(), nullptr, 10) != ReadWordField(after, command.offset))
        FuzzFailure("a number was taken that its digits do not give");
      break;
    case ValueKind::kByte:
      if (!AllDigits(value) || strtoul(value.c_str(), nullptr, 10) != ReadByteField(after, command.offset))
        FuzzFailure("a byte number was taken that its digits do not give");
      break;
    case ValueKind::kPlayer:
    case ValueKind::kSoundBoard:
    case ValueKind::kSurround: {
      const uint8_t stored = ReadByteField(after, command.offset);
      const ValueName* name = ValueNameOf(command, stored);
      const bool byWord = name != nullptr && SameIgnoringCase(value, name->word);
      if (!byWord && !(AllDigits(value) && strtoul(value.c_str(), nullptr, 10) == stored))
        FuzzFailure("a cycled byte was taken that neither its word nor its number gives");
      break;
    }
    case ValueKind::kDirectory: {
      if (after.bytes[command.offset] > kDirectoryCapacity) FuzzFailure("a text was stored longer than its field");
      ConfigRecord again = after;
      std::string why;
      if (!Set(command, SettingValue(after, command), &again, &why))
        FuzzFailure("what --print writes for a text was refused when set again");
      const CountedString text = ReadCountedString(after, command.offset);
      const bool endsInBackslash = text.length > 0 && text.chars[text.length - 1] == '\\';
      if (endsInBackslash) {
        if (again.bytes[command.offset] != text.length - 1)
          FuzzFailure("a text ending in a backslash, set again, did not lose just it");
        again.bytes[command.offset] = text.length;
      }
      if (memcmp(again.bytes, after.bytes, kConfigRecordSize) != 0)
        FuzzFailure("what --print writes for a text, set again, changed the record");
      break;
    }
  }
}

// What --print writes for a number or a cycled byte, set back, changes nothing.
void CheckPrintedValuesSetBack(const ConfigRecord& record) {
  for (const MenuCommand& command : kMenuCommands) {
    if (command.kind == ValueKind::kDirectory) continue;
    ConfigRecord again = record;
    std::string why;
    if (!Set(command, SettingValue(record, command), &again, &why))
      FuzzFailure("what --print writes for a number or byte was refused when set back");
    if (memcmp(again.bytes, record.bytes, kConfigRecordSize) != 0)
      FuzzFailure("what --print writes for a number or byte, set back, changed the record");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const MenuCommand& command = kMenuCommands[input.Byte() % kMenuCommandCount];
  ConfigRecord record;
  for (uint8_t& byte : record.bytes) byte = input.Byte();
  std::string value;
  while (!input.empty()) {
    const uint8_t byte = input.Byte();
    if (byte == 0) break;
    value.push_back(static_cast<char>(byte));
  }
  CheckPrintedValuesSetBack(record);
  ConfigRecord after = record;
  std::string why;
  if (Set(command, value, &after, &why)) {
    CheckTaken(command, value, record, after);
  } else if (memcmp(after.bytes, record.bytes, kConfigRecordSize) != 0 || why.empty() || !SafeToShow(why)) {
    FuzzFailure("a refused value changed the record or was told unsafely");
  }
  return 0;
}
