// The screen writer as a pure function from two screens to terminal bytes.
#include "platform/posix/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/posix/terminal/screen_samples.h"

namespace {

constexpr uint8_t kDefault = Pen::kDefaultColour;

Pen MakePen(uint8_t foreground, uint8_t background, bool blink = false) {
  Pen pen;
  pen.known = true;
  pen.foreground = foreground;
  pen.background = background;
  pen.blink = blink;
  return pen;
}

bool operator==(const Pen& a, const Pen& b) {
  return a.known == b.known && a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

const Pen kReset = MakePen(kDefault, kDefault);  // after SGR 0
const Pen kUnknown{};
const TerminalProfile kXterm{};
const TerminalProfile kNoBackColourErase{kScreenRows, false};
const TerminalProfile kTwentyFourRows{24, true};

std::string Update(const Screen& shown, const Screen& wanted, Pen pen = kReset,
                   const TerminalProfile& profile = kXterm) {
  std::string out;
  WriteScreenUpdate(shown, wanted, profile, &pen, &out);
  return out;
}

std::string Repaint(const Screen& wanted, const TerminalProfile& profile, Pen pen = kUnknown) {
  std::string out;
  WriteScreenRepaint(0, wanted, profile, &pen, &out);
  return out;
}

Screen WithCursor(Screen screen, int row, int column) {
  screen.cursorRow = static_cast<uint8_t>(row);
  screen.cursorColumn = static_cast<uint8_t>(column);
  return screen;
}

Screen WithText(Screen screen, int row, int column, const std::string& text, TextAttribute attribute) {
  PutText(&screen, row, column, text, attribute);
  return screen;
}

// The CSI sequences of a byte stream with the given final byte, parameters
// included.
std::vector<std::string> SequencesEndingIn(const std::string& bytes, char final) {
  std::vector<std::string> found;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == final) found.push_back(bytes.substr(at + 2, end - at - 2));
  }
  return found;
}

std::string LineEnds(int count) {
  std::string ends;
  for (int i = 0; i < count; ++i) ends += "\r\n";
  return ends;
}

const Screen kFullBlank = BlankScreen(0x07, true);
const Screen kInlineBlank = BlankScreen(0x07, false);

TEST(ScreenWriter, WritesNothingWhenNothingChanged) {
  for (const Pen& pen : {kReset, kUnknown, MakePen(3, 5, true)}) {
    Pen kept = pen;
    std::string out;
    WriteScreenUpdate(MenuLikeScreen(), MenuLikeScreen(), kXterm, &kept, &out);
    WriteScreenUpdate(EveryByteScreen(false), EveryByteScreen(false), kNoBackColourErase, &kept, &out);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(kept == pen);
  }
}

