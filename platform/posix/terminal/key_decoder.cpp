#include "platform/posix/terminal/key_decoder.h"

#include "platform/posix/terminal/cp437.h"

namespace {

constexpr uint8_t kEscapeByte = 0x1B;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kCancel = 0x18;
constexpr uint8_t kSubstitute = 0x1A;
constexpr uint8_t kStringTerminator = 0x9C;  // 8-bit ST; the 7-bit one is ESC and a backslash
constexpr Keystroke kEscapeKey = 0x011B;

// Modifier bits, as in xterm's modifier parameter minus one.
constexpr uint8_t kShift = 1;
constexpr uint8_t kAlt = 2;
constexpr uint8_t kCtrl = 4;
constexpr uint8_t kMeta = 8;  // taken as Alt

enum class NamedKey : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCentre,  // keypad 5 without Num Lock
};

// BIOS scan codes of the keys without a character, by modifier; 0 where the
// BIOS has no code of its own (the plain code is used then).
struct ModifiedScanCodes {
  uint8_t plain;
  uint8_t shift;
  uint8_t ctrl;
  uint8_t alt;
};

// clang-format off
constexpr ModifiedScanCodes kNamedKeyScanCodes[] = {
  //  plain shift ctrl  alt
    {  59,   84,   94,  104 },  // F1
    {  60,   85,   95,  105 },  // F2
    {  61,   86,   96,  106 },  // F3
    {  62,   87,   97,  107 },  // F4
    {  63,   88,   98,  108 },  // F5
    {  64,   89,   99,  109 },  // F6
    {  65,   90,  100,  110 },  // F7
    {  66,   91,  101,  111 },  // F8
    {  67,   92,  102,  112 },  // F9
    {  68,   93,  103,  113 },  // F10
    { 133,  135,  137,  139 },  // F11
    { 134,  136,  138,  140 },  // F12
    {  72,    0,  141,  152 },  // Up
    {  80,    0,  145,  160 },  // Down
    {  75,    0,  115,  155 },  // Left
    {  77,    0,  116,  157 },  // Right
    {  71,    0,  119,  151 },  // Home
    {  79,    0,  117,  159 },  // End
    {  73,    0,  132,  153 },  // Page Up
    {  81,    0,  118,  161 },  // Page Down
    {  82,    0,  146,  162 },  // Insert
    {  83,    0,  147,  163 },  // Delete
    {  76,    0,  143,    0 },  // keypad 5
};

// The keystroke of each control byte: Ctrl with a letter or symbol, or the
// key that sends it (Backspace, Tab, Enter, Esc).
constexpr Keystroke kControlKeystrokes[32] = {
    0x0300,  // 00 Ctrl+2 (Ctrl+@, Ctrl+Space)
    0x1E01,  // 01 Ctrl+A
    0x3002,  // 02 Ctrl+B
    0x2E03,  // 03 Ctrl+C
    0x2004,  // 04 Ctrl+D
    0x1205,  // 05 Ctrl+E
    0x2106,  // 06 Ctrl+F
    0x2207,  // 07 Ctrl+G
    0x0E08,  // 08 Backspace (Ctrl+H)
    0x0F09,  // 09 Tab (Ctrl+I)
    0x1C0D,  // 0A Enter: keypad Enter in alacritty and tmux, Ctrl+J
    0x250B,  // 0B Ctrl+K
    0x260C,  // 0C Ctrl+L
    0x1C0D,  // 0D Enter (Ctrl+M)
    0x310E,  // 0E Ctrl+N
    0x180F,  // 0F Ctrl+O
    0x1910,  // 10 Ctrl+P
    0x1011,  // 11 Ctrl+Q
    0x1312,  // 12 Ctrl+R
    0x1F13,  // 13 Ctrl+S
    0x1414,  // 14 Ctrl+T
    0x1615,  // 15 Ctrl+U
    0x2F16,  // 16 Ctrl+V
    0x1117,  // 17 Ctrl+W
    0x2D18,  // 18 Ctrl+X
    0x1519,  // 19 Ctrl+Y
    0x2C1A,  // 1A Ctrl+Z
    0x011B,  // 1B Esc (Ctrl+[)
    0x2B1C,  // 1C Ctrl+Backslash
    0x1B1D,  // 1D Ctrl+]
    0x071E,  // 1E Ctrl+6 (Ctrl+^)
    0x0C1F,  // 1F Ctrl+- (Ctrl+_)
};

