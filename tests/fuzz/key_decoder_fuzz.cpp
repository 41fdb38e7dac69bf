// Fuzzes the key decoder.
//
// Token mode: the input picks a run of tokens (the bytes a terminal sends for
// one key, or for a report or control string that makes no key) and whether
// the Esc timeout follows each. The decoded keys must be exactly the tokens'
// keys one after another: none lost, none made up, none changed by what
// stands before or after them.
//
// Byte mode: any bytes, with timeouts wherever the input says. A timeout
// leaves the decoder waiting for nothing, and a timeout where the decoder was
// not waiting changes nothing: the keys are the same as without it.
//
// Either mode runs as in a UTF-8 locale or, when bit 1 of the first byte is
// set, as in a Latin-1 one, where every byte A0-FF typed alone is also a
// token (invalid UTF-8 is then Latin-1 text, so those tokens are left out).
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/posix/terminal/key_decoder.h"
#include "tests/fuzz/cp437_glyphs.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using Keys = std::vector<Keystroke>;

constexpr Keystroke Scan(int scanCode) { return static_cast<Keystroke>(scanCode << 8); }
constexpr Keystroke kEsc = 0x011B;
const std::string kEscape = "\x1b";

enum TokenFlags : uint8_t {
  kNeedsTimeout = 1,  // the bytes alone may still grow into a longer key
  kLoneEscape = 2,    // a lone ESC: without a timeout only what MayFollowLoneEscape allows may follow
};

struct Token {
  std::string bytes;
  Keys keys;
  uint8_t flags;
};

// The US keyboard as the PC BIOS numbers its keys: each row's first scan
// code, its characters, and the same keys with Shift.
struct KeyRow {
  int firstScanCode;
  const char* plain;
  const char* shifted;
};
const KeyRow kKeyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

int ScanCodeOf(char character) {
  if (character == ' ') return 0x39;
  for (const KeyRow& row : kKeyRows) {
    for (int i = 0; row.plain[i] != '\0'; ++i) {
      if (row.plain[i] == character || row.shifted[i] == character) return row.firstScanCode + i;
    }
  }
  return -1;
}

// Alt with a character key: no character; the digit row has codes of its own.
Keystroke AltKey(char character) {
  if (character == ' ') return 0x3920;
  const int scanCode = ScanCodeOf(character);
  return Scan(scanCode <= 0x0D ? scanCode + 0x76 : scanCode);
}

// Scan codes of the keys without a character: plain, Shift, Ctrl, Alt (0:
// the BIOS has none, the plain one is given).
struct NamedKey {
  int plain, shift, ctrl, alt;
};
constexpr NamedKey kUp{72, 0, 141, 152}, kDown{80, 0, 145, 160}, kRight{77, 0, 116, 157}, kLeft{75, 0, 115, 155},
    kCentre{76, 0, 143, 0}, kEnd{79, 0, 117, 159}, kHome{71, 0, 119, 151}, kInsert{82, 0, 146, 162},
    kDelete{83, 0, 147, 163}, kPageUp{73, 0, 132, 153}, kPageDown{81, 0, 118, 161};
constexpr NamedKey kF[13] = {{0, 0, 0, 0},        {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},
                             {62, 87, 97, 107},   {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},
                             {66, 91, 101, 111},  {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139},
                             {134, 136, 138, 140}};

