#include "tests/platform/dos/harness/report.h"

#include "platform/dos/common/dos_files.h"

namespace {

DosHandle file = -1;
char line[64];

uint16_t Append(uint16_t length, const char* text) {
  for (; *text != '\0' && length < sizeof line - 2; ++text) line[length++] = *text;
  return length;
}

void WriteLine(uint16_t length) {
  line[length++] = '\r';
  line[length++] = '\n';
  if (file >= 0) DosWrite(file, line, length);
}

}  // namespace

bool StartReport(const char* name) {
  file = DosCreate(name, 0);
  return file >= 0;
}

void ReportWord(const char* key, const char* value) {
  uint16_t length = Append(0, key);
  length = Append(length, " ");
  WriteLine(Append(length, value));
}

void ReportNumber(const char* key, uint32_t value) {
  char digits[11];
  int i = sizeof digits - 1;
  digits[i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  ReportWord(key, &digits[i]);
}

void EndReport() {
  if (file >= 0) DosClose(file);
  file = -1;
}
