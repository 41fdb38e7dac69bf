/*
 * Converts settings between command-line text and the fields of a ConfigRecord, steered by the
 * kMenuCommands table, whose entries give a setting's name, kind and offset. SetSetting splits
 * NAME=VALUE, looks the name up, and hands the value to SetValue, which parses it by kind and
 * writes the field; SettingValue goes the other way. A refusal is worded with SettingTakes or
 * SettingNames and quotes the user's text through ShownArgument. No state is kept between calls:
 * the record and the refusal text belong to the caller.
 */
#include "platform/posix/settings.h"

#include <string.h>

#include "platform/posix/terminal/cp437.h"
#include "setup/config_record.h"
#include "setup/text.h"

namespace {

constexpr uint32_t kMostByte = 0xFF;
constexpr uint32_t kMostWord = 0xFFFF;

// The code point of the UTF-8 sequence at text, and its length; 0 when it is
// not UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF).
int DecodeUtf8(const unsigned char* text, uint32_t* codePoint) {
  const unsigned char lead = text[0];
  int length = 0;
  uint32_t least = 0;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // The lead byte supplies the top bits, and least is the smallest code point that needs this
    // length, so C0 80, which decodes to 0, is refused below as overlong.
    length = 2, least = 0x80, *codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800, *codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, *codePoint = lead & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    // A terminating NUL fails this test too, so a sequence cut short never reads past the end of
    // the string. E2 82 AC goes 0x2, 0x82, 0x20AC.
    if ((text[i] & 0xC0) != 0x80) return 0;
    *codePoint = *codePoint << 6 | (text[i] & 0x3F);
  }
  if (*codePoint < least || *codePoint > 0x10FFFF || (*codePoint >= 0xD800 && *codePoint <= 0xDFFF)) return 0;
  return length;
}

bool SameWordIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (UpperCaseChar(static_cast<uint8_t>(*a)) != UpperCaseChar(static_cast<uint8_t>(*b))) return false;
  }
  // At least one word has ended here, so this is true only when both have; a mere prefix does not
  // match.
  return *a == *b;
}

// Decimal digits alone, at most `most`.
bool ParseNumber(const char* text, uint32_t most, uint32_t* value) {
  if (*text == '\0') return false;
  *value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    *value = *value * 10 + static_cast<uint32_t>(*text - '0');
    // Checking after every digit keeps the value from wrapping round: it is at most 65535 before
    // the next one, far below the 32-bit limit. "65536" is refused at its last digit.
    if (*value > most) return false;
  }
  return true;
}

