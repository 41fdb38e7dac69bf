#include "setup/config_record.h"

#include "setup/text.h"

uint8_t ReadByteField(const ConfigRecord& record, size_t offset) { return record.bytes[offset]; }

void WriteByteField(ConfigRecord* record, size_t offset, uint8_t value) { record->bytes[offset] = value; }

uint16_t ReadWordField(const ConfigRecord& record, size_t offset) {
  return static_cast<uint16_t>(record.bytes[offset] | (record.bytes[offset + 1] << 8));
}

void WriteWordField(ConfigRecord* record, size_t offset, uint16_t value) {
  record->bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  record->bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

CountedString ReadCountedString(const ConfigRecord& record, size_t offset) {
  CountedString text;
  const uint8_t length = record.bytes[offset];
  text.length = length > kDirectoryCapacity ? kDirectoryCapacity : length;
  CopyBytes(text.chars, &record.bytes[offset + 1], kDirectoryCapacity);
  return text;
}

void WriteCountedString(ConfigRecord* record, size_t offset, const uint8_t* chars, uint8_t length) {
  if (length > kDirectoryCapacity) length = kDirectoryCapacity;
  record->bytes[offset] = length;
  CopyBytes(&record->bytes[offset + 1], chars, length);
}

namespace {

void WriteDefaultText(ConfigRecord* record, size_t offset, const char* text) {
  WriteCountedString(record, offset, reinterpret_cast<const uint8_t*>(text), static_cast<uint8_t>(TextLength(text)));
}

}  // namespace

void DefaultConfig(ConfigRecord* record) {
  FillBytes(record->bytes, 0, kConfigRecordSize);
  WriteDefaultText(record, kModFileDirectoryOffset, "C:\\WOWII");
  WriteByteField(record, kPlayerOffset, kPlayerWowii);
  WriteDefaultText(record, kWowiiDirectoryOffset, "C:\\WOWII");
  WriteDefaultText(record, kDmpDirectoryOffset, "C:\\DMP");
  WriteWordField(record, kExternalSampleRateOffset, 22000);
  WriteWordField(record, kInternalSampleRateOffset, 15909);
  WriteByteField(record, kSoundBoardOffset, kBoardSoundBlaster);
  WriteByteField(record, kIrqNumberOffset, 5);
  WriteByteField(record, kDmaChannelOffset, 1);
  WriteWordField(record, kDmaBufferSizeOffset, 22000);
  WriteDefaultText(record, kPmpDirectoryOffset, "C:\\PMP");
  WriteWordField(record, kFormatMajorOffset, kCurrentFormatMajor);
  WriteWordField(record, kFormatMinorOffset, kCurrentFormatMinor);
  WriteByteField(record, kSurroundSoundOffset, 0);
}

bool FormatIsCurrent(const ConfigRecord& record) {
  return ReadWordField(record, kFormatMajorOffset) == kCurrentFormatMajor &&
         ReadWordField(record, kFormatMinorOffset) == kCurrentFormatMinor;
}