// The keys of the US keyboard that type printable ASCII.
struct KeyCap {
  uint8_t scanCode;
  uint8_t plain;
  uint8_t shifted;
};

constexpr KeyCap kKeyCaps[] = {
    { 0x02, '1',  '!' },
    { 0x03, '2',  '@' },
    { 0x04, '3',  '#' },
    { 0x05, '4',  '$' },
    { 0x06, '5',  '%' },
    { 0x07, '6',  '^' },
    { 0x08, '7',  '&' },
    { 0x09, '8',  '*' },
    { 0x0A, '9',  '(' },
    { 0x0B, '0',  ')' },
    { 0x0C, '-',  '_' },
    { 0x0D, '=',  '+' },
    { 0x10, 'q',  'Q' },
    { 0x11, 'w',  'W' },
    { 0x12, 'e',  'E' },
    { 0x13, 'r',  'R' },
    { 0x14, 't',  'T' },
    { 0x15, 'y',  'Y' },
    { 0x16, 'u',  'U' },
    { 0x17, 'i',  'I' },
    { 0x18, 'o',  'O' },
    { 0x19, 'p',  'P' },
    { 0x1A, '[',  '{' },
    { 0x1B, ']',  '}' },
    { 0x1E, 'a',  'A' },
    { 0x1F, 's',  'S' },
    { 0x20, 'd',  'D' },
    { 0x21, 'f',  'F' },
    { 0x22, 'g',  'G' },
    { 0x23, 'h',  'H' },
    { 0x24, 'j',  'J' },
    { 0x25, 'k',  'K' },
    { 0x26, 'l',  'L' },
    { 0x27, ';',  ':' },
    { 0x28, '\'', '"' },
    { 0x29, '`',  '~' },
    { 0x2B, '\\', '|' },
    { 0x2C, 'z',  'Z' },
    { 0x2D, 'x',  'X' },
    { 0x2E, 'c',  'C' },
    { 0x2F, 'v',  'V' },
    { 0x30, 'b',  'B' },
    { 0x31, 'n',  'N' },
    { 0x32, 'm',  'M' },
    { 0x33, ',',  '<' },
    { 0x34, '.',  '>' },
    { 0x35, '/',  '?' },
    { 0x39, ' ',  ' ' },
};

// Numbers of the "CSI number ~" keys (xterm, rxvt, the Linux console, screen).
struct TildeKey {
  uint8_t number;
  NamedKey key;
  uint8_t modifiers;  // implied: rxvt and the console send Shift+F3.. as F13..
};

constexpr TildeKey kTildeKeys[] = {
    {  1, NamedKey::kHome,     0      },
    {  2, NamedKey::kInsert,   0      },
    {  3, NamedKey::kDelete,   0      },
    {  4, NamedKey::kEnd,      0      },
    {  5, NamedKey::kPageUp,   0      },
    {  6, NamedKey::kPageDown, 0      },
    {  7, NamedKey::kHome,     0      },
    {  8, NamedKey::kEnd,      0      },
    { 11, NamedKey::kF1,       0      },
    { 12, NamedKey::kF2,       0      },
    { 13, NamedKey::kF3,       0      },
    { 14, NamedKey::kF4,       0      },
    { 15, NamedKey::kF5,       0      },
    { 17, NamedKey::kF6,       0      },
    { 18, NamedKey::kF7,       0      },
    { 19, NamedKey::kF8,       0      },
    { 20, NamedKey::kF9,       0      },
    { 21, NamedKey::kF10,      0      },
    { 23, NamedKey::kF11,      0      },
    { 24, NamedKey::kF12,      0      },
    { 25, NamedKey::kF3,       kShift },
    { 26, NamedKey::kF4,       kShift },
    { 28, NamedKey::kF5,       kShift },
    { 29, NamedKey::kF6,       kShift },
    { 31, NamedKey::kF7,       kShift },
    { 32, NamedKey::kF8,       kShift },
    { 33, NamedKey::kF9,       kShift },
    { 34, NamedKey::kF10,      kShift },
};

