// Decodes the bytes a terminal sends for typed keys into PC keystrokes: the
// code page 437 character in the low byte and the BIOS scan code in the high
// byte, character 0 for keys without a character. Whatever else reaches the
// input (terminal reports, mouse reports, OSC, DCS and the other control
// strings, in their 7-bit and 8-bit forms) is dropped whole.
#pragma once

#include <stdint.h>

#include "platform/posix/terminal/charset.h"
#include "setup/setup_platform.h"

enum class KeyDecoderState : uint8_t {
  kGround,               // between keys
  kEscape,               // after ESC
  kEscapeEscape,         // after ESC ESC: an Alt-prefixed sequence or two Escs
  kControlSequence,      // after ESC [ or CSI, collecting parameters
  kSingleShift,          // after ESC O or SS3, collecting parameters
  kLinuxFunction,        // after ESC [ [, the Linux console's F1 to F5
  kUtf8,                 // inside a multi-byte UTF-8 character
  kMouseReport,          // after CSI M, inside the three bytes of an X10 mouse report
  kControlString,        // inside an OSC, DCS, SOS, PM or APC string, dropped at BEL or ST
  kControlStringEscape,  // after ESC inside a string: ST, or the start of what follows it
};

// What the decoder keeps between bytes. A value-initialised decoder ({})
// waits for the first byte of a key. It never holds more than this, however
// long a sequence or string runs.
struct KeyDecoder {
  KeyDecoderState state;
  bool altPrefix;         // the sequence was preceded by an extra ESC
  bool malformed;         // the sequence is dropped when it ends
  uint8_t introducer;     // the byte after ESC that began the sequence; 0 for an 8-bit one
  uint8_t sequenceBytes;  // bytes of the sequence, string or mouse report so far (saturating)
  uint8_t parameterCount;
  uint16_t parameters[4];
  uint8_t utf8BytesLeft;  // also in a string, where they keep a 9C byte from ending it
  uint32_t utf8CodePoint;
  uint32_t utf8Minimum;  // smallest code point this length may encode
  uint8_t utf8Held[3];   // its bytes before the last, read again in an 8-bit set if it is no UTF-8
  uint8_t utf8HeldCount;
};

// The most keystrokes that one input event completes: ESC ESC and then a
// control byte that no Alt key sends (ESC ESC 01) are Esc, Esc and Ctrl+A;
// in an 8-bit set, the four bytes of a UTF-8 character that the last one
// makes invalid are four characters (Latin-1 F1 BD BD 78 is "ñ½½x").
constexpr int kMostDecodedKeys = 4;

// The keystrokes that one input event completes, in order.
struct DecodedKeys {
  Keystroke keys[kMostDecodedKeys];
  uint8_t count;
};

// Feeds the next input byte. Typed characters come as UTF-8 and, with a
// charset (an 8-bit locale), also as that set's bytes A0 to FF: a byte that
// begins no UTF-8 character, or that begins one the bytes after it do not
// complete, is read in the set (Latin-1 E9 is CP437 82).
// Bytes 80 to 9F stay the 8-bit controls they are in every set.
DecodedKeys DecodeKeyByte(KeyDecoder* decoder, uint8_t byte, const KeyCharset* charset = nullptr);

// The scan code of each ASCII character: the key of the US keyboard that
// types it, 0 where none does.
struct AsciiScanCodes {
  uint8_t codes[128];
};
extern const AsciiScanCodes kAsciiScanCodes;

inline bool IsPrintableAscii(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

// True for what most bytes of a paste are, a printable ASCII character
// between keys: DecodeKeyByte then gives just AsciiKeystroke(byte) and
// leaves the decoder as it is, which a caller may take without the call.
inline bool IsTypedAscii(const KeyDecoder& decoder, uint8_t byte) {
  return decoder.state == KeyDecoderState::kGround && IsPrintableAscii(byte);
}

inline Keystroke AsciiKeystroke(uint8_t character) {
  return static_cast<Keystroke>((kAsciiScanCodes.codes[character] << 8) | character);
}

// Reports that no byte followed within the Esc timeout (about 25 ms): a
// pending ESC becomes the Esc key, an ESC introducer with nothing after it
// (ESC [, ESC O, ESC ], ESC P, ESC X, ESC ^, ESC _) the Alt key that sends it,
// CSI M with no mouse report after it st's Ctrl+Delete, and an unfinished
// sequence or string is dropped, and so is an unfinished character but for
// its bytes that the charset reads.
DecodedKeys DecodeKeyTimeout(KeyDecoder* decoder, const KeyCharset* charset = nullptr);

// True while the bytes so far may still grow into a key or are inside a
// sequence or string: the caller then waits for the next byte only up to the
// Esc timeout.
inline bool KeyDecoderIsWaiting(const KeyDecoder& decoder) { return decoder.state != KeyDecoderState::kGround; }
