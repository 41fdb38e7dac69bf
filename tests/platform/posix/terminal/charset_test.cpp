// The glyph and key tables of the locale's character set, built through the
// C library's iconv as setup builds them.
#include "platform/posix/terminal/charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/posix/terminal/terminal_type.h"

namespace {

constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kLatin1 = "ISO-8859-1";
constexpr const char* kAscii = "ANSI_X3.4-1968";  // the C locale's
constexpr const char* kKoi8 = "KOI8-R";
constexpr const char* kLatin9 = "ISO-8859-15";
constexpr const char* kWindows1252 = "CP1252";

constexpr GlyphSet kEither = GlyphSet::kEither;
constexpr GlyphSet kAsciiSet = GlyphSet::kAscii;
constexpr GlyphSet kDec = GlyphSet::kDecGraphics;

std::string BytesOf(const TerminalGlyph& glyph) { return std::string(glyph.bytes, glyph.length); }

TEST(Charset, GlyphBytesByLocale) {
  // clang-format off
  const struct {
    const char* codeset;
    bool decGraphics;
    uint8_t cp437;
    const char* bytes;
    GlyphSet set;
  } cases[] = {
      {kUtf8,        true,  0xCD, "\xE2\x95\x90", kEither  },  // ═ as today
      {kUtf8,        true,  0x82, "\xC3\xA9",     kEither  },  // é
      {kUtf8,        true,  'a',  "a",            kEither  },  // G0 never leaves ASCII
      {kLatin1,      true,  0x82, "\xE9",         kEither  },  // é
      {kLatin1,      true,  0xE1, "\xDF",         kEither  },  // ß
      {kLatin1,      true,  0xF8, "\xB0",         kEither  },  // ° in the set before DEC's
      {kLatin1,      true,  0xFF, "\xA0",         kEither  },  // no-break space
      {kLatin1,      true,  0x00, " ",            kEither  },
      {kLatin1,      true,  'A',  "A",            kEither  },  // the same through DEC graphics
      {kLatin1,      true,  'a',  "a",            kAsciiSet},  // DEC graphics has a line there
      {kLatin1,      true,  0xCD, "q",            kDec     },  // ═ drawn single
      {kLatin1,      true,  0xC9, "l",            kDec     },  // ╔
      {kLatin1,      true,  0xB3, "x",            kDec     },  // │
      {kLatin1,      true,  0xF3, "y",            kDec     },  // ≤: not Latin-1, DEC has it
      {kLatin1,      true,  0xDB, "#",            kEither  },  // █: neither has it
      {kLatin1,      false, 0xCD, "=",            kEither  },
      {kLatin1,      false, 0xBA, "|",            kAsciiSet},  // ║
      {kLatin1,      false, 0xC9, "+",            kEither  },
      {kLatin1,      false, 0x9F, "f",            kAsciiSet},  // ƒ
      {kAscii,       true,  0x82, "e",            kAsciiSet},
      {kAscii,       true,  0xCD, "q",            kDec     },
      {kAscii,       true,  0xB0, "a",            kDec     },  // ░ as DEC's checkerboard
      {kAscii,       true,  0x9C, "}",            kDec     },  // £
      {kAscii,       false, 0xB0, "#",            kEither  },
      {kAscii,       false, 0x01, "o",            kAsciiSet},  // ☺
      {kAscii,       false, 0x7F, "^",            kEither  },  // ⌂
      {kAscii,       false, 0xFF, " ",            kEither  },  // the table's last entry
      {kKoi8,        true,  0xCD, "\xA0",         kEither  },  // KOI8-R's own ═
      {kKoi8,        true,  0xBA, "\xA1",         kEither  },  // ║
      {kKoi8,        true,  0xC4, "q",            kDec     },  // ─ is KOI8-R 80: a C1 byte
      {kKoi8,        true,  0xF8, "f",            kDec     },  // ° is 9C, the 8-bit ST
      {kKoi8,        false, 0xDB, "#",            kEither  },  // █ is 8D
      {kLatin9,      true,  0x82, "\xE9",         kEither  },
      {kLatin9,      true,  0x9C, "\xA3",         kEither  },  // £
      {kLatin9,      true,  0xAB, "%",            kEither  },  // ½: Latin-9 has œ there
      {kWindows1252, true,  0x9F, "f",            kAsciiSet},  // ƒ is 83 in CP1252
      {kWindows1252, true,  0xAB, "\xBD",         kEither  },  // ½
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + (c.decGraphics ? " with DEC graphics, byte " : " without, byte ") +
                 std::to_string(c.cp437));
    GlyphTable table;
    BuildGlyphTable(c.codeset, c.decGraphics, &table);
    EXPECT_EQ(BytesOf(table.glyphs[c.cp437]), c.bytes);
    EXPECT_EQ(table.glyphs[c.cp437].set, c.set);
  }
}