// Final letters of the CSI and SS3 forms of the cursor and function keys.
struct LetterKey {
  uint8_t final;
  NamedKey key;
};

constexpr LetterKey kLetterKeys[] = {
    { 'A', NamedKey::kUp     },
    { 'B', NamedKey::kDown   },
    { 'C', NamedKey::kRight  },
    { 'D', NamedKey::kLeft   },
    { 'E', NamedKey::kCentre },
    { 'F', NamedKey::kEnd    },
    { 'H', NamedKey::kHome   },
    { 'P', NamedKey::kF1     },
    { 'Q', NamedKey::kF2     },
    { 'R', NamedKey::kF3     },
    { 'S', NamedKey::kF4     },
};

// rxvt's lower-case finals: Shift+arrow after CSI, Ctrl+arrow after SS3.
constexpr NamedKey kRxvtArrows[] = {NamedKey::kUp, NamedKey::kDown, NamedKey::kRight, NamedKey::kLeft};

// st's editing keys while the keypad is not in application mode: the editing
// functions the keys are named after, with no parameter or the one given.
struct EditingFunctionKey {
  uint8_t final;
  uint8_t parameter;  // 0: none
  NamedKey key;
  uint8_t modifiers;
};

constexpr EditingFunctionKey kEditingFunctionKeys[] = {
    { 'h', 4, NamedKey::kInsert, 0      },  // insert mode on
    { 'l', 4, NamedKey::kInsert, kShift },  // insert mode off
    { 'L', 0, NamedKey::kInsert, kCtrl  },  // insert line
    { 'P', 0, NamedKey::kDelete, 0      },  // delete character; with parameters it is F1
    { 'K', 2, NamedKey::kDelete, kShift },  // erase the line
    { 'K', 0, NamedKey::kEnd,    kShift },  // erase to the end of the line
    { 'J', 0, NamedKey::kEnd,    kCtrl  },  // erase to the end of the screen
    { 'J', 2, NamedKey::kHome,   kShift },  // erase the screen
};
// clang-format on

constexpr Keystroke kAltBackspace = 0x0E00;
constexpr Keystroke kAltTab = 0xA500;
constexpr Keystroke kAltEnter = 0x1C00;
constexpr Keystroke kShiftTab = 0x0F00;
constexpr Keystroke kKeypadEnter = 0x1C0D;
constexpr uint8_t kLineFeed = 0x0A;

constexpr uint16_t kParameterLimit = 9999;

// The keys completed so far, and the 8-bit set bytes A0 to FF are read in
// (null: only UTF-8 is read).
struct Decoding {
  DecodedKeys keys;
  const KeyCharset* charset;
};

Keystroke Make(uint8_t character, uint8_t scanCode) { return static_cast<Keystroke>((scanCode << 8) | character); }

// Every Step function emits at most one key of its own before it hands the
// byte on, and hands it on only towards the ground: ESC ESC and the ESC in a
// string to ESC, every other state to the ground, which hands nothing on. So
// one byte completes at most three keys and a timeout at most two; in an
// 8-bit set the bytes held for a UTF-8 character, read again from the
// ground, add at most one key each before the byte itself: at most four in
// all, three at a timeout. The check below never drops one.
void Emit(Decoding* out, Keystroke key) {
  if (out->keys.count < kMostDecodedKeys) out->keys.keys[out->keys.count++] = key;
}

