// ConfigRecord: the 156-byte record of TUNEYARD.CFG, held in memory as the
// very byte image the file holds. Words are unsigned 16-bit, least significant
// byte first; fields follow one another with no gaps, so some words lie at odd
// offsets.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kConfigRecordSize = 156;
constexpr uint8_t kDirectoryCapacity = 25;  // every text field of the record

struct ConfigRecord {
  uint8_t bytes[kConfigRecordSize];
};

// Byte offsets of the fields.
// clang-format off
constexpr size_t kModFileDirectoryOffset   = 0;    // CountedString, 26 bytes
constexpr size_t kPlayerOffset             = 26;   // byte, PlayerKind
constexpr size_t kWowiiDirectoryOffset     = 27;   // CountedString, 26 bytes
constexpr size_t kDmpDirectoryOffset       = 53;   // CountedString, 26 bytes
constexpr size_t kExternalSampleRateOffset = 79;   // word, samples per second
constexpr size_t kInternalSampleRateOffset = 81;   // word, samples per second
constexpr size_t kSoundBoardOffset         = 83;   // byte, SoundBoardKind
constexpr size_t kIrqNumberOffset          = 84;   // byte
constexpr size_t kDmaChannelOffset         = 85;   // byte
constexpr size_t kDmaBufferSizeOffset      = 86;   // word
constexpr size_t kReservedBlockOffset      = 88;   // 37 bytes, never interpreted
constexpr size_t kReservedBlockSize        = 37;
constexpr size_t kPmpDirectoryOffset       = 125;  // CountedString, 26 bytes
constexpr size_t kFormatMajorOffset        = 151;  // word
constexpr size_t kFormatMinorOffset        = 153;  // word
constexpr size_t kSurroundSoundOffset      = 155;  // byte, 1 on, 0 off
// clang-format on

constexpr uint16_t kCurrentFormatMajor = 2;
constexpr uint16_t kCurrentFormatMinor = 1;

enum PlayerKind : uint8_t { kPlayerWowii = 0, kPlayerDmp = 1, kPlayerPmp = 2 };

enum SoundBoardKind : uint8_t {
  kBoardSoundBlaster = 0,
  kBoardSoundBlasterPro = 1,
  kBoardSoundBlaster16 = 2,
  kBoardProAudioSpectrum = 3,
  kBoardProAudioSpectrum16 = 4,
  kBoardPcSpeaker = 5,
};

// A byte field; any value 0 to 255 is carried unchanged.
uint8_t ReadByteField(const ConfigRecord& record, size_t offset);
void WriteByteField(ConfigRecord* record, size_t offset, uint8_t value);

// A word field, least significant byte first.
uint16_t ReadWordField(const ConfigRecord& record, size_t offset);
void WriteWordField(ConfigRecord* record, size_t offset, uint16_t value);

// CountedString: a text field of capacity 25 in 26 bytes: a length byte,
// then 25 character bytes of which the first `length` are the text. The bytes
// after the text carry no meaning but are kept as they were.
struct CountedString {
  uint8_t length;
  uint8_t chars[kDirectoryCapacity];
};

// The text field at offset. A length byte above the capacity (a damaged
// file) reads as the whole 25 characters, so nothing beyond the field is ever
// taken as text.
CountedString ReadCountedString(const ConfigRecord& record, size_t offset);

// Stores a text of at most 25 characters (longer ones are cut); the character
// bytes after the text keep what they held.
void WriteCountedString(ConfigRecord* record, size_t offset, const uint8_t* chars, uint8_t length);

// Every field set to its default; reservedBlock and the bytes after each text
// are zero.
void DefaultConfig(ConfigRecord* record);

// True when formatMajor is 2 and formatMinor is 1, each as a whole word.
bool FormatIsCurrent(const ConfigRecord& record);
