#include "platform/posix/terminal/terminal_answers.h"

#include <string.h>

namespace {

constexpr uint8_t kEscapeByte = 0x1B;
constexpr uint8_t kBell = 0x07;
constexpr char kColourQuestionNumber[] = "12;";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Pre: text is NUL-terminated. Advances over one to four hex digits.
bool SkipChannel(const char** text) {
  int digits = 0;
  while (IsHexDigit(**text) && digits < 4) {
    ++*text;
    ++digits;
  }
  return digits > 0;
}

// "rgb:R/G/B" with one to four hex digits in each channel.
bool IsRgbColour(const char* text) {
  if (strncmp(text, "rgb:", 4) != 0) return false;
  text += 4;
  for (int channel = 0; channel < 3; ++channel) {
    if (channel > 0 && *text++ != '/') return false;
    if (!SkipChannel(&text)) return false;
  }
  return *text == '\0';
}

TerminalAnswer EndColourText(AnswerScanner* scanner) {
  scanner->state = AnswerScannerState::kGround;
  scanner->colour[scanner->matched] = '\0';
  const bool colour = !scanner->overlong && IsRgbColour(scanner->colour);
  return colour ? TerminalAnswer::kCursorColour : TerminalAnswer::kNone;
}

void BeginEscape(AnswerScanner* scanner) { scanner->state = AnswerScannerState::kEscape; }

void StepEscape(AnswerScanner* scanner, uint8_t byte) {
  if (byte == ']') {
    scanner->state = AnswerScannerState::kOscNumber;
    scanner->matched = 0;
  } else if (byte == '[') {
    scanner->state = AnswerScannerState::kCsiStart;
  } else if (byte != kEscapeByte) {
    scanner->state = AnswerScannerState::kGround;
  }
}

void StepOscNumber(AnswerScanner* scanner, uint8_t byte) {
  if (byte == kEscapeByte) {
    BeginEscape(scanner);
  } else if (byte != static_cast<uint8_t>(kColourQuestionNumber[scanner->matched])) {
    scanner->state = AnswerScannerState::kGround;  // another OSC; the key decoder drops it
  } else if (++scanner->matched == sizeof kColourQuestionNumber - 1) {
    scanner->state = AnswerScannerState::kColourText;
    scanner->matched = 0;
    scanner->overlong = false;
  }
}

TerminalAnswer StepColourText(AnswerScanner* scanner, uint8_t byte) {
  if (byte == kBell) return EndColourText(scanner);
  if (byte == kEscapeByte) {
    scanner->state = AnswerScannerState::kColourEscape;
  } else if (scanner->matched + 1u < kColourTextSize) {
    scanner->colour[scanner->matched++] = static_cast<char>(byte);
  } else {
    scanner->overlong = true;
  }
  return TerminalAnswer::kNone;
}

TerminalAnswer StepColourEscape(AnswerScanner* scanner, uint8_t byte) {
  if (byte == '\\') return EndColourText(scanner);
  BeginEscape(scanner);  // the string was cut short; what follows ESC starts afresh
  StepEscape(scanner, byte);
  return TerminalAnswer::kNone;
}

TerminalAnswer StepCsi(AnswerScanner* scanner, uint8_t byte) {
  const bool started = scanner->state == AnswerScannerState::kCsiParameters;
  if (!started && byte == '?') {
    scanner->state = AnswerScannerState::kCsiParameters;
  } else if (started && byte == 'c') {
    scanner->state = AnswerScannerState::kGround;
    return TerminalAnswer::kDeviceAttributes;
  } else if (byte == kEscapeByte) {
    BeginEscape(scanner);
  } else if (!started || !((byte >= '0' && byte <= '9') || byte == ';')) {
    scanner->state = AnswerScannerState::kGround;  // another sequence: a key or another report
  }
  return TerminalAnswer::kNone;
}

}  // namespace

TerminalAnswer ScanAnswerByte(AnswerScanner* scanner, uint8_t byte) {
  switch (scanner->state) {
    case AnswerScannerState::kGround:
      if (byte == kEscapeByte) BeginEscape(scanner);
      return TerminalAnswer::kNone;
    case AnswerScannerState::kEscape:
      StepEscape(scanner, byte);
      return TerminalAnswer::kNone;
    case AnswerScannerState::kOscNumber:
      StepOscNumber(scanner, byte);
      return TerminalAnswer::kNone;
    case AnswerScannerState::kColourText:
      return StepColourText(scanner, byte);
    case AnswerScannerState::kColourEscape:
      return StepColourEscape(scanner, byte);
    case AnswerScannerState::kCsiStart:
    case AnswerScannerState::kCsiParameters:
      return StepCsi(scanner, byte);
  }
  return TerminalAnswer::kNone;
}