Keystroke NamedKeystroke(NamedKey key, uint8_t modifiers) {
  const ModifiedScanCodes& codes = kNamedKeyScanCodes[static_cast<int>(key)];
  uint8_t scanCode = codes.plain;
  if (modifiers & (kAlt | kMeta)) {
    scanCode = codes.alt;
  } else if (modifiers & kCtrl) {
    scanCode = codes.ctrl;
  } else if (modifiers & kShift) {
    scanCode = codes.shift;
  }
  return Make(0, scanCode != 0 ? scanCode : codes.plain);
}

constexpr AsciiScanCodes BuildAsciiScanCodes() {
  AsciiScanCodes table = {};
  for (const KeyCap& cap : kKeyCaps) {
    table.codes[cap.plain] = cap.scanCode;
    table.codes[cap.shifted] = cap.scanCode;
  }
  return table;
}

// 0 for a character that no key of the table types.
uint8_t ScanCodeOfCharacter(uint8_t character) { return character < 128 ? kAsciiScanCodes.codes[character] : 0; }

// A printable ASCII character typed with Alt (sent as ESC and the character).
Keystroke AltKeystroke(uint8_t character) {
  const uint8_t scanCode = ScanCodeOfCharacter(character);
  if (character == ' ') return Make(' ', scanCode);
  const bool digitRow = scanCode >= 0x02 && scanCode <= 0x0D;  // 1 to 0, - and =
  return Make(0, static_cast<uint8_t>(digitRow ? scanCode + 0x76 : scanCode));
}

// The modifier bits of an xterm modifier parameter (2 Shift, 3 Alt, 5 Ctrl..).
uint8_t ModifiersOfParameter(uint16_t parameter) {
  return parameter < 2 ? 0 : static_cast<uint8_t>((parameter - 1) & 0x0F);
}

bool FindTildeKey(uint16_t number, TildeKey* found) {
  for (const TildeKey& tilde : kTildeKeys) {
    if (tilde.number == number) {
      *found = tilde;
      return true;
    }
  }
  return false;
}

bool FindEditingFunctionKey(const KeyDecoder& sequence, uint8_t final, EditingFunctionKey* found) {
  for (const EditingFunctionKey& edit : kEditingFunctionKeys) {
    if (edit.final != final) continue;
    const bool bare = sequence.parameterCount == 0;
    const bool parameterMatches = sequence.parameterCount == 1 && sequence.parameters[0] == edit.parameter;
    if (edit.parameter == 0 ? bare : parameterMatches) {
      *found = edit;
      return true;
    }
  }
  return false;
}

bool FindLetterKey(uint8_t final, NamedKey* found) {
  for (const LetterKey& letter : kLetterKeys) {
    if (letter.final == final) {
      *found = letter.key;
      return true;
    }
  }
  return false;
}

void Reset(KeyDecoder* decoder) { *decoder = KeyDecoder{}; }

void BeginSequence(KeyDecoder* decoder, KeyDecoderState state, bool altPrefix) {
  Reset(decoder);
  decoder->state = state;
  decoder->altPrefix = altPrefix;
}

// Starts the sequence or string that ESC and final begin, or that the 8-bit
// control final + 0x40 begins. Returns false, changing nothing, for any other
// final.
bool BeginIntroduced(KeyDecoder* decoder, uint8_t final, bool altPrefix, bool eightBit) {
  KeyDecoderState state;
  if (final == '[') {
    state = KeyDecoderState::kControlSequence;
  } else if (final == 'O') {
    state = KeyDecoderState::kSingleShift;
  } else if (final == ']' || final == 'P' || final == 'X' || final == '^' || final == '_') {
    state = KeyDecoderState::kControlString;  // OSC, DCS, SOS, PM, APC
  } else {
    return false;
  }
  BeginSequence(decoder, state, altPrefix);
  decoder->introducer = eightBit ? 0 : final;
  return true;
}

// A terminal sends a sequence or string in one burst, so an ESC introducer
// that nothing followed was typed: Alt with that key.
bool IsTypedIntroducer(const KeyDecoder& pending) { return pending.introducer != 0 && pending.sequenceBytes == 0; }

