#include "platform/posix/terminal/charset.h"

#include <iconv.h>
#include <string.h>
#include <strings.h>

#include "platform/posix/terminal/cp437.h"

namespace {

// The ASCII look-alike of every code page 437 glyph, by byte; ASCII shows
// itself.
// clang-format off
constexpr char kAsciiLookAlikes[257] =
    " oov****#o#oodd*"  // 00-0F  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼
    "><|!PS-|^v><L-^v"  // 10-1F  ►◄↕‼¶§▬↨↑↓→←∟↔▲▼
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"  // 80-8F  ÇüéâäàåçêëèïîìÄÅ
    "EaAooouuyOUcLYPf"  // 90-9F  ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--%%!<>"  // A0-AF  áíóúñÑªº¿⌐¬½¼¡«»
    "###|++++++|+++++"  // B0-BF  ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "++++-++++++++=++"  // C0-CF  └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "+++++++++++#####"  // D0-DF  ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "aBGpSsutFTOd8fen"  // E0-EF  αßΓπΣσµτΦΘΩδ∞φε∩
    "=+><||/~o..vn2# "; // F0-FF  ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ and the no-break space

// The glyphs DEC special graphics shows, exactly or (double lines, shades,
// the diamond suit) nearly, as the byte that shows them with that set as G0.
struct DecGraphic {
  uint8_t cp437;
  char dec;
};

constexpr DecGraphic kDecGraphics[] = {
    {0x04, '`'},                                                              // ♦ as ◆
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},                                    // ░▒▓ as ▒
    {0xB3, 'x'}, {0xBA, 'x'},                                                 // │║
    {0xC4, 'q'}, {0xCD, 'q'},                                                 // ─═
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},                       // ┌╔╒╓
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},                       // ┐╗╕╖
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},                       // └╚╘╙
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},                       // ┘╝╛╜
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},                       // ├╠╞╟
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},                       // ┤╣╡╢
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},                       // ┴╩╧╨
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},                       // ┬╦╤╥
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},                       // ┼╬╪╫
    {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'},          // °±≤≥π
    {0x9C, '}'}, {0xFA, '~'}, {0xF9, '~'},                                    // £·∙
};
// clang-format on

bool IsControl(uint8_t byte) { return byte < 0x20 || (byte >= 0x7F && byte < 0xA0); }

GlyphSet SetOfBytes(const char* bytes, int length) {
  for (int i = 0; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte >= 0x5F && byte <= 0x7E) return GlyphSet::kAscii;
  }
  return GlyphSet::kEither;
}

TerminalGlyph GlyphOfBytes(const char* bytes, int length, GlyphSet set) {
  TerminalGlyph glyph{};
  memcpy(glyph.bytes, bytes, static_cast<size_t>(length));
  glyph.length = static_cast<uint8_t>(length);
  glyph.set = set;
  return glyph;
}

// The one byte the codeset has for a glyph, converted from its UTF-8.
bool ConvertGlyph(iconv_t toCodeset, uint8_t cp437, char* byte) {
  Utf8Glyph utf8 = Cp437ToUtf8(cp437);
  char* in = utf8.bytes;
  size_t inLeft = utf8.length;
  char converted[8];
  char* out = converted;
  size_t outLeft = sizeof converted;
  iconv(toCodeset, nullptr, nullptr, nullptr, nullptr);
  if (iconv(toCodeset, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return false;
  // A multi-byte character may be two columns wide; a shift state would need
  // undoing. Only a single byte that is no control is taken.
  if (out - converted != 1 || IsControl(static_cast<uint8_t>(converted[0]))) return false;
  *byte = converted[0];
  return true;
}

bool FindDecGraphic(uint8_t cp437, char* dec) {
  for (const DecGraphic& graphic : kDecGraphics) {
    if (graphic.cp437 == cp437) {
      *dec = graphic.dec;
      return true;
    }
  }
  return false;
}

TerminalGlyph EightBitGlyph(iconv_t toCodeset, bool decGraphics, uint8_t cp437) {
  const uint32_t codePoint = Cp437ToUnicode(cp437);
  char byte = static_cast<char>(codePoint);
  if (codePoint >= 0x20 && codePoint < 0x7F) return GlyphOfBytes(&byte, 1, SetOfBytes(&byte, 1));
  if (toCodeset != reinterpret_cast<iconv_t>(-1) && ConvertGlyph(toCodeset, cp437, &byte)) {
    return GlyphOfBytes(&byte, 1, SetOfBytes(&byte, 1));
  }
  if (decGraphics && FindDecGraphic(cp437, &byte)) return GlyphOfBytes(&byte, 1, GlyphSet::kDecGraphics);
  byte = kAsciiLookAlikes[cp437];
  return GlyphOfBytes(&byte, 1, SetOfBytes(&byte, 1));
}

// The code point of a UTF-8 character of up to three bytes (all of code
// page 437 lies in the Basic Multilingual Plane); 0 for anything else.
uint32_t DecodeUtf8(const uint8_t* bytes, size_t length) {
  if (length == 1 && bytes[0] < 0x80) return bytes[0];
  if (length == 2 && (bytes[0] & 0xE0) == 0xC0) return (bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
  if (length == 3 && (bytes[0] & 0xF0) == 0xE0) {
    return (bytes[0] & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
  }
  return 0;
}

// The code page 437 character that a byte of the codeset stands for alone,
// or 0. The glyphs of the control codes are not typed characters.
uint8_t TypedCharacter(iconv_t toUtf8, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char* inPointer = in;
  size_t inLeft = 1;
  uint8_t converted[8];
  char* out = reinterpret_cast<char*>(converted);
  size_t outLeft = sizeof converted;
  iconv(toUtf8, nullptr, nullptr, nullptr, nullptr);
  if (iconv(toUtf8, &inPointer, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return 0;
  const uint32_t codePoint = DecodeUtf8(converted, sizeof converted - outLeft);
  uint8_t character = 0;
  if (codePoint == 0 || !UnicodeToCp437(codePoint, &character) || character < 0x80) return 0;
  return character;
}

}  // namespace

bool CodesetIsUtf8(const char* codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

void BuildGlyphTable(const char* codeset, bool decGraphics, GlyphTable* table) {
  if (CodesetIsUtf8(codeset)) {
    for (int byte = 0; byte < 256; ++byte) {
      const Utf8Glyph utf8 = Cp437ToUtf8(static_cast<uint8_t>(byte));
      table->glyphs[byte] = GlyphOfBytes(utf8.bytes, utf8.length, GlyphSet::kEither);
    }
    return;
  }
  const iconv_t toCodeset = iconv_open(codeset, "UTF-8");
  for (int byte = 0; byte < 256; ++byte) {
    table->glyphs[byte] = EightBitGlyph(toCodeset, decGraphics, static_cast<uint8_t>(byte));
  }
  if (toCodeset != reinterpret_cast<iconv_t>(-1)) iconv_close(toCodeset);
}

bool BuildKeyCharset(const char* codeset, KeyCharset* charset) {
  if (CodesetIsUtf8(codeset)) return false;
  const iconv_t toUtf8 = iconv_open("UTF-8", codeset);
  if (toUtf8 == reinterpret_cast<iconv_t>(-1)) return false;
  bool any = false;
  for (int byte = 0xA0; byte < 0x100; ++byte) {
    const uint8_t character = TypedCharacter(toUtf8, static_cast<uint8_t>(byte));
    charset->characters[byte - 0xA0] = character;
    any = any || character != 0;
  }
  iconv_close(toUtf8);
  return any;
}