// No glyph may reach the terminal as a control: no C0 or DEL anywhere, no
// C1 byte in an 8-bit set; and outside UTF-8 every glyph is one column of
// one byte.
TEST(Charset, NoGlyphIsAControlCode) {
  const char* const codesets[] = {kUtf8, kLatin1, kAscii, kKoi8, kLatin9, kWindows1252, "EUC-JP", "NO-SUCH-SET"};
  for (const char* codeset : codesets) {
    for (const bool decGraphics : {true, false}) {
      GlyphTable table;
      BuildGlyphTable(codeset, decGraphics, &table);
      for (int cp437 = 0; cp437 < 256; ++cp437) {
        SCOPED_TRACE(std::string(codeset) + " " + std::to_string(cp437));
        const TerminalGlyph& glyph = table.glyphs[cp437];
        ASSERT_GE(glyph.length, 1);
        if (!CodesetIsUtf8(codeset)) {
          EXPECT_EQ(glyph.length, 1);
        }
        for (int i = 0; i < glyph.length; ++i) {
          const auto byte = static_cast<uint8_t>(glyph.bytes[i]);
          EXPECT_TRUE(byte >= 0x20 && byte != 0x7F);
          EXPECT_TRUE(CodesetIsUtf8(codeset) || byte < 0x80 || byte >= 0xA0);
        }
        EXPECT_TRUE(decGraphics || glyph.set != kDec);
      }
    }
  }
}

TEST(Charset, TypedBytesByLocale) {
  // clang-format off
  const struct {
    const char* codeset;
    uint8_t byte;
    uint8_t cp437;  // 0: types nothing
  } cases[] = {
      {kLatin1, 0xE9, 0x82},  // é
      {kLatin1, 0xC4, 0x8E},  // Ä
      {kLatin1, 0xA3, 0x9C},  // £
      {kLatin1, 0xB0, 0xF8},  // °
      {kLatin1, 0xA0, 0xFF},  // no-break space
      {kLatin1, 0xA4, 0   },  // ¤: not in code page 437
      {kLatin1, 0xC2, 0   },  // Â
      {kLatin9, 0xE9, 0x82},
      {kLatin9, 0xA4, 0   },  // €
      {kLatin9, 0xBD, 0   },  // œ
      {kKoi8,   0xA0, 0xCD},  // ═
      {kKoi8,   0xC1, 0   },  // а
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + std::to_string(c.byte));
    KeyCharset charset;
    ASSERT_TRUE(BuildKeyCharset(c.codeset, &charset));
    EXPECT_EQ(charset.characters[c.byte - 0xA0], c.cp437);
  }
}

TEST(Charset, OnlyEightBitSetsTypeSingleBytes) {
  KeyCharset charset;
  EXPECT_FALSE(BuildKeyCharset(kUtf8, &charset));
  EXPECT_FALSE(BuildKeyCharset("utf8", &charset));
  EXPECT_FALSE(BuildKeyCharset(kAscii, &charset));
  EXPECT_FALSE(BuildKeyCharset("EUC-JP", &charset));  // a lead byte alone is no character
  EXPECT_FALSE(BuildKeyCharset("NO-SUCH-SET", &charset));
}

// Every VT100 descendant has DEC special graphics; the few terminal types
// that lack it are named.
TEST(Charset, DecSpecialGraphicsByTerminalType) {
  const char* const saved = getenv("TERM");
  const std::string before = saved != nullptr ? saved : "";
  // clang-format off
  const struct { const char* term; bool has; } cases[] = {
      {"xterm-256color", true}, {"rxvt-unicode", true}, {"linux", true}, {"screen.xterm-256color", true},
      {"tmux-256color", true}, {"vt100", true}, {"st-256color", true}, {"Eterm", true},
      {"ansi", false}, {"pcansi-m", false}, {"cons25", false}, {"sun", false}, {"eterm-color", false},
      {"vt52", false}, {"sun-color", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    setenv("TERM", c.term, 1);
    EXPECT_EQ(HasDecSpecialGraphics(), c.has);
  }
  if (saved != nullptr) {
    setenv("TERM", before.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