// The length of the UTF-8 character that lead begins; 0 if it begins none.
int Utf8Length(uint8_t lead) {
  if (lead < 0xC2 || lead > 0xF4) return 0;
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

uint16_t LastParameter(const KeyDecoder& decoder) {
  return decoder.parameterCount == 0 ? 0 : decoder.parameters[decoder.parameterCount - 1];
}

// Pre: the final byte of "CSI parameters final" has just been read.
void DispatchControlSequence(const KeyDecoder& decoder, uint8_t final, Decoding* out) {
  if (decoder.malformed) return;
  uint8_t modifiers = decoder.altPrefix ? kAlt : 0;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    TildeKey tilde;
    if (decoder.parameterCount == 0 || !FindTildeKey(decoder.parameters[0], &tilde)) return;
    modifiers |= tilde.modifiers;
    if (final == '~' && decoder.parameterCount >= 2) modifiers |= ModifiersOfParameter(decoder.parameters[1]);
    if (final == '$') modifiers |= kShift;
    if (final == '^') modifiers |= kCtrl;
    if (final == '@') modifiers |= kCtrl | kShift;
    Emit(out, NamedKeystroke(tilde.key, modifiers));
    return;
  }
  if (final == 'Z') {
    Emit(out, kShiftTab);
    return;
  }
  if (final >= 'a' && final <= 'd') {
    Emit(out, NamedKeystroke(kRxvtArrows[final - 'a'], modifiers | kShift));
    return;
  }
  EditingFunctionKey edit;
  if (FindEditingFunctionKey(decoder, final, &edit)) {
    Emit(out, NamedKeystroke(edit.key, modifiers | edit.modifiers));
    return;
  }
  NamedKey key;
  if (!FindLetterKey(final, &key)) return;
  // "CSI 1 ; modifier letter"; any other first parameter is not a key (a
  // cursor position report ends in R, for one).
  if (decoder.parameterCount >= 2 && decoder.parameters[0] != 1) return;
  if (decoder.parameterCount >= 2) modifiers |= ModifiersOfParameter(decoder.parameters[1]);
  Emit(out, NamedKeystroke(key, modifiers));
}

// Pre: the final byte of "SS3 [modifier] final" has just been read.
void DispatchSingleShift(const KeyDecoder& decoder, uint8_t final, Decoding* out) {
  if (decoder.malformed) return;
  uint8_t modifiers = decoder.altPrefix ? kAlt : 0;
  modifiers |= ModifiersOfParameter(LastParameter(decoder));
  if (final == 'M') {
    Emit(out, kKeypadEnter);
    return;
  }
  if (final >= 'a' && final <= 'd') {
    Emit(out, NamedKeystroke(kRxvtArrows[final - 'a'], modifiers | kCtrl));
    return;
  }
  NamedKey key;
  if (FindLetterKey(final, &key)) Emit(out, NamedKeystroke(key, modifiers));
}

void Step(KeyDecoder* decoder, uint8_t byte, Decoding* out);

// A byte A0 to FF in the 8-bit set.
void EmitTyped(Decoding* out, uint8_t byte) {
  const uint8_t character = out->charset->characters[byte - 0xA0];
  if (character != 0) Emit(out, Make(character, 0));
}

// In an 8-bit set, bytes taken for UTF-8 that turned out to be none are read
// again as the set's: the lead typed, the rest from the ground (a byte 80 to
// 9F there is the 8-bit control it is). `last`, when not 0, is the byte that
// completed an invalid form. Elsewhere they are dropped.
void ReplayHeldBytes(KeyDecoder* decoder, const KeyDecoder& held, uint8_t last, Decoding* out) {
  if (out->charset == nullptr) return;
  EmitTyped(out, held.utf8Held[0]);
  for (int i = 1; i < held.utf8HeldCount; ++i) Step(decoder, held.utf8Held[i], out);
  if (last != 0) Step(decoder, last, out);
}