TEST(ScreenWriter, ExactBytesOfSmallChanges) {
  const Screen abcd = WithText(kFullBlank, 0, 0, "abcd", 0x07);
  const struct {
    const char* what;
    Screen shown;
    Screen wanted;
    Pen pen;
    std::string bytes;
  } cases[] = {
      {"one character, cursor behind it", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "A", 0x07), 0, 1), kReset,
       "\x1b[37;40mA"},
      {"the pen not known: set in full", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "A", 0x07), 0, 1), kUnknown,
       "\x1b[0;37;40mA"},
      {"the pen already right", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "A", 0x07), 0, 1), MakePen(7, 0),
       "A"},
      {"only the foreground changes", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "B", 0x0E), 0, 1),
       MakePen(7, 0), "\x1b[93mB"},
      {"blinking cyan", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "K", 0x83), 0, 1), kReset, "\x1b[36;40;5mK"},
      {"blink off", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "K", 0x03), 0, 1), MakePen(3, 0, true),
       "\x1b[25mK"},
      {"a blank needs only its background", WithText(kFullBlank, 0, 0, "x", 0x07), WithCursor(kFullBlank, 0, 1),
       MakePen(14, 1, true), "\x1b[40m "},
      {"ESC drawn as its glyph", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "\x1b", 0x07), 0, 1), kReset,
       "\x1b[37;40m\xe2\x86\x90"},
      {"cells between two changes rewritten", WithCursor(abcd, 0, 0),
       WithCursor(WithText(abcd, 0, 0, "XbY", 0x07), 0, 3), MakePen(7, 0), "XbY"},
      {"only the foreground of a blank", kFullBlank, BlankScreen(0x0E, true), kReset, ""},
      {"cursor to an absolute place", kFullBlank, WithCursor(kFullBlank, 10, 20), kReset, "\x1b[11;21H"},
      {"cursor home", WithCursor(kFullBlank, 5, 5), kFullBlank, kReset, "\x1b[H"},
      {"cursor to a row's first column", WithCursor(kFullBlank, 5, 5), WithCursor(kFullBlank, 14, 0), kReset,
       "\x1b[15H"},
      {"cursor two to the left", WithCursor(kFullBlank, 3, 5), WithCursor(kFullBlank, 3, 3), kReset, "\b\b"},
      {"cursor to the start of the line", WithCursor(kFullBlank, 3, 50), WithCursor(kFullBlank, 3, 0), kReset, "\r"},
      {"cursor far to the left", WithCursor(kFullBlank, 3, 50), WithCursor(kFullBlank, 3, 5), kReset, "\x1b[6G"},
      {"cursor to the right", WithCursor(kFullBlank, 3, 15), WithCursor(kFullBlank, 3, 18), kReset, "\x1b[3C"},
      {"cursor one row down", WithCursor(kFullBlank, 3, 5), WithCursor(kFullBlank, 4, 5), kReset, "\n"},
      {"cursor five rows down", WithCursor(kFullBlank, 3, 5), WithCursor(kFullBlank, 8, 5), kReset, "\x1b[5B"},
      {"cursor up", WithCursor(kFullBlank, 9, 5), WithCursor(kFullBlank, 7, 5), kReset, "\x1b[2A"},
      {"inline: down by line ends", kInlineBlank, WithCursor(kInlineBlank, 2, 0), kReset, "\r\n\r\n"},
      {"inline: down, then along", kInlineBlank, WithCursor(kInlineBlank, 2, 9), kReset, "\r\n\r\n\x1b[9C"},
      {"inline: up relatively", WithCursor(kInlineBlank, 3, 5), WithCursor(kInlineBlank, 1, 5), kReset, "\x1b[2A"},
      {"inline: plain text in default colours", kInlineBlank,
       WithCursor(WithText(kInlineBlank, 1, 0, "Hi", 0x07), 1, 2), kReset, "\r\nHi"},
      {"inline: a colour on the default background", kInlineBlank,
       WithCursor(WithText(kInlineBlank, 0, 0, "R", 0x0C), 0, 1), kReset, "\x1b[91mR"},
      {"inline: a line feed on a coloured background", WithCursor(kInlineBlank, 0, 0), WithCursor(kInlineBlank, 1, 0),
       MakePen(7, 4), "\x1b[49m\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Update(c.shown, c.wanted, c.pen), c.bytes);
  }
}

TEST(ScreenWriter, CgaColoursBecomeAnsiColoursWithRedAndBlueSwapped) {
  // clang-format off
  const int foregroundParameters[16] = {
      30,  // black
      34,  // blue
      32,  // green
      36,  // cyan
      31,  // red
      35,  // magenta
      33,  // brown
      37,  // light grey
      90,  // dark grey
      94,  // light blue
      92,  // light green
      96,  // light cyan
      91,  // light red
      95,  // light magenta
      93,  // yellow
      97,  // white
  };
  const int backgroundParameters[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  // clang-format on
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    const Screen wanted = WithCursor(WithText(kFullBlank, 0, 0, "X", static_cast<TextAttribute>(colour)), 0, 1);
    EXPECT_EQ(Update(kFullBlank, wanted), "\x1b[" + std::to_string(foregroundParameters[colour]) + ";40mX");
  }
  for (int colour = 0; colour < 8; ++colour) {
    SCOPED_TRACE(colour);
    const Screen wanted =
        WithCursor(WithText(kFullBlank, 0, 0, "X", static_cast<TextAttribute>(colour << 4 | 7)), 0, 1);
    EXPECT_EQ(Update(kFullBlank, wanted), "\x1b[37;" + std::to_string(backgroundParameters[colour]) + "mX");
  }
}