enum Modifier { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

// Alt (or Meta) wins over Ctrl, Ctrl over Shift.
Keystroke NamedKeystroke(const NamedKey& key, int modifiers) {
  int code = key.plain;
  if (modifiers & (kAlt | kMeta)) {
    code = key.alt;
  } else if (modifiers & kCtrl) {
    code = key.ctrl;
  } else if (modifiers & kShift) {
    code = key.shift;
  }
  return Scan(code != 0 ? code : key.plain);
}

// The code page 437 character of a Latin-1 byte, whose code point it is;
// 0 for none.
Keystroke Latin1Key(int byte) {
  for (int cp437 = 0x80; cp437 < 256; ++cp437) {
    if (kCp437Glyphs[cp437] == byte) return static_cast<Keystroke>(cp437);
  }
  return 0;
}

std::vector<Token> MakeFixedTokens(bool latin1) {
  std::vector<Token> tokens;
  auto add = [&tokens](const std::string& bytes, const Keys& keys, uint8_t flags = 0) {
    tokens.push_back({bytes, keys, flags});
  };

  // Character keys, and Alt with each.
  for (const KeyRow& row : kKeyRows) {
    for (int i = 0; row.plain[i] != '\0'; ++i) {
      for (const char character : {row.plain[i], row.shifted[i]}) {
        add(std::string(1, character), {static_cast<Keystroke>(Scan(row.firstScanCode + i) | character)});
        // These begin sequences and strings; with nothing after them they are
        // Alt keys only once the timeout has passed.
        const bool introducer = std::string("[O]PX^_").find(character) != std::string::npos;
        add(kEscape + character, {AltKey(character)}, introducer ? kNeedsTimeout : 0);
      }
    }
  }
  add(" ", {0x3920});
  add(kEscape + " ", {0x3920});

  // Control bytes: Ctrl with a letter or symbol, or the key that sends them
  // (LF is keypad Enter in some terminals, and ends a line as Enter does).
  const Keystroke controls[32] = {0x0300, 0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207,
                                  0x0E08, 0x0F09, 0x1C0D, 0x250B, 0x260C, 0x1C0D, 0x310E, 0x180F,
                                  0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117,
                                  0x2D18, 0x1519, 0x2C1A, 0x011B, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F};
  for (int byte = 0; byte < 32; ++byte) {
    if (byte != 0x1B) add(std::string(1, static_cast<char>(byte)), {controls[byte]});
  }
  add("\x7f", {0x0E08});
  add(kEscape + "\x7f", {Scan(14)});
  add(kEscape + "\b", {Scan(14)});
  add(kEscape + "\t", {Scan(165)});
  add(kEscape + "\r", {Scan(28)});
  add(kEscape + "\n", {Scan(28)});

  // Escs on their own and before other keys.
  add(kEscape, {kEsc}, kNeedsTimeout | kLoneEscape);
  add(kEscape + kEscape, {kEsc, kEsc}, kNeedsTimeout);
  add(kEscape + kEscape + kEscape, {kEsc, kEsc, kEsc}, kNeedsTimeout);
  add(kEscape + kEscape + "\x01", {kEsc, kEsc, 0x1E01});
  add(kEscape + kEscape + "\x03", {kEsc, kEsc, 0x2E03});
  add(kEscape + kEscape + "n", {kEsc, Scan(49)});
  add(kEscape + kEscape + "[", {kEsc, Scan(0x1A)}, kNeedsTimeout);

  // Cursor and function keys with a final letter: CSI, CSI 1 ; modifier,
  // SS3, SS3 modifier, and Alt as an extra ESC.
  const struct {
    char final;
    NamedKey key;
  } letters[] = {{'A', kUp},   {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'E', kCentre}, {'F', kEnd},
                 {'H', kHome}, {'P', kF[1]}, {'Q', kF[2]},  {'R', kF[3]}, {'S', kF[4]}};
  for (const auto& letter : letters) {
    const std::string final(1, letter.final);
    // A bare CSI P is st's Delete; SS3 P and CSI 1 ; modifier P are F1.
    const NamedKey bare = letter.final == 'P' ? kDelete : letter.key;
    add(kEscape + "[" + final, {NamedKeystroke(bare, 0)});
    add(kEscape + "O" + final, {NamedKeystroke(letter.key, 0)});
    add(kEscape + kEscape + "[" + final, {NamedKeystroke(bare, kAlt)});
    add(kEscape + kEscape + "O" + final, {NamedKeystroke(letter.key, kAlt)});
    for (int modifier = 2; modifier <= 16; ++modifier) {
      const int bits = modifier - 1;
      add(kEscape + "[1;" + std::to_string(modifier) + final, {NamedKeystroke(letter.key, bits)});
      if (modifier <= 9) add(kEscape + "O" + std::to_string(modifier) + final, {NamedKeystroke(letter.key, bits)});
    }
  }

  // "CSI number ~" keys, with a modifier parameter or rxvt's final letters.
  const struct {
    int number;
    NamedKey key;
    int modifiers;
  } tildes[] = {{1, kHome, 0},       {2, kInsert, 0},     {3, kDelete, 0},     {4, kEnd, 0},        {5, kPageUp, 0},
                {6, kPageDown, 0},   {7, kHome, 0},       {8, kEnd, 0},        {11, kF[1], 0},      {12, kF[2], 0},
                {13, kF[3], 0},      {14, kF[4], 0},      {15, kF[5], 0},      {17, kF[6], 0},      {18, kF[7], 0},
                {19, kF[8], 0},      {20, kF[9], 0},      {21, kF[10], 0},     {23, kF[11], 0},     {24, kF[12], 0},
                {25, kF[3], kShift}, {26, kF[4], kShift}, {28, kF[5], kShift}, {29, kF[6], kShift}, {31, kF[7], kShift},
                {32, kF[8], kShift}, {33, kF[9], kShift}, {34, kF[10], kShift}};
  for (const auto& tilde : tildes) {
    const std::string number = std::to_string(tilde.number);
    add(kEscape + "[" + number + "~", {NamedKeystroke(tilde.key, tilde.modifiers)});
    add(kEscape + kEscape + "[" + number + "~", {NamedKeystroke(tilde.key, tilde.modifiers | kAlt)});
    add(kEscape + "[" + number + "$", {NamedKeystroke(tilde.key, tilde.modifiers | kShift)});
    add(kEscape + "[" + number + "^", {NamedKeystroke(tilde.key, tilde.modifiers | kCtrl)});
    add(kEscape + "[" + number + "@", {NamedKeystroke(tilde.key, tilde.modifiers | kCtrl | kShift)});
    for (int modifier = 2; modifier <= 16; ++modifier) {
      add(kEscape + "[" + number + ";" + std::to_string(modifier) + "~",
          {NamedKeystroke(tilde.key, tilde.modifiers | (modifier - 1))});
    }
  }
  for (int i = 0; i < 5; ++i) {
    const std::string final(1, static_cast<char>('A' + i));
    add(kEscape + "[[" + final, {NamedKeystroke(kF[1 + i], 0)});
    add(kEscape + kEscape + "[[" + final, {NamedKeystroke(kF[1 + i], kAlt)});
  }
  const NamedKey rxvtArrows[] = {kUp, kDown, kRight, kLeft};
  for (int i = 0; i < 4; ++i) {
    const std::string final(1, static_cast<char>('a' + i));
    add(kEscape + "[" + final, {NamedKeystroke(rxvtArrows[i], kShift)});
    add(kEscape + "O" + final, {NamedKeystroke(rxvtArrows[i], kCtrl)});
  }
  // st's editing keys while its keypad is not in application mode. Its
  // Ctrl+Delete, CSI M, is a mouse report's start unless nothing follows.
  const struct {
    const char* bytes;
    NamedKey key;
    int modifiers;
  } stKeys[] = {{"[4h", kInsert, 0},  {"[4l", kInsert, kShift}, {"[L", kInsert, kCtrl}, {"[2K", kDelete, kShift},
                {"[K", kEnd, kShift}, {"[J", kEnd, kCtrl},      {"[2J", kHome, kShift}};
  for (const auto& st : stKeys) {
    add(kEscape + st.bytes, {NamedKeystroke(st.key, st.modifiers)});
    add(kEscape + kEscape + st.bytes, {NamedKeystroke(st.key, st.modifiers | kAlt)});
  }
  add(kEscape + "[M", {NamedKeystroke(kDelete, kCtrl)}, kNeedsTimeout);
  add(kEscape + kEscape + "[M", {NamedKeystroke(kDelete, kCtrl | kAlt)}, kNeedsTimeout);
  add(kEscape + "[Z", {Scan(15)});
  add(kEscape + "OM", {0x1C0D});

  // Terminal reports that are no keys.
  add(kEscape + "[200~", {});
  add(kEscape + "[201~", {});
  add(kEscape + "[I", {});
  add(kEscape + "[O", {});
  add(kEscape + "[?1;2c", {});
  add(kEscape + "[>41;351;0c", {});
  add(kEscape + "[12;40R", {});

  // Typed characters: code page 437 where it has the glyph, else nothing;
  // the glyphs of the control codes are not typed characters.
  for (int byte = 1; byte < 256; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;
    Keys keys;
    if (byte >= 0x80) keys.push_back(static_cast<Keystroke>(byte));
    add(Utf8(kCp437Glyphs[byte]), keys);
  }
  add(Utf8(0x20AC), {});   // euro sign
  add(Utf8(0x1F600), {});  // emoji
  add(Utf8(0x10FFFF), {});
  if (latin1) {
    // A byte that begins a UTF-8 character is a key only once no
    // continuation byte has come.
    for (int byte = 0xA0; byte < 0x100; ++byte) {
      const Keystroke key = Latin1Key(byte);
      add(std::string(1, static_cast<char>(byte)), key != 0 ? Keys{key} : Keys{},
          byte >= 0xC2 && byte <= 0xF4 ? kNeedsTimeout : 0);
    }
    return tokens;
  }
  // Invalid UTF-8 is dropped.
  add("\xff", {});
  add("\xfe", {});
  add("\x80", {});
  add("\xbf", {});
  add("\xc0\xaf", {});
  add("\xe0\x80\xaf", {});
  add("\xed\xa0\x80", {});
  add("\xf4\x90\x80\x80", {});
  add("\xc3", {}, kNeedsTimeout);
  add("\xe2\x95", {}, kNeedsTimeout);
  add("\xf0\x9f\x98", {}, kNeedsTimeout);
  return tokens;
}

// Text inside a control string: printable ASCII and UTF-8 characters, some
// of whose continuation bytes are 9C, the 8-bit string terminator.
std::string StringText(FuzzInput* input) {
  std::string text;
  const int count = input->Below(40);
  for (int i = 0; i < count; ++i) {
    const uint8_t choice = input->Byte();
    if (choice < 0xC0) {
      text += static_cast<char>(0x20 + choice % 95);
    } else {
      text += Utf8(0x80 + (choice & 0x3F) * 0x1C1 + 0x1C);
    }
  }
  return text;
}

std::string Number(FuzzInput* input) { return std::to_string(input->Word() % 3000); }

// Tokens that take bytes of the input: control strings and mouse reports.
Token MakeVariableToken(int kind, FuzzInput* input) {
  switch (kind) {
    case 0: {  // OSC, DCS, SOS, PM or APC
      const char introducers[] = "]PX^_";
      const char introducer = introducers[input->Below(5)];
      std::string bytes = kEscape + introducer + StringText(input);
      const char* terminators[] = {"\x1b\\", "\x07", "\x9c", "\x18", "\x1a"};
      return {bytes + terminators[input->Below(5)], {}, 0};
    }
    case 1: {  // the same in 8-bit form
      const char introducers[] = "\x9d\x90\x98\x9e\x9f";
      return {std::string(1, introducers[input->Below(5)]) + StringText(input) + "\x9c", {}, 0};
    }
    case 2: {  // X10 mouse report: button, column and row as one byte each
      std::string bytes = kEscape + "[M";
      for (int i = 0; i < 3; ++i) bytes += static_cast<char>(32 + input->Below(224));
      return {bytes, {}, 0};
    }
    case 3: {  // SGR mouse report, pressed or released
      return {
          kEscape + "[<" + Number(input) + ";" + Number(input) + ";" + Number(input) + (input->Byte() & 1 ? "M" : "m"),
          {},
          0};
    }
    default: {  // urxvt mouse report
      return {kEscape + "[" + std::to_string(32 + input->Below(64)) + ";" + Number(input) + ";" + Number(input) + "M",
              {},
              0};
    }
  }
}

// A byte after a lone ESC that makes it the Esc key at once rather than an
// Alt key: a control byte that no Alt key sends, or any byte above 127.
bool EndsLoneEscape(uint8_t byte) {
  return (byte < 0x20 && byte != '\b' && byte != '\t' && byte != '\r' && byte != '\n' && byte != 0x1B) || byte >= 0x80;
}

// Whether a lone ESC stays the Esc key when this token follows at once: the
// token begins with a byte that no Alt key sends, with an ESC that begins no
// sequence after the first one, or is a sequence that gives no key.
bool MayFollowLoneEscape(const Token& next) {
  const uint8_t first = static_cast<uint8_t>(next.bytes[0]);
  if (EndsLoneEscape(first)) return true;
  if (first != 0x1B || next.bytes.size() < 2) return false;
  if (next.bytes[1] != '[' && next.bytes[1] != 'O') return true;
  return next.keys.empty() && !(next.flags & kNeedsTimeout);
}

struct Decoded {
  Keys keys;
  void Take(const DecodedKeys& decoded) {
    for (int i = 0; i < decoded.count; ++i) keys.push_back(decoded.keys[i]);
  }
};

void RunTokens(FuzzInput* input, const KeyCharset* charset) {
  static const std::vector<Token> utf8Tokens = MakeFixedTokens(false);
  static const std::vector<Token> latin1Tokens = MakeFixedTokens(true);
  const std::vector<Token>& fixed = charset != nullptr ? latin1Tokens : utf8Tokens;
  std::vector<Token> tokens;
  std::vector<bool> timeoutAfter;
  while (!input->empty() && tokens.size() < 200) {
    const uint8_t choice = input->Byte();
    const bool timeout = (choice & 1) != 0;
    if ((choice >> 1) < 5) {
      tokens.push_back(MakeVariableToken(choice >> 1, input));
    } else {
      tokens.push_back(fixed[input->Word() % fixed.size()]);
    }
    timeoutAfter.push_back(timeout);
  }
  Keys expected;
  std::string bytes;
  std::vector<bool> timeoutAt;  // after bytes[i]
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    bool timeout = timeoutAfter[i] || (token.flags & kNeedsTimeout) != 0;
    if ((token.flags & kLoneEscape) && i + 1 < tokens.size() && !MayFollowLoneEscape(tokens[i + 1])) {
      timeout = true;
    }
    if (i + 1 == tokens.size() && (token.flags & kNeedsTimeout)) timeout = true;
    expected.insert(expected.end(), token.keys.begin(), token.keys.end());
    bytes += token.bytes;
    timeoutAt.resize(bytes.size(), false);
    timeoutAt.back() = timeout;
  }