// A sequence that gives no key is dropped; the extra ESC before it was still
// the Esc key.
void DropSequence(const KeyDecoder& dropped, Decoding* out) {
  if (dropped.altPrefix) Emit(out, kEscapeKey);
}

void StepGround(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  if (IsPrintableAscii(byte)) {
    Emit(out, AsciiKeystroke(byte));
  } else if (byte == kEscapeByte) {
    BeginSequence(decoder, KeyDecoderState::kEscape, false);
  } else if (byte == 0x7F) {
    Emit(out, kControlKeystrokes[0x08]);
  } else if (byte < 0x20) {
    Emit(out, kControlKeystrokes[byte]);
  } else if (byte < 0xA0) {
    // The 8-bit CSI, SS3 and string introducers. In UTF-8 these bytes only
    // continue a character, so one that reaches the ground is invalid input
    // that would be dropped anyway; taking it for the control an 8-bit
    // terminal means costs at most the rest of its burst, since the Esc
    // timeout ends any sequence or string before the next typed key.
    BeginIntroduced(decoder, static_cast<uint8_t>(byte - 0x40), false, true);
  } else if (out->charset != nullptr && Utf8Length(byte) == 0) {
    EmitTyped(out, byte);
  } else if (Utf8Length(byte) != 0) {
    const int length = Utf8Length(byte);
    decoder->state = KeyDecoderState::kUtf8;
    decoder->utf8Held[0] = byte;
    decoder->utf8HeldCount = 1;
    decoder->utf8BytesLeft = static_cast<uint8_t>(length - 1);
    decoder->utf8CodePoint = byte & (0x7F >> length);
    decoder->utf8Minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  }
  // Any other byte (a stray continuation byte, another C1, C0, F5 to FF) is
  // dropped.
}

void StepUtf8(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  if ((byte & 0xC0) != 0x80) {  // cut short: no UTF-8; start afresh
    const KeyDecoder held = *decoder;
    Reset(decoder);
    ReplayHeldBytes(decoder, held, 0, out);
    Step(decoder, byte, out);
    return;
  }
  decoder->utf8CodePoint = (decoder->utf8CodePoint << 6) | (byte & 0x3F);
  if (--decoder->utf8BytesLeft > 0) {
    decoder->utf8Held[decoder->utf8HeldCount++] = byte;
    return;
  }
  const uint32_t codePoint = decoder->utf8CodePoint;
  const bool valid =
      codePoint >= decoder->utf8Minimum && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
  const KeyDecoder held = *decoder;
  Reset(decoder);
  if (!valid) {
    ReplayHeldBytes(decoder, held, byte, out);
    return;
  }
  uint8_t character;
  // The glyphs of the control codes are not typed characters: a typed U+263A
  // must not act as Ctrl+A.
  if (UnicodeToCp437(codePoint, &character) && character >= 0x80) Emit(out, Make(character, 0));
}

void StepEscape(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  if (BeginIntroduced(decoder, byte, false, false)) return;
  if (byte == kEscapeByte) {
    decoder->state = KeyDecoderState::kEscapeEscape;
  } else if (byte >= 0x20 && byte < 0x7F) {
    Reset(decoder);
    Emit(out, AltKeystroke(byte));
  } else if (byte == 0x7F || byte == 0x08) {
    Reset(decoder);
    Emit(out, kAltBackspace);
  } else if (byte == '\t') {
    Reset(decoder);
    Emit(out, kAltTab);
  } else if (byte == '\r' || byte == kLineFeed) {
    Reset(decoder);
    Emit(out, kAltEnter);
  } else {  // not an Alt key: Esc, then the byte on its own
    Reset(decoder);
    Emit(out, kEscapeKey);
    Step(decoder, byte, out);
  }
}

void StepEscapeEscape(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  if (byte == '[' || byte == 'O') {
    BeginIntroduced(decoder, byte, true, false);
  } else {  // the first ESC was the Esc key; the second starts afresh
    Emit(out, kEscapeKey);
    BeginSequence(decoder, KeyDecoderState::kEscape, false);
    StepEscape(decoder, byte, out);
  }
}