TEST(ScreenWriter, PenIsKeptAcrossUpdates) {
  Pen pen{};
  Screen shown = MenuLikeScreen();
  std::string out;
  WriteScreenUpdate(shown, shown, kXterm, &pen, &out);
  ASSERT_EQ(out, "");

  Screen typed = shown;
  const char* echoes = "2C:";
  for (int i = 0; echoes[i] != 0; ++i) {
    SCOPED_TRACE(i);
    typed.cells[21][16 + i] = {static_cast<uint8_t>(echoes[i]), 0x09};
    typed.cursorColumn = static_cast<uint8_t>(17 + i);
    out.clear();
    WriteScreenUpdate(shown, typed, kXterm, &pen, &out);
    // Only the first echo sets the light blue; after it an echoed character
    // is that character alone.
    EXPECT_EQ(out, i == 0 ? "\x1b[0;94;40m2" : std::string(1, echoes[i]));
    EXPECT_TRUE(pen == MakePen(9, 0));
    shown = typed;
  }

  // A blank keeps the foreground: the next glyph in it needs no new pen.
  Screen blanked = shown;
  blanked.cells[21][16] = {' ', 0x09};
  blanked.cells[21][20] = {'D', 0x09};
  blanked.cursorColumn = 21;
  out.clear();
  WriteScreenUpdate(shown, blanked, kXterm, &pen, &out);
  EXPECT_EQ(SequencesEndingIn(out, 'm').size(), 0u) << out;
  EXPECT_TRUE(pen == MakePen(9, 0));
}

TEST(ScreenWriter, ErasesWhereThatIsShorter) {
  const Screen kept = WithText(kFullBlank, 3, 50, "keep", 0x07);
  const Screen bottomLine = WithText(kFullBlank, 24, 0, "end", 0x07);
  Screen closedPrompt = MenuLikeScreen();
  PutText(&closedPrompt, 23, 0, "Enter your DMP directory: C:\\X", 0x0A);
  PutText(&closedPrompt, 24, 0, "Invalid entry!", 0x0C);
  closedPrompt = WithCursor(closedPrompt, 23, 30);
  Screen blueRows = BlankScreen(0x17, true);
  for (int row = 20; row < 23; ++row) PutText(&blueRows, row, 0, "xxxxxx", 0x17);
  const Screen inlineRow = WithText(kInlineBlank, 3, 10, "hello world", 0x07);
  const struct {
    const char* what;
    Screen shown;
    Screen wanted;
    Pen pen;
    TerminalProfile profile;
    std::string bytes;
  } cases[] = {
      {"erase below a closed prompt", closedPrompt, MenuLikeScreen(), MakePen(12, 0), kXterm, "\r\x1b[J\x1b[22;17H"},
      {"erase below with the pen not known", closedPrompt, MenuLikeScreen(), kUnknown, kXterm,
       "\r\x1b[0;40m\x1b[J\x1b[22;17H"},
      {"erase below on blue sets blue first", WithCursor(blueRows, 22, 6), WithCursor(BlankScreen(0x17, true), 20, 0),
       MakePen(7, 0), kXterm, "\x1b[21H\x1b[44m\x1b[J"},
      {"erase to the end of the row", WithCursor(WithText(bottomLine, 3, 10, "hello world", 0x07), 3, 21),
       WithCursor(bottomLine, 3, 10), MakePen(7, 0), kXterm, "\x1b[11G\x1b[K"},
      {"erase a run within the row", WithCursor(WithText(kept, 3, 10, std::string(20, 'a'), 0x07), 3, 30),
       WithCursor(kept, 3, 10), MakePen(7, 0), kXterm, "\x1b[11G\x1b[20X"},
      {"a short run written as blanks", WithCursor(WithText(kept, 3, 10, "ab", 0x07), 3, 12), WithCursor(kept, 3, 12),
       MakePen(7, 0), kXterm, "\b\b  "},
      {"no back-colour erase: black written as blanks", WithCursor(WithText(kept, 3, 10, "aaaaa", 0x07), 3, 15),
       WithCursor(kept, 3, 10), MakePen(7, 0), kNoBackColourErase, "\x1b[5D     \x1b[5D"},
      {"no back-colour erase: the default background erased inline", WithCursor(inlineRow, 3, 21),
       WithCursor(kInlineBlank, 3, 10), MakePen(kDefault, kDefault), kNoBackColourErase, "\x1b[11G\x1b[K"},
      {"no back-colour erase: no new pen for the erase", WithCursor(inlineRow, 3, 21), WithCursor(kInlineBlank, 3, 10),
       MakePen(2, 4), kNoBackColourErase, "\x1b[11G\x1b[K"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Update(c.shown, c.wanted, c.pen, c.profile), c.bytes);
  }
}