const MenuCommand* FindSetting(const std::string& name) {
  for (const MenuCommand& command : kMenuCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// A directory's UTF-8 in code page 437; false for a character code page 437
// lacks, bytes that are not UTF-8, or more characters than a Text holds.
bool Cp437Text(const char* utf8, Text* text) {
  text->length = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
  while (*bytes != 0) {
    uint32_t codePoint = 0;
    const int length = DecodeUtf8(bytes, &codePoint);
    uint8_t character = 0;
    // The capacity is tested before the store, so a text that exactly fills the Text still passes.
    // On failure the characters converted so far stay in it.
    if (length == 0 || !UnicodeToCp437(codePoint, &character) || text->length == kTextCapacity) return false;
    text->chars[text->length++] = character;
    bytes += length;
  }
  return true;
}

// The record is written only after the value has been accepted, so a refused value leaves it as it
// was.
bool SetValue(const MenuCommand& command, const char* value, ConfigRecord* record) {
  uint32_t number = 0;
  switch (command.kind) {
    case ValueKind::kPlayer:
    case ValueKind::kSoundBoard:
    case ValueKind::kSurround:
      for (uint8_t known = 0; known < command.valueCount; ++known) {
        if (SameWordIgnoringCase(value, command.values[known].word)) {
          WriteByteField(record, command.offset, known);
          return true;
        }
      }
      // Not one of the known words: any byte is taken as a number, even one without a word.
      if (!ParseNumber(value, kMostByte, &number)) return false;
      WriteByteField(record, command.offset, static_cast<uint8_t>(number));
      return true;
    case ValueKind::kDirectory: {
      Text typed;
      if (!Cp437Text(value, &typed)) return false;
      const Text directory = NormalisedDirectory(typed);  // as a typed one is stored
      // The limit applies to the normalised form, since that is what gets stored.
      if (directory.length > kDirectoryCapacity) return false;
      WriteCountedString(record, command.offset, directory.chars, directory.length);
      return true;
    }
    case ValueKind::kWord:
      if (!ParseNumber(value, kMostWord, &number)) return false;
      WriteWordField(record, command.offset, static_cast<uint16_t>(number));
      return true;
    case ValueKind::kByte:
      if (!ParseNumber(value, kMostByte, &number)) return false;
      WriteByteField(record, command.offset, static_cast<uint8_t>(number));
      return true;
  }
  return false;
}

}  // namespace

std::string SettingValue(const ConfigRecord& record, const MenuCommand& command) {
  switch (command.kind) {
    case ValueKind::kPlayer:
    case ValueKind::kSoundBoard:
    case ValueKind::kSurround: {
      const uint8_t value = ReadByteField(record, command.offset);
      const ValueName* name = ValueNameOf(command, value);
      // The number printed here is one SetValue takes back.
      return name != nullptr ? name->word : std::to_string(value);  // a hand-made file may hold any byte
    }
    case ValueKind::kDirectory: {
      const CountedString directory = ReadCountedString(record, command.offset);
      std::string text;
      for (uint8_t i = 0; i < directory.length; ++i) {
        const Utf8Glyph glyph = Cp437ToUtf8(directory.chars[i]);
        text.append(glyph.bytes, glyph.length);
      }
      return text;
    }
    case ValueKind::kWord:
      return std::to_string(ReadWordField(record, command.offset));
    case ValueKind::kByte:
      return std::to_string(ReadByteField(record, command.offset));
  }
  return "";
}

// What a setting takes, for --help and for the line that refuses a value.
std::string SettingTakes(const MenuCommand& command) {
  switch (command.kind) {
    case ValueKind::kPlayer:
    case ValueKind::kSoundBoard:
    case ValueKind::kSurround: {
      std::string words;
      for (uint8_t value = 0; value < command.valueCount; ++value) {
        // The last word is joined with "or": three words give "a, b or c", two give "a or b".
        if (value > 0) words += value + 1 < command.valueCount ? ", " : " or ";
        words += command.values[value].word;
      }
      return words + " (or the byte's number, 0 to 255)";
    }
    case ValueKind::kDirectory:
      return "a directory of up to 25 characters of code page 437";
    case ValueKind::kWord:
      return "a number from 0 to 65535";
    case ValueKind::kByte:
      return "a number from 0 to 255";
  }
  return "";
}

std::string SettingNames() {
  std::string names;
  for (const MenuCommand& command : kMenuCommands) {
    if (!names.empty()) names += ", ";
    names += command.name;
  }
  return names;
}

bool SetSetting(const char* setting, ConfigRecord* record, std::string* refusal) {
  // The first equals sign splits, so the value may contain more of them, or be empty.
  const char* equals = strchr(setting, '=');
  if (equals == nullptr) {
    *refusal = "--set takes NAME=VALUE, not \"" + ShownArgument(setting) + "\"";
    return false;
  }
  const std::string name(setting, static_cast<size_t>(equals - setting));
  const MenuCommand* command = FindSetting(name);
  if (command == nullptr) {
    *refusal = "there is no setting \"" + ShownArgument(name.c_str()) + "\"; the settings are " + SettingNames();
    return false;
  }
  if (!SetValue(*command, equals + 1, record)) {
    *refusal =
        std::string(command->name) + " takes " + SettingTakes(*command) + ", not \"" + ShownArgument(equals + 1) + "\"";
    return false;
  }
  return true;
}

// Keeps control characters out of the message: C0 controls, DEL, the C1 range and bytes that are
// not UTF-8 appear as \x and two hex digits. A backslash in the text is not escaped itself.
std::string ShownArgument(const char* text) {
  std::string shown;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes != 0) {
    uint32_t codePoint = 0;
    const int length = DecodeUtf8(bytes, &codePoint);
    if (length > 0 && codePoint >= 0x20 && codePoint != 0x7F && (codePoint < 0x80 || codePoint >= 0xA0)) {
      shown.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
      bytes += length;
    } else {
      static const char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[*bytes >> 4];
      shown += kHex[*bytes & 0x0F];
      // Only one byte is consumed, so decoding resumes at the very next one: C2 85, a C1 control,
      // comes out as \xc2\x85.
      ++bytes;
    }
  }
  return shown;
}