// Collects "digits ; digits" parameters. Returns false for a byte that ends
// the sequence.
bool CollectParameter(KeyDecoder* decoder, uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (decoder->parameterCount == 0) decoder->parameterCount = 1;
    uint16_t& parameter = decoder->parameters[decoder->parameterCount - 1];
    const uint32_t value = parameter * 10u + (byte - '0');
    parameter = static_cast<uint16_t>(value > kParameterLimit ? kParameterLimit : value);
    return true;
  }
  if (byte == ';') {
    if (decoder->parameterCount == 0) decoder->parameterCount = 1;
    if (decoder->parameterCount < 4) {
      decoder->parameters[decoder->parameterCount++] = 0;
    } else {
      decoder->malformed = true;
    }
    return true;
  }
  if ((byte >= 0x3A && byte <= 0x3F) || (byte >= 0x20 && byte <= 0x2F)) {
    decoder->malformed = true;  // sub-parameters, private markers, intermediates
    return true;
  }
  return false;
}

void StepSequence(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  const bool controlSequence = decoder->state == KeyDecoderState::kControlSequence;
  if (controlSequence && byte == '[' && decoder->sequenceBytes == 0) {
    decoder->state = KeyDecoderState::kLinuxFunction;
    return;
  }
  if (controlSequence && byte == 'M' && decoder->sequenceBytes == 0) {
    decoder->state = KeyDecoderState::kMouseReport;
    return;
  }
  if (decoder->sequenceBytes < 255) ++decoder->sequenceBytes;
  const bool rxvtShiftFinal = controlSequence && byte == '$';
  if (!rxvtShiftFinal && CollectParameter(decoder, byte)) return;
  if ((byte >= 0x40 && byte <= 0x7E) || rxvtShiftFinal) {
    const KeyDecoder sequence = *decoder;
    const int keysBefore = out->keys.count;
    Reset(decoder);
    if (controlSequence) {
      DispatchControlSequence(sequence, byte, out);
    } else {
      DispatchSingleShift(sequence, byte, out);
    }
    if (out->keys.count == keysBefore) DropSequence(sequence, out);
    return;
  }
  // A control code or a byte above 127 inside a sequence: the sequence is
  // dropped and the byte taken on its own.
  DropSequence(*decoder, out);
  Reset(decoder);
  Step(decoder, byte, out);
}

void StepLinuxFunction(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  const KeyDecoder sequence = *decoder;
  Reset(decoder);
  if (byte >= 'A' && byte <= 'E') {
    const NamedKey key = static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (byte - 'A'));
    Emit(out, NamedKeystroke(key, sequence.altPrefix ? kAlt : 0));
    return;
  }
  DropSequence(sequence, out);
  if (byte < 0x20 || byte >= 0x80) Step(decoder, byte, out);
}

// X10 mouse reports carry button, column and row as one byte each, of any
// value.
void StepMouseReport(KeyDecoder* decoder, Decoding* out) {
  if (++decoder->sequenceBytes < 3) return;
  DropSequence(*decoder, out);
  Reset(decoder);
}

// Inside a string every byte is swallowed; only the count of them is kept.
void StepControlString(KeyDecoder* decoder, uint8_t byte) {
  if (decoder->utf8BytesLeft > 0 && (byte & 0xC0) == 0x80) {
    --decoder->utf8BytesLeft;  // inside a character of the text, even 9C
  } else if (byte == kBell || byte == kStringTerminator || byte == kCancel || byte == kSubstitute) {
    Reset(decoder);  // BEL and ST end the string, CAN and SUB cancel it
    return;
  } else if (byte == kEscapeByte) {
    decoder->state = KeyDecoderState::kControlStringEscape;
    return;
  } else {
    const int length = Utf8Length(byte);
    decoder->utf8BytesLeft = static_cast<uint8_t>(length == 0 ? 0 : length - 1);
  }
  if (decoder->sequenceBytes < 255) ++decoder->sequenceBytes;
}