TEST(ScreenWriter, NoByteOfTheScreenReachesTheTerminalAsAControlCode) {
  const Screen screens[] = {EveryByteScreen(true), EveryByteScreen(false)};
  for (const TerminalProfile& profile : {kXterm, kNoBackColourErase, kTwentyFourRows}) {
    for (const Screen& wanted : screens) {
      Pen pen{};
      std::string out;
      WriteScreenRepaint(0, wanted, profile, &pen, &out);
      WriteScreenUpdate(wanted.fullScreen ? kFullBlank : kInlineBlank, wanted, profile, &pen, &out);
      for (char byte : out) {
        const uint8_t unit = static_cast<uint8_t>(byte);
        const bool control = unit < 0x20 || unit == 0x7F;
        EXPECT_TRUE(!control || unit == 0x1B || unit == '\r' || unit == '\n' || unit == '\b') << int{unit};
      }
    }
  }
}

// In a Latin-1 locale: the set's own bytes, DEC special graphics designated
// only around the glyphs that need it, and ASCII again at the frame's end.
TEST(ScreenWriter, ExactBytesInALatin1Locale) {
  GlyphTable withDec;
  BuildGlyphTable("ISO-8859-1", true, &withDec);
  GlyphTable withoutDec;
  BuildGlyphTable("ISO-8859-1", false, &withoutDec);
  // clang-format off
  const struct {
    const char* what;
    const GlyphTable* glyphs;
    const char* text;  // code page 437, on row 4 from column 0
    std::string bytes;
  } cases[] = {
      {"a letter ends a run of lines", &withDec,    "\xcd\xcd\xcd" "aA\xcd", "\x1b[5H\x1b(0qqq\x1b(BaA\x1b(0q\x1b[H\x1b(B"},
      {"capitals need no switch",      &withDec,    "\xcd" "A\xcd",           "\x1b[5H\x1b(0qAq\x1b[H\x1b(B"},
      {"the set's own e acute",        &withDec,    "\x82\xcd",              "\x1b[5H\xe9\x1b(0q\x1b[H\x1b(B"},
      {"double corners drawn single",  &withDec,    "\xc9\xcd\xbb",          "\x1b[5H\x1b(0lqk\x1b[H\x1b(B"},
      {"no DEC graphics: look-alikes", &withoutDec, "\xc9\xcd\xbb" "a",      "\x1b[5H+=+a\x1b[H"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalProfile profile;
    profile.glyphs = c.glyphs;
    EXPECT_EQ(Update(kFullBlank, WithText(kFullBlank, 4, 0, c.text, 0x07), MakePen(7, 0), profile), c.bytes);
  }
}

// A UTF-8 locale's table writes what the writer writes without one.
TEST(ScreenWriter, Utf8TableWritesTheSameBytes) {
  GlyphTable utf8;
  BuildGlyphTable("UTF-8", true, &utf8);
  TerminalProfile profile;
  profile.glyphs = &utf8;
  for (const Screen& wanted : {MenuLikeScreen(), EveryByteScreen(true), EveryByteScreen(false)}) {
    EXPECT_EQ(Repaint(wanted, profile), Repaint(wanted, kXterm));
    EXPECT_EQ(Update(kFullBlank, wanted, kReset, profile), Update(kFullBlank, wanted, kReset, kXterm));
  }
}

TEST(ScreenWriter, InlineModelWritesNoRowBelowTheCursor) {
  const Screen wanted = WithCursor(WithText(WithText(kInlineBlank, 0, 0, "kept", 0x07), 5, 0, "ZZZ", 0x07), 2, 0);
  const std::string out = Update(kInlineBlank, wanted);
  EXPECT_NE(out.find("kept"), std::string::npos);
  EXPECT_EQ(out.find('Z'), std::string::npos);
}

TEST(ScreenWriter, WithoutBackColourEraseNoEraseLeavesABlackCell) {
  EXPECT_LT(Repaint(MenuLikeScreen(), kNoBackColourErase).size(), 4000u);
  for (const Screen& wanted : {MenuLikeScreen(), EveryByteScreen(true), BlankScreen(0x17, true)}) {
    const std::string first = Repaint(wanted, kNoBackColourErase);
    // The clear removes what stood outside the model; every cell is then written.
    EXPECT_EQ(SequencesEndingIn(first, 'J'), std::vector<std::string>{"2"});
    EXPECT_TRUE(SequencesEndingIn(first, 'K').empty());
    EXPECT_TRUE(SequencesEndingIn(first, 'X').empty());
    Screen closedPrompt = wanted;
    PutText(&closedPrompt, 23, 0, std::string(60, 'p'), 0x0A);
    const std::string update = Update(closedPrompt, wanted, kUnknown, kNoBackColourErase);
    EXPECT_TRUE(SequencesEndingIn(update, 'J').empty() && SequencesEndingIn(update, 'K').empty() &&
                SequencesEndingIn(update, 'X').empty())
        << update;
  }
}

TEST(ScreenWriter, ATerminalOfTwentyFourRowsIsNeverAddressedBelowThem) {
  Screen lastRowUsed = EveryByteScreen(true);
  lastRowUsed.cursorRow = 24;
  Screen bottomBlank = WithCursor(WithText(kFullBlank, 24, 0, "never", 0x0C), 24, 10);
  Screen sequence[] = {MenuLikeScreen(), lastRowUsed, bottomBlank, MenuLikeScreen(),
                       WithCursor(MenuLikeScreen(), 24, 0)};
  Pen pen{};
  std::string out;
  WriteScreenRepaint(0, sequence[0], kTwentyFourRows, &pen, &out);
  for (size_t i = 1; i < sizeof sequence / sizeof sequence[0]; ++i) {
    WriteScreenUpdate(sequence[i - 1], sequence[i], kTwentyFourRows, &pen, &out);
  }
  for (const std::string& parameters : SequencesEndingIn(out, 'H')) EXPECT_NE(parameters.substr(0, 2), "25");
  EXPECT_EQ(out.find("never"), std::string::npos);
}

// On a terminal of 40x10 only the first 40 columns of the first 10 rows are
// drawn: what lies beyond is never written, a run of blanks up to column 40
// is erased to the end of the row, and the last column is written only as
// the last thing before a move.
TEST(ScreenWriter, NarrowTerminalIsDrawnOnlyInItsColumns) {
  const TerminalProfile kFortyByTen{10, true, 40};
  const Screen beyond = WithText(WithText(kFullBlank, 3, 45, "far", 0x07), 10, 0, "below", 0x07);
  const struct {
    const char* what;
    Screen shown;
    Screen wanted;
    std::string bytes;
  } cases[] = {
      {"the last column, then back along the row", kFullBlank, WithCursor(WithText(kFullBlank, 0, 39, "Z", 0x07), 0, 5),
       "\x1b[40G\x1b[37;40mZ\x1b[6G"},
      {"the last column, then down a row", kFullBlank, WithCursor(WithText(kFullBlank, 0, 39, "Z", 0x07), 1, 39),
       "\x1b[40G\x1b[37;40mZ\n\x1b[40G"},
      {"nothing beyond the columns and rows drawn", kFullBlank, WithCursor(beyond, 0, 0), ""},
      {"a run of blanks to the terminal's edge erased to the row's end",
       WithCursor(WithText(beyond, 3, 30, "abcdefghij", 0x07), 3, 30), WithCursor(beyond, 3, 30), "\x1b[40m\x1b[K"},
      {"the cursor kept inside", kFullBlank, WithCursor(kFullBlank, 2, 60), "\x1b[3;40H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Update(c.shown, c.wanted, kReset, kFortyByTen), c.bytes);
  }
}

// A full-screen frame that puts the cursor back where it stood saves and
// restores it when that is shorter than the move back; DECRC restores the
// rendition saved with it, which is then the pen.
TEST(ScreenWriter, SavesAndRestoresTheCursorWhereThatIsShorter) {
  const Screen menu = MenuLikeScreen();
  const Screen player = WithText(menu, 7, 18, "DMP Player  ", 0x05);
  const Screen twoColours = WithText(WithText(menu, 10, 30, "ab", 0x05), 10, 32, "cd", 0x0E);
  const Screen nearby = WithText(menu, 21, 20, "x", 0x09);
  const Screen inlineMenu = WithText(WithCursor(kInlineBlank, 21, 16), 7, 18, "abc", 0x05);
  const struct {
    const char* what;
    Screen shown;
    Screen wanted;
    Pen pen;
    std::string bytes;
    Pen after;
  } cases[] = {
      {"the pen of the change set before the save, kept by the restore", menu, player, MakePen(9, 0),
       "\x1b[35m\x1b"
       "7\x1b[8;19HDMP Player  \x1b"
       "8",
       MakePen(5, 0)},
      {"the pen already right: save, move, text, restore", menu, WithText(menu, 15, 29, "Pro", 0x05), MakePen(5, 0),
       "\x1b"
       "7\x1b[16;30HPro\x1b"
       "8",
       MakePen(5, 0)},
      {"the restore gives back the pen saved, not the last one drawn", menu, twoColours, MakePen(9, 0),
       "\x1b[35m\x1b"
       "7\x1b[11;31Hab\x1b[93mcd\x1b"
       "8",
       MakePen(5, 0)},
      {"the pen not known: set in full before the save", menu, player, kUnknown,
       "\x1b[0;35;40m\x1b"
       "7\x1b[8;19HDMP Player  \x1b"
       "8",
       MakePen(5, 0)},
      {"a short move back is shorter than the save", menu, nearby, MakePen(9, 0), "\x1b[4Cx\x1b[5D", MakePen(9, 0)},
      {"the cursor moves: no save", menu, WithCursor(player, 21, 0), MakePen(5, 0), "\x1b[8;19HDMP Player  \x1b[22H",
       MakePen(5, 0)},
      {"inline: a line feed may scroll, no save", WithCursor(kInlineBlank, 21, 16), inlineMenu, MakePen(5, kDefault),
       "\x1b[14A\x1b[2Cabc" + LineEnds(14) + "\x1b[17G", MakePen(5, kDefault)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pen pen = c.pen;
    std::string out;
    WriteScreenUpdate(c.shown, c.wanted, kXterm, &pen, &out);
    EXPECT_EQ(out, c.bytes);
    EXPECT_TRUE(pen == c.after);
  }
}

// Where DECSC would take the place of the shell's saved cursor, the writer
// moves back instead.
TEST(ScreenWriter, NoSaveWhereTheTerminalKeepsOneSavedCursor) {
  TerminalProfile oneSavedCursor;
  oneSavedCursor.savesCursorApart = false;
  const Screen menu = MenuLikeScreen();
  EXPECT_EQ(Update(menu, WithText(menu, 15, 29, "Pro", 0x05), MakePen(5, 0), oneSavedCursor),
            "\x1b[16;30HPro\x1b[22;17H");
}

// Not every terminal saves the G0 designation with the cursor: the writer
// saves and restores only with ASCII as G0.
TEST(ScreenWriter, RestoresTheCursorOnlyWithAsciiAsG0) {
  GlyphTable latin1;
  BuildGlyphTable("ISO-8859-1", true, &latin1);
  TerminalProfile profile;
  profile.glyphs = &latin1;
  const Screen menu = MenuLikeScreen();
  Pen pen = MakePen(15, 0);
  std::string out;
  WriteScreenUpdate(menu,
                    WithText(menu, 15, 29,
                             "\xcd\xcd"
                             "a",
                             0x0F),
                    profile, &pen, &out);
  EXPECT_EQ(out,
            "\x1b"
            "7\x1b[16;30H\x1b(0qq\x1b(Ba\x1b"
            "8");
}

// Where the terminal has REP, a glyph is followed by REP for the same cells
// after it when that is shorter: only in the same rendition, never past the
// row's end nor up to the column before its last.
TEST(ScreenWriter, RepeatsAGlyphWhereTheTerminalHasRep) {
  TerminalProfile repeating;
  repeating.repeatsCharacters = true;
  GlyphTable latin1;
  BuildGlyphTable("ISO-8859-1", true, &latin1);
  TerminalProfile latin1Repeating = repeating;
  latin1Repeating.glyphs = &latin1;
  const std::string rule(80, '\xcd');
  std::string doubleLine;
  for (int i = 0; i < 3; ++i) doubleLine += "\xe2\x95\x90";
  const struct {
    const char* what;
    TerminalProfile profile;
    std::string text;  // code page 437, on row 4 from column 0, the cursor back at home
    TextAttribute attribute;
    std::string bytes;
  } cases[] = {
      {"a rule across the row", repeating, rule, 0x0F, "\x1b[5H\x1b[97m\xe2\x95\x90\x1b[79b\x1b[H"},
      {"three of a glyph of three bytes", repeating, "\xcd\xcd\xcd", 0x0F, "\x1b[5H\x1b[97m\xe2\x95\x90\x1b[2b\x1b[H"},
      {"five letters: REP no shorter", repeating, "aaaaa", 0x07, "\x1b[5Haaaaa\x1b[H"},
      {"six letters", repeating, "aaaaaa", 0x07, "\x1b[5Ha\x1b[5b\x1b[H"},
      {"no REP where the terminal may not have it", kXterm, "\xcd\xcd\xcd", 0x0F,
       "\x1b[5H\x1b[97m" + doubleLine + "\x1b[H"},
      {"up to the column before the last: one cell less", repeating, std::string(79, 'a') + "b", 0x07,
       "\x1b[5Ha\x1b[77bab\x1b[H"},
      {"in DEC special graphics", latin1Repeating, "\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd", 0x0F,
       "\x1b[5H\x1b[97m\x1b(0q\x1b[7b\x1b[H\x1b(B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Update(kFullBlank, WithText(kFullBlank, 4, 0, c.text, c.attribute), MakePen(7, 0), c.profile), c.bytes);
  }
  const Screen twoColours = WithText(WithText(kFullBlank, 4, 0, "aaaaaa", 0x05), 4, 6, "aaaaaa", 0x0E);
  EXPECT_EQ(Update(kFullBlank, twoColours, MakePen(7, 0), repeating), "\x1b[5H\x1b[35ma\x1b[5b\x1b[93ma\x1b[5b\x1b[H");
}

TEST(ScreenWriter, SmallChangesCostFewBytes) {
  Screen changedValue = MenuLikeScreen();
  PutText(&changedValue, 7, 18, "DMP Player  ", 0x05);
  Screen oneCell = MenuLikeScreen();
  oneCell.cells[21][16] = {'1', 0x09};
  oneCell.cursorColumn = 17;
  Screen erasedPrompt = MenuLikeScreen();
  PutText(&erasedPrompt, 23, 0, "Enter your DMP directory: ", 0x0A);

  EXPECT_EQ(Update(MenuLikeScreen(), oneCell, MakePen(9, 0)).size(), 1u);
  EXPECT_LE(Update(MenuLikeScreen(), changedValue, MakePen(5, 0)).size(), 27u);
  EXPECT_LE(Update(erasedPrompt, MenuLikeScreen(), MakePen(10, 0)).size(), 14u);
  EXPECT_LE(Update(kInlineBlank, MenuLikeScreen(), kUnknown).size(), 1100u);
}

}  // namespace