  KeyDecoder decoder{};
  Decoded decoded;
  size_t tokenEnd = 0;
  size_t token = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    decoded.Take(DecodeKeyByte(&decoder, static_cast<uint8_t>(bytes[i]), charset));
    if (timeoutAt[i]) {
      decoded.Take(DecodeKeyTimeout(&decoder, charset));
      if (KeyDecoderIsWaiting(decoder)) FuzzFailure("the decoder still waits after a timeout");
    }
    if (token < tokens.size() && i + 1 == tokenEnd + tokens[token].bytes.size()) {
      tokenEnd += tokens[token].bytes.size();
      const bool lastOfLoneEscape = (tokens[token].flags & kLoneEscape) && !timeoutAt[i];
      if (!(tokens[token].flags & kNeedsTimeout) && !lastOfLoneEscape && KeyDecoderIsWaiting(decoder)) {
        FuzzFailure("the decoder waits after a whole key, report or string");
      }
      ++token;
    }
  }
  if (decoded.keys != expected) FuzzFailure("the keys decoded are not the keys of the tokens typed");
}

void RunBytes(FuzzInput* input, const KeyCharset* charset) {
  // The first byte picks where timeouts fall: none, at every byte where the
  // decoder waits for nothing, or where the input's own bits say.
  const uint8_t pattern = input->Byte();
  std::vector<uint8_t> bytes;
  while (!input->empty()) bytes.push_back(input->Byte());

  KeyDecoder whole{};
  Decoded wholeKeys;
  KeyDecoder split{};
  Decoded splitKeys;
  KeyDecoder timed{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    wholeKeys.Take(DecodeKeyByte(&whole, bytes[i], charset));
    splitKeys.Take(DecodeKeyByte(&split, bytes[i], charset));
    if (!KeyDecoderIsWaiting(split) && ((pattern & 1) || (bytes[i] >> (pattern >> 5) & 1))) {
      if (DecodeKeyTimeout(&split, charset).count != 0) FuzzFailure("a timeout while nothing is pending gives a key");
    }
    DecodeKeyByte(&timed, bytes[i], charset);
    if ((bytes[i] ^ pattern) & 2) {
      DecodeKeyTimeout(&timed, charset);
      if (KeyDecoderIsWaiting(timed)) FuzzFailure("the decoder still waits after a timeout");
    }
  }
  wholeKeys.Take(DecodeKeyTimeout(&whole, charset));
  splitKeys.Take(DecodeKeyTimeout(&split, charset));
  if (wholeKeys.keys != splitKeys.keys) FuzzFailure("a timeout where nothing was pending changed the keys");
  DecodeKeyTimeout(&timed, charset);
  const DecodedKeys next = DecodeKeyByte(&timed, 'x', charset);
  if (next.count != 1 || next.keys[0] != 0x2D78) FuzzFailure("after a timeout the next key is not taken afresh");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KeyCharset latin1;
  static const bool latin1Built = BuildKeyCharset("ISO-8859-1", &latin1);
  if (!latin1Built) FuzzFailure("no Latin-1 conversion in the C library");
  FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const KeyCharset* charset = (mode & 2) != 0 ? &latin1 : nullptr;
  if (mode & 1) {
    RunTokens(&input, charset);
  } else {
    RunBytes(&input, charset);
  }
  return 0;
}