void StepControlStringEscape(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  const KeyDecoder ended = *decoder;
  Reset(decoder);
  if (byte == '\\' || byte == kCancel || byte == kSubstitute) return;  // ST, or cancelled
  // Any other byte ends the string, and the ESC begins what follows it.
  if (IsTypedIntroducer(ended)) Emit(out, AltKeystroke(ended.introducer));
  BeginSequence(decoder, KeyDecoderState::kEscape, false);
  StepEscape(decoder, byte, out);
}

void Step(KeyDecoder* decoder, uint8_t byte, Decoding* out) {
  switch (decoder->state) {
    case KeyDecoderState::kGround:
      StepGround(decoder, byte, out);
      break;
    case KeyDecoderState::kEscape:
      StepEscape(decoder, byte, out);
      break;
    case KeyDecoderState::kEscapeEscape:
      StepEscapeEscape(decoder, byte, out);
      break;
    case KeyDecoderState::kControlSequence:
    case KeyDecoderState::kSingleShift:
      StepSequence(decoder, byte, out);
      break;
    case KeyDecoderState::kLinuxFunction:
      StepLinuxFunction(decoder, byte, out);
      break;
    case KeyDecoderState::kUtf8:
      StepUtf8(decoder, byte, out);
      break;
    case KeyDecoderState::kMouseReport:
      StepMouseReport(decoder, out);
      break;
    case KeyDecoderState::kControlString:
      StepControlString(decoder, byte);
      break;
    case KeyDecoderState::kControlStringEscape:
      StepControlStringEscape(decoder, byte, out);
      break;
  }
}

}  // namespace

// From the key caps, when the program is compiled.
constexpr AsciiScanCodes kAsciiScanCodes = BuildAsciiScanCodes();

DecodedKeys DecodeKeyByte(KeyDecoder* decoder, uint8_t byte, const KeyCharset* charset) {
  Decoding out = {{}, charset};
  Step(decoder, byte, &out);
  return out.keys;
}

DecodedKeys DecodeKeyTimeout(KeyDecoder* decoder, const KeyCharset* charset) {
  Decoding out = {{}, charset};
  const KeyDecoder pending = *decoder;
  Reset(decoder);
  switch (pending.state) {
    case KeyDecoderState::kEscape:
      Emit(&out, kEscapeKey);
      break;
    case KeyDecoderState::kEscapeEscape:
      Emit(&out, kEscapeKey);
      Emit(&out, kEscapeKey);
      break;
    case KeyDecoderState::kControlSequence:
    case KeyDecoderState::kSingleShift:
    case KeyDecoderState::kControlString:
      DropSequence(pending, &out);
      if (IsTypedIntroducer(pending)) Emit(&out, AltKeystroke(pending.introducer));
      break;
    case KeyDecoderState::kControlStringEscape:
      // The ESC of a string that has text is taken for the start of its ST.
      if (IsTypedIntroducer(pending)) {
        Emit(&out, AltKeystroke(pending.introducer));
        Emit(&out, kEscapeKey);
      }
      break;
    case KeyDecoderState::kMouseReport:
      // st's Ctrl+Delete is CSI M (delete line) with nothing after it; a
      // mouse report comes in one burst.
      if (pending.sequenceBytes == 0) {
        Emit(&out, NamedKeystroke(NamedKey::kDelete, kCtrl | (pending.altPrefix ? kAlt : 0)));
      } else {
        DropSequence(pending, &out);
      }
      break;
    case KeyDecoderState::kLinuxFunction:
      DropSequence(pending, &out);
      break;
    case KeyDecoderState::kUtf8:
      // A lone 8-bit control among the bytes makes nothing of itself.
      ReplayHeldBytes(decoder, pending, 0, &out);
      Reset(decoder);
      break;
    default:  // an unfinished string is dropped
      break;
  }
  return out.keys;
}
