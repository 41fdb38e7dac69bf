// The key decoder as a pure function from terminal input to PC keystrokes.
#include "platform/posix/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<Keystroke>;

// Keystroke of a key without a character: character 0, the scan code above.
constexpr Keystroke Scan(int scanCode) { return static_cast<Keystroke>(scanCode << 8); }

constexpr Keystroke kEsc = 0x011B;

// Feeds each burst of bytes, with a timeout after each burst (the way bytes
// arrive when the user types them one key at a time).
// With a charset, as in an 8-bit locale.
Keys Decode(const std::vector<std::string>& bursts, const KeyCharset* charset = nullptr) {
  KeyDecoder decoder{};
  Keys keys;
  auto take = [&keys](const DecodedKeys& decoded) {
    for (int i = 0; i < decoded.count; ++i) keys.push_back(decoded.keys[i]);
  };
  for (const std::string& burst : bursts) {
    for (char byte : burst) take(DecodeKeyByte(&decoder, static_cast<uint8_t>(byte), charset));
    take(DecodeKeyTimeout(&decoder, charset));
  }
  return keys;
}

struct Case {
  const char* what;
  std::vector<std::string> bursts;
  Keys keys;
};

void ExpectDecodes(const std::vector<Case>& cases, const KeyCharset* charset = nullptr) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.bursts, charset), c.keys);
  }
}

TEST(KeyDecoder, CharacterKeysGiveTheirCodeAndScanCode) {
  // clang-format off
  ExpectDecodes({
      {"a",                  {"a"},    {0x1E61}},
      {"A",                  {"A"},    {0x1E41}},
      {"1",                  {"1"},    {0x0231}},
      {"!",                  {"!"},    {0x0221}},
      {"space",              {" "},    {0x3920}},
      {"~",                  {"~"},    {0x297E}},
      {"backslash",          {"\\"},   {0x2B5C}},
      {"Enter",              {"\r"},   {0x1C0D}},
      {"LF: keypad Enter",   {"\n"},   {0x1C0D}},
      {"Backspace as DEL",   {"\x7f"}, {0x0E08}},
      {"Backspace as BS",    {"\b"},   {0x0E08}},
      {"Tab",                {"\t"},   {0x0F09}},
      {"Ctrl+C",             {"\x03"}, {0x2E03}},
      {"Ctrl+S",             {"\x13"}, {0x1F13}},
      {"Ctrl+A",             {"\x01"}, {0x1E01}},
      {"Ctrl+D",             {"\x04"}, {0x2004}},
      {"Ctrl+F",             {"\x06"}, {0x2106}},
      {"Ctrl+Space",         {std::string(1, '\0')}, {Scan(3)}},
      {"several in a burst", {"aB\r"}, {0x1E61, 0x3042, 0x1C0D}},
  });
  // clang-format on
}

// LF ends a line as Enter does: it is what some terminals send for keypad Enter.
TEST(KeyDecoder, EveryControlAndPrintableByteIsItsOwnCharacterCode) {
  for (int byte = 1; byte < 127; ++byte) {
    if (byte == 0x1B) continue;  // Esc waits for a timeout
    SCOPED_TRACE(byte);
    const Keys keys = Decode({std::string(1, static_cast<char>(byte))});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(KeystrokeCharacter(keys[0]), byte == 0x7F ? 8 : byte == '\n' ? '\r' : byte);
  }
}

// A reader may take a typed ASCII character without calling the decoder:
// for such a byte the decoder gives AsciiKeystroke and stays between keys. Every
// printable byte between keys is one; no byte inside a sequence is.
TEST(KeyDecoder, TypedAsciiIsWhatTheDecoderGives) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const uint8_t b = static_cast<uint8_t>(byte);
    KeyDecoder decoder{};
    EXPECT_EQ(IsTypedAscii(decoder, b), byte >= 0x20 && byte < 0x7F);
    if (!IsTypedAscii(decoder, b)) continue;
    const DecodedKeys decoded = DecodeKeyByte(&decoder, b);
    ASSERT_EQ(decoded.count, 1);
    EXPECT_EQ(decoded.keys[0], AsciiKeystroke(b));
    EXPECT_EQ(decoder.state, KeyDecoderState::kGround);
    for (const char* prefix : {"\x1b", "\x1b[", "\x1b]", "\xc3"}) {
      KeyDecoder inside{};
      for (const char* c = prefix; *c != '\0'; ++c) DecodeKeyByte(&inside, static_cast<uint8_t>(*c));
      EXPECT_FALSE(IsTypedAscii(inside, b)) << prefix;
    }
  }
}

TEST(KeyDecoder, FunctionKeysGiveBiosScanCodes) {
  // clang-format off
  ExpectDecodes({
      {"F1 SS3",                {"\x1bOP"},      {Scan(59)}},
      {"F4 SS3",                {"\x1bOS"},      {Scan(62)}},
      {"F5",                    {"\x1b[15~"},    {Scan(63)}},
      {"F7",                    {"\x1b[18~"},    {Scan(65)}},
      {"F8",                    {"\x1b[19~"},    {Scan(66)}},
      {"F9",                    {"\x1b[20~"},    {Scan(67)}},
      {"F10",                   {"\x1b[21~"},    {Scan(68)}},
      {"F11",                   {"\x1b[23~"},    {Scan(133)}},
      {"F12",                   {"\x1b[24~"},    {Scan(134)}},
      {"Shift+F1 xterm",        {"\x1b[1;2P"},   {Scan(84)}},
      {"Shift+F6 xterm",        {"\x1b[17;2~"},  {Scan(89)}},
      {"Shift+F12",             {"\x1b[24;2~"},  {Scan(136)}},
      {"Ctrl+F4 xterm",         {"\x1b[1;5S"},   {Scan(97)}},
      {"Ctrl+F5",               {"\x1b[15;5~"},  {Scan(98)}},
      {"Ctrl+F6",               {"\x1b[17;5~"},  {Scan(99)}},
      {"Ctrl+F12",              {"\x1b[24;5~"},  {Scan(138)}},
      {"Alt+F1",                {"\x1b[1;3P"},   {Scan(104)}},
      {"Alt+F7",                {"\x1b[18;3~"},  {Scan(110)}},
      {"Alt+F11",               {"\x1b[23;3~"},  {Scan(139)}},
      {"Alt+F12",               {"\x1b[24;3~"},  {Scan(140)}},
      {"Meta+F7 as Alt",        {"\x1b[18;9~"},  {Scan(110)}},
      {"Ctrl+Alt+F7 as Alt",    {"\x1b[18;7~"},  {Scan(110)}},
      {"Shift+F2 SS3 modifier", {"\x1bO2Q"},     {Scan(85)}},
      {"Ctrl+F3 SS3 modifier",  {"\x1bO5R"},     {Scan(96)}},
      {"F1 Linux console",      {"\x1b[[A"},     {Scan(59)}},
      {"F5 Linux console",      {"\x1b[[E"},     {Scan(63)}},
      {"F1 rxvt",               {"\x1b[11~"},    {Scan(59)}},
      {"F4 rxvt",               {"\x1b[14~"},    {Scan(62)}},
      {"Shift+F3 as F13",       {"\x1b[25~"},    {Scan(86)}},
      {"Shift+F6 as F16",       {"\x1b[29~"},    {Scan(89)}},
      {"Shift+F10 as F20",      {"\x1b[34~"},    {Scan(93)}},
      {"Shift+F7 rxvt",         {"\x1b[18$"},    {Scan(90)}},
      {"Ctrl+F4 rxvt",          {"\x1b[14^"},    {Scan(97)}},
      {"Ctrl+Shift+F4 rxvt",    {"\x1b[14@"},    {Scan(97)}},
      {"Alt+F7 rxvt",           {"\x1b\x1b[18~"}, {Scan(110)}},
      {"Alt+F1 Linux console",  {"\x1b\x1b[[A"}, {Scan(104)}},
  });
  // clang-format on
}

TEST(KeyDecoder, CursorBlockKeysGiveBiosScanCodes) {
  // clang-format off
  ExpectDecodes({
      {"Up",                 {"\x1b[A"},     {Scan(72)}},
      {"Up SS3",             {"\x1bOA"},     {Scan(72)}},
      {"Down",               {"\x1b[B"},     {Scan(80)}},
      {"Right",              {"\x1b[C"},     {Scan(77)}},
      {"Left",               {"\x1b[D"},     {Scan(75)}},
      {"Home",               {"\x1b[H"},     {Scan(71)}},
      {"Home SS3",           {"\x1bOH"},     {Scan(71)}},
      {"Home 1~",            {"\x1b[1~"},    {Scan(71)}},
      {"Home 7~",            {"\x1b[7~"},    {Scan(71)}},
      {"End",                {"\x1b[F"},     {Scan(79)}},
      {"End SS3",            {"\x1bOF"},     {Scan(79)}},
      {"End 4~",             {"\x1b[4~"},    {Scan(79)}},
      {"End 8~",             {"\x1b[8~"},    {Scan(79)}},
      {"Page Up",            {"\x1b[5~"},    {Scan(73)}},
      {"Page Down",          {"\x1b[6~"},    {Scan(81)}},
      {"Insert",             {"\x1b[2~"},    {Scan(82)}},
      {"Delete",             {"\x1b[3~"},    {Scan(83)}},
      {"keypad 5",           {"\x1b[E"},     {Scan(76)}},
      {"Shift+Up as Up",     {"\x1b[1;2A"},  {Scan(72)}},
      {"Ctrl+Left",          {"\x1b[1;5D"},  {Scan(115)}},
      {"Ctrl+Right",         {"\x1b[1;5C"},  {Scan(116)}},
      {"Ctrl+Up",            {"\x1b[1;5A"},  {Scan(141)}},
      {"Ctrl+Home",          {"\x1b[1;5H"},  {Scan(119)}},
      {"Ctrl+End",           {"\x1b[1;5F"},  {Scan(117)}},
      {"Ctrl+Page Up",       {"\x1b[5;5~"},  {Scan(132)}},
      {"Ctrl+Page Down",     {"\x1b[6;5~"},  {Scan(118)}},
      {"Ctrl+Delete",        {"\x1b[3;5~"},  {Scan(147)}},
      {"Alt+Up",             {"\x1b[1;3A"},  {Scan(152)}},
      {"Alt+Delete",         {"\x1b[3;3~"},  {Scan(163)}},
      {"Alt+Up rxvt",        {"\x1b\x1b[A"}, {Scan(152)}},
      {"Shift+Up rxvt",      {"\x1b[a"},     {Scan(72)}},
      {"Ctrl+Left rxvt",     {"\x1bOd"},     {Scan(115)}},
      {"Shift+Tab",          {"\x1b[Z"},     {Scan(15)}},
      {"keypad Enter",       {"\x1bOM"},     {0x1C0D}},
  });
  // clang-format on
}

TEST(KeyDecoder, EscapeAndACharacterIsAlt) {
  // clang-format off
  ExpectDecodes({
      {"Alt+N",         {"\x1bn"},   {Scan(49)}},
      {"Alt+Shift+N",   {"\x1bN"},   {Scan(49)}},
      {"Alt+M",         {"\x1bm"},   {Scan(50)}},
      {"Alt+A",         {"\x1b" "a"}, {Scan(30)}},
      {"Alt+Z",         {"\x1bz"},   {Scan(44)}},
      {"Alt+1",         {"\x1b" "1"}, {Scan(120)}},
      {"Alt+2",         {"\x1b" "2"}, {Scan(121)}},
      {"Alt+0",         {"\x1b" "0"}, {Scan(129)}},
      {"Alt+-",         {"\x1b-"},   {Scan(130)}},
      {"Alt+=",         {"\x1b="},   {Scan(131)}},
      {"Alt+;",         {"\x1b;"},   {Scan(0x27)}},
      {"Alt+Space",     {"\x1b "},   {0x3920}},
      {"Alt+Backspace", {"\x1b\x7f"}, {Scan(14)}},
      {"Alt+Enter",     {"\x1b\r"},  {Scan(28)}},
      {"Alt+keypad Enter as LF", {"\x1b\n"}, {Scan(28)}},
      {"Alt+Tab",       {"\x1b\t"},  {Scan(165)}},
      {"Alt+[",         {"\x1b["},   {Scan(0x1A)}},
      {"Alt+O",         {"\x1bO"},   {Scan(0x18)}},
  });
  // clang-format on
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  // clang-format off
  ExpectDecodes({
      {"Esc",                     {"\x1b"},               {kEsc}},
      {"Esc then n",              {"\x1b", "n"},          {kEsc, 0x316E}},
      {"Esc twice at once",       {"\x1b\x1b"},           {kEsc, kEsc}},
      {"Esc twice apart",         {"\x1b", "\x1b"},       {kEsc, kEsc}},
      {"Esc Esc and a letter",    {"\x1b\x1bN"},          {kEsc, Scan(49)}},
      {"Esc and Ctrl+C",          {"\x1b\x03"},           {kEsc, 0x2E03}},
      {"Esc and a UTF-8 letter",  {"\x1b\xc3\xa9"},       {kEsc, 0x0082}},
      {"Esc, then a sequence",    {"\x1b", "\x1b[A"},     {kEsc, Scan(72)}},
  });
  // clang-format on

  KeyDecoder decoder{};
  EXPECT_EQ(DecodeKeyByte(&decoder, 0x1B).count, 0);
  EXPECT_TRUE(KeyDecoderIsWaiting(decoder));
  const DecodedKeys afterTimeout = DecodeKeyTimeout(&decoder);
  ASSERT_EQ(afterTimeout.count, 1);
  EXPECT_EQ(afterTimeout.keys[0], kEsc);
  EXPECT_FALSE(KeyDecoderIsWaiting(decoder));
}

// ESC and a control byte that no Alt key sends are Esc and that byte's key; after
// ESC ESC that is three keys from one byte, the most any byte completes.
TEST(KeyDecoder, EscEscAndAControlByteKeepsAllThreeKeys) {
  for (int byte = 0; byte < 0x20; ++byte) {
    if (byte == 0x08 || byte == '\t' || byte == '\r' || byte == '\n' || byte == 0x1B) continue;  // Alt keys
    SCOPED_TRACE(byte);
    const Keys alone = Decode({std::string(1, static_cast<char>(byte))});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(Decode({"\x1b\x1b" + std::string(1, static_cast<char>(byte))}), (Keys{kEsc, kEsc, alone[0]}));
    KeyDecoder decoder{};
    DecodeKeyByte(&decoder, 0x1B);
    DecodeKeyByte(&decoder, 0x1B);
    EXPECT_EQ(DecodeKeyByte(&decoder, static_cast<uint8_t>(byte)).count, 3);
  }
}

TEST(KeyDecoder, WaitsOnlyWhileTheBytesMayStillGrowIntoAKey) {
  const struct {
    const char* bytes;
    bool waiting;
  } cases[] = {
      {"a", false},     {"\x1b", true}, {"\x1b[", true},    {"\x1b[1;5", true}, {"\x1bO", true},
      {"\x1b[[", true}, {"\xc3", true}, {"\xe2\x95", true}, {"\x1b[A", false},  {"\xc3\xa9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    KeyDecoder decoder{};
    for (const char* p = c.bytes; *p != '\0'; ++p) DecodeKeyByte(&decoder, static_cast<uint8_t>(*p));
    EXPECT_EQ(KeyDecoderIsWaiting(decoder), c.waiting);
  }
}

TEST(KeyDecoder, TypedUtf8BecomesCodePage437OrNothing) {
  // clang-format off
  ExpectDecodes({
      {"e acute",               {"\xc3\xa9"},         {0x0082}},
      {"u diaeresis",           {"\xc3\xbc"},         {0x0081}},
      {"pound",                 {"\xc2\xa3"},         {0x009C}},
      {"no-break space",        {"\xc2\xa0"},         {0x00FF}},
      {"double line",           {"\xe2\x95\x90"},     {0x00CD}},
      {"pi",                    {"\xcf\x80"},         {0x00E3}},
      {"one after another",     {"\xc3\xa9\xc3\xbc"}, {0x0082, 0x0081}},
      {"glyph of a control",    {"\xe2\x98\xba"},     {}},
      {"euro has no glyph",     {"\xe2\x82\xac" "a"}, {0x1E61}},
      {"emoji",                 {"\xf0\x9f\x98\x80"}, {}},
      {"stray continuation",    {"\x80" "a"},         {0x1E61}},
      {"cut short by ASCII",    {"\xc3" "a"},         {0x1E61}},
      {"cut short by timeout",  {"\xe2\x95", "a"},    {0x1E61}},
      {"cut short by a lead",   {"\xc3\xc3\xa9"},     {0x0082}},
      {"overlong slash",        {"\xc0\xaf"},         {}},
      {"overlong three bytes",  {"\xe0\x80\xaf"},     {}},
      {"surrogate",             {"\xed\xa0\x80"},     {}},
      {"beyond U+10FFFF",       {"\xf4\x90\x80\x80"}, {}},
      {"invalid lead F5",       {"\xf5\x80\x80\x80"}, {}},
      {"byte FF",               {"\xff" "b"},         {0x3062}},
  });
  // clang-format on
}

// A Latin-1 terminal sends é as E9; a UTF-8 one over ssh into the same
// account still sends C3 A9.
TEST(KeyDecoder, TypedLatin1BecomesCodePage437OrNothing) {
  KeyCharset latin1;
  ASSERT_TRUE(BuildKeyCharset("ISO-8859-1", &latin1));
  // clang-format off
  ExpectDecodes({
      {"e acute",                    {"\xe9"},                 {0x0082}},
      {"typed after ASCII",          {"AC\xe9"},               {0x1E41, 0x2E43, 0x0082}},
      {"pound, a continuation byte", {"\xa3"},                 {0x009C}},
      {"A diaeresis, a UTF-8 lead",  {"\xc4"},                 {0x008E}},
      {"n tilde, a four-byte lead",  {"\xf1" "a"},             {0x00A4, 0x1E61}},
      {"four bytes cut short",       {"\xf1\xbd\xbd" "x"},     {0x00A4, 0x00AB, 0x00AB, 0x2D78}},
      {"beyond U+10FFFF",            {"\xf4\xbd\xbd\xbd"},     {0x0093, 0x00AB, 0x00AB, 0x00AB}},
      {"valid UTF-8 emoji",          {"\xf0\x9f\x98\x80" "a"}, {0x1E61}},
      {"no glyph: currency sign",    {"\xa4" "a"},             {0x1E61}},
      {"no glyph: A circumflex",     {"\xc2"},                 {}},
      {"lead cut short by ASCII",    {"\xe9" "x"},             {0x0082, 0x2D78}},
      {"lead cut short by a lead",   {"\xe9\xe9"},             {0x0082, 0x0082}},
      {"two bytes cut short",        {"\xe9\xa3" "x"},         {0x0082, 0x009C, 0x2D78}},
      {"two bytes then a timeout",   {"\xe9\xa3", "x"},        {0x0082, 0x009C, 0x2D78}},
      {"C1 CSI among held bytes",    {"\xe9\x9b" "A"},         {0x0082, Scan(72)}},
      {"C1 alone at the timeout",    {"\xe9\x9b", "x"},        {0x0082, 0x2D78}},
      {"overlong three bytes",       {"\xe0\x80\x80" "x"},     {0x0085, 0x2D78}},
      {"valid UTF-8 e acute",        {"\xc3\xa9"},             {0x0082}},
      {"valid UTF-8 double line",    {"\xe2\x95\x90"},         {0x00CD}},
      {"valid UTF-8 without glyph",  {"\xe2\x82\xac" "a"},     {0x1E61}},
      {"8-bit CSI still a control",  {"\x9b" "A"},              {Scan(72)}},
      {"8-bit OSC still swallowed",  {"\x9d" "12;\xe9\x07" "a"}, {0x1E61}},
      {"Esc, then the letter",       {"\x1b\xe9"},             {kEsc, 0x0082}},
  }, &latin1);
  // clang-format on
}

TEST(KeyDecoder, UnknownAndMalformedSequencesAreDropped) {
  // clang-format off
  ExpectDecodes({
      {"paste start",                {"\x1b[200~" "a"},      {0x1E61}},
      {"device attributes",          {"\x1b[?1;2c"},         {}},
      {"cursor position report",     {"\x1b[12;40R"},        {}},
      {"sub-parameters",             {"\x1b[1;5:1A"},        {}},
      {"unknown tilde number",       {"\x1b[99~"},           {}},
      {"too many parameters",        {"\x1b[1;2;3;4;5A"},    {}},
      {"intermediate byte",          {"\x1b[1 q"},           {}},
      {"Linux console beyond F5",    {"\x1b[[Z" "a"},        {0x1E61}},
      {"unknown SS3 final",          {"\x1bOz"},             {}},
      {"control byte inside",        {"\x1b[1\x03"},         {0x2E03}},
      {"ESC inside starts anew",     {"\x1b[1\x1b[A"},       {Scan(72)}},
      {"byte above 127 inside",      {"\x1b[1\xc3\xa9"},     {0x0082}},
      {"unfinished at the timeout",  {"\x1b[1;2", "a"},      {0x1E61}},
      {"huge parameter",             {"\x1b[99999999999~" "a"}, {0x1E61}},
      {"Esc, then a report",         {"\x1b\x1b[12;40R" "a"},  {kEsc, 0x1E61}},
      {"Esc, then an unknown SS3",   {"\x1b\x1bOz"},           {kEsc}},
      {"Esc, then a broken sequence", {"\x1b\x1b[1\x03"},      {kEsc, 0x2E03}},
      {"Esc, then Linux beyond F5",  {"\x1b\x1b[[Z"},          {kEsc}},
      {"Esc, then an unfinished one", {"\x1b\x1b[1;2", "a"},   {kEsc, 0x1E61}},
      {"endless parameters",         {"\x1b[" + std::string(5000, '1') + ";" + std::string(5000, ';') + "A" "x"},
                                     {0x2D78}},
  });
  // clang-format on
}

constexpr Keystroke kY = 0x1579;

// Terminal reports and pasted control strings arrive in one burst; none of
// their bytes may act as a key, and the key after them still counts.
TEST(KeyDecoder, ControlStringsAreSwallowedWhole) {
  // clang-format off
  ExpectDecodes({
      {"OSC title ended by BEL",        {"\x1b]0;my title\x07" "y"},                 {kY}},
      {"OSC colour report ended by ST", {"\x1b]11;rgb:0000/0000/0000\x1b\\" "y"},   {kY}},
      {"cursor colour answer, ST",      {"\x1b]12;rgb:ffff/0000/8080\x1b\\" "y"},   {kY}},
      {"cursor colour answer, BEL",     {"\x1b]12;rgb:f/0/8\x07" "y"},                {kY}},
      {"device attributes answer",      {"\x1b[?64;1;2;6;9;15;18;21;22c" "y"},       {kY}},
      {"both answers after Esc",        {"\x1b\x1b]12;rgb:0/0/0\x1b\\\x1b[?62;22c" "y"}, {kEsc, kY}},
      {"DCS reply",                     {"\x1bP1$r0m\x1b\\" "y"},                     {kY}},
      {"SOS",                           {"\x1bXtext\x1b\\" "y"},                      {kY}},
      {"PM",                            {"\x1b^text\x1b\\" "y"},                      {kY}},
      {"APC",                           {"\x1b_text\x07" "y"},                        {kY}},
      {"empty",                         {"\x1b]\x1b\\" "y"},                          {kY}},
      {"ended by 8-bit ST",             {"\x1b]0;t\x9c" "y"},                         {kY}},
      {"8-bit OSC",                     {"\x9d" "0;my title\x07" "y"},                {kY}},
      {"8-bit DCS and ST",              {"\x90" "1$r0m\x9c" "y"},                     {kY}},
      {"8-bit SOS",                     {"\x98" "text\x9c" "y"},                      {kY}},
      {"8-bit PM",                      {"\x9e" "text\x9c" "y"},                      {kY}},
      {"8-bit APC",                     {"\x9f" "text\x1b\\" "y"},                    {kY}},
      {"control bytes inside",          {"\x1bP\r\n\t\x01\x03\x7f\x9b\x9d" "x\x1b\\" "y"}, {kY}},
      {"9C second byte of a character", {"\x1b]0;\xc3\x9c" "ber\x07" "y"},          {kY}},
      {"9C in a three-byte character",  {"\x1b]0;\xe2\x9c\x93\xe2\x80\x9c" "t\x07" "y"}, {kY}},
      {"9C after a cut character",      {"\x1b]0;\xc3" "a\x9c" "y"},                  {kY}},
      {"endless, until its BEL",        {"\x1b]0;" + std::string(100000, 'y') + "\x07" "y"}, {kY}},
      {"cancelled by CAN",              {"\x1b]0;t\x18" "y"},                         {kY}},
      {"cancelled by SUB",              {"\x1bPt\x1a" "y"},                           {kY}},
      {"cancelled after its ESC",       {"\x1b]0;t\x1b\x18" "y"},                     {kY}},
      {"cut short by the timeout",      {"\x1b]0;my title", "y"},                     {kY}},
      {"cut short after its ESC",       {"\x1b]0;my title\x1b", "y"},                 {kY}},
      {"8-bit cut short",               {"\x9d" "0;t", "y"},                          {kY}},
      {"ESC and a letter: Alt",         {"\x1b]0;t\x1bn"},                            {Scan(49)}},
      {"ESC and a sequence",            {"\x1b]0;t\x1b[A"},                           {Scan(72)}},
      {"ESC and another string",        {"\x1b]0;t\x1b]0;u\x07" "y"},                 {kY}},
      {"ESC and a control byte",        {"\x1bPt\x1b\x03"},                           {kEsc, 0x2E03}},
  });
  // clang-format on
}

// A user's Alt+] (Alt+Shift+P, ...) arrives with nothing after it before the
// Esc timeout; a string never does.
TEST(KeyDecoder, StringIntroducersTypedAloneAreAltKeys) {
  // clang-format off
  ExpectDecodes({
      {"Alt+]",                    {"\x1b]"},            {Scan(0x1B)}},
      {"Alt+Shift+P",              {"\x1bP"},            {Scan(0x19)}},
      {"Alt+Shift+X",              {"\x1bX"},            {Scan(0x2D)}},
      {"Alt+^",                    {"\x1b^"},            {Scan(0x7D)}},
      {"Alt+_",                    {"\x1b_"},            {Scan(0x82)}},
      {"Alt+], then y",            {"\x1b]", "y"},       {Scan(0x1B), kY}},
      {"Alt+] twice",              {"\x1b]", "\x1b]"},   {Scan(0x1B), Scan(0x1B)}},
      {"Esc and Alt+]",            {"\x1b\x1b]"},        {kEsc, Scan(0x1B)}},
      {"Alt+] and Esc at once",    {"\x1b]\x1b"},        {Scan(0x1B), kEsc}},
      {"Alt+] and Alt+N at once",  {"\x1b]\x1bn"},       {Scan(0x1B), Scan(49)}},
      {"Alt+P, Esc and Ctrl+A",    {"\x1bP\x1b\x01"},    {Scan(0x19), kEsc, 0x1E01}},
      {"8-bit OSC alone is nothing", {"\x9d", "y"},      {kY}},
      {"8-bit CSI alone is nothing", {"\x9b", "y"},      {kY}},
  });
  // clang-format on
}

TEST(KeyDecoder, MouseReportsAreDropped) {
  // clang-format off
  ExpectDecodes({
      {"X10 press",                {"\x1b[M !!" "y"},             {kY}},
      {"X10 bytes that look like a key", {"\x1b[M\x1b[A" "y"},    {kY}},
      {"X10 control and high bytes", {"\x1b[M\x03\xff\xc3" "y"},  {kY}},
      {"X10 after an 8-bit CSI",   {"\x9bM#\x80\x9c" "y"},        {kY}},
      {"X10 after Esc",            {"\x1b\x1b[M !!" "y"},         {kEsc, kY}},
      {"X10 cut short",            {"\x1b[M ", "y"},              {kY}},
      {"SGR press",                {"\x1b[<0;10;5M" "y"},         {kY}},
      {"SGR release",              {"\x1b[<0;10;5m" "y"},         {kY}},
      {"SGR wheel, far corner",    {"\x1b[<65;300;200M" "y"},     {kY}},
      {"urxvt",                    {"\x1b[32;10;5M" "y"},         {kY}},
      {"Alt+[, then M",            {"\x1b[", "M"},                {Scan(0x1A), 0x324D}},
  });
  // clang-format on
}

TEST(KeyDecoder, EightBitIntroducersAreTheirEscForms) {
  // clang-format off
  ExpectDecodes({
      {"CSI Up",        {"\x9b" "A"},       {Scan(72)}},
      {"CSI Alt+F7",    {"\x9b" "18;3~"},   {Scan(110)}},
      {"CSI report",    {"\x9b" "12;40R" "y"}, {kY}},
      {"SS3 F1",        {"\x8f" "P"},       {Scan(59)}},
      {"other C1",      {"\x85\x9c" "y"},   {kY}},
      {"after Esc",     {"\x1b\x9b" "A"},   {kEsc, Scan(72)}},
  });
  // clang-format on
}

TEST(KeyDecoder, NoByteAfterAnyPrefixLeavesTheDecoderStuck) {
  const char* prefixes[] = {"\x1b",
                            "\x1b\x1b",
                            "\x1b[",
                            "\x1b[1;",
                            "\x1bO",
                            "\x1b[[",
                            "\xc3",
                            "\xf0\x9f",
                            "\x1b[M",
                            "\x1b[M ",
                            "\x9b",
                            "\x1b]",
                            "\x1b]0;t",
                            "\x1bP\xc3",
                            "\x1b]\x1b",
                            "\x1b]0;\x1b",
                            ("\x9d"
                             "t")};
  for (const char* prefix : prefixes) {
    for (int byte = 0; byte < 256; ++byte) {
      KeyDecoder decoder{};
      for (const char* p = prefix; *p != '\0'; ++p) DecodeKeyByte(&decoder, static_cast<uint8_t>(*p));
      DecodeKeyByte(&decoder, static_cast<uint8_t>(byte));
      DecodeKeyTimeout(&decoder);
      ASSERT_FALSE(KeyDecoderIsWaiting(decoder)) << "prefix " << prefix << " byte " << byte;
      const DecodedKeys next = DecodeKeyByte(&decoder, 'x');
      ASSERT_EQ(next.count, 1);
      EXPECT_EQ(next.keys[0], 0x2D78);
    }
  }
}

// ---------------------------------------------------------------------------
// What the terminals people use send for the keys setup reads, with the cursor
// keys and the keypad in normal mode, as setup leaves them. The byte forms are
// each terminal's terminfo entry (infocmp -1 -x: the application-mode forms
// of kcuu1, khome, kend and kent, and kf1 to kf60 for the function keys with
// Shift, Ctrl and Alt), its documentation for the normal-mode forms, and keys
// pressed in xterm, mlterm, st, rxvt-unicode, and tmux and GNU screen inside
// xterm, under Xvfb.

struct TerminalKey {
  const char* key;
  std::string bytes;
  Keystroke keystroke;
};

void ExpectTerminalKeys(const std::vector<TerminalKey>& keys) {
  for (const TerminalKey& k : keys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(Decode({k.bytes}), Keys{k.keystroke});
  }
}

// The bytes of F1 to F12 alone and with Shift, Ctrl and Alt; nullptr where
// the terminal sends nothing of its own for the combination.
struct FunctionKeyForms {
  const char* plain;
  const char* shift;
  const char* ctrl;
  const char* alt;
};

// The BIOS scan codes of F1 to F12: plain, Shift, Ctrl, Alt.
// clang-format off
constexpr int kBiosFunctionKeys[12][4] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};
// clang-format on

void ExpectFunctionKeys(const FunctionKeyForms (&forms)[12]) {
  const char* const modifierNames[4] = {"", "Shift+", "Ctrl+", "Alt+"};
  for (int key = 0; key < 12; ++key) {
    const char* const bytes[4] = {forms[key].plain, forms[key].shift, forms[key].ctrl, forms[key].alt};
    for (int modifier = 0; modifier < 4; ++modifier) {
      if (bytes[modifier] == nullptr) continue;
      SCOPED_TRACE(std::string(modifierNames[modifier]) + "F" + std::to_string(key + 1));
      EXPECT_EQ(Decode({bytes[modifier]}), Keys{Scan(kBiosFunctionKeys[key][modifier])});
    }
  }
}

// xterm's function keys (kf1 to kf60 of xterm-256color). st, mlterm, VTE,
// kitty, alacritty and tmux have the same in their terminfo, and GNU screen
// passes on the modified ones of the terminal around it as they come.
// clang-format off
constexpr FunctionKeyForms kXtermFunctionKeys[12] = {
  //  plain         Shift            Ctrl             Alt
    { "\x1bOP",     "\x1b[1;2P",     "\x1b[1;5P",     "\x1b[1;3P"  },  // F1
    { "\x1bOQ",     "\x1b[1;2Q",     "\x1b[1;5Q",     "\x1b[1;3Q"  },  // F2
    { "\x1bOR",     "\x1b[1;2R",     "\x1b[1;5R",     "\x1b[1;3R"  },  // F3
    { "\x1bOS",     "\x1b[1;2S",     "\x1b[1;5S",     "\x1b[1;3S"  },  // F4
    { "\x1b[15~",   "\x1b[15;2~",    "\x1b[15;5~",    "\x1b[15;3~" },  // F5
    { "\x1b[17~",   "\x1b[17;2~",    "\x1b[17;5~",    "\x1b[17;3~" },  // F6
    { "\x1b[18~",   "\x1b[18;2~",    "\x1b[18;5~",    "\x1b[18;3~" },  // F7
    { "\x1b[19~",   "\x1b[19;2~",    "\x1b[19;5~",    "\x1b[19;3~" },  // F8
    { "\x1b[20~",   "\x1b[20;2~",    "\x1b[20;5~",    "\x1b[20;3~" },  // F9
    { "\x1b[21~",   "\x1b[21;2~",    "\x1b[21;5~",    "\x1b[21;3~" },  // F10
    { "\x1b[23~",   "\x1b[23;2~",    "\x1b[23;5~",    "\x1b[23;3~" },  // F11
    { "\x1b[24~",   "\x1b[24;2~",    "\x1b[24;5~",    "\x1b[24;3~" },  // F12
};

// konsole: F1 to F4 with a modifier as SS3 and the modifier (kf13=\EO2P); the
// others as xterm's.
constexpr FunctionKeyForms kKonsoleF1ToF4[4] = {
  //  plain         Shift            Ctrl             Alt
    { "\x1bOP",     "\x1bO2P",       "\x1bO5P",       "\x1bO3P"    },  // F1
    { "\x1bOQ",     "\x1bO2Q",       "\x1bO5Q",       "\x1bO3Q"    },  // F2
    { "\x1bOR",     "\x1bO2R",       "\x1bO5R",       "\x1bO3R"    },  // F3
    { "\x1bOS",     "\x1bO2S",       "\x1bO5S",       "\x1bO3S"    },  // F4
};

// rxvt-unicode: F1 to F4 as 11~ to 14~, Shift+F3 to Shift+F10 as F13 to F20
// (kf13=\E[25~), Ctrl as ^, Shift+F11/F12 as $, Alt as an extra ESC. Its
// Shift+F1 and Shift+F2 are F11 and F12 (see its other keys).
constexpr FunctionKeyForms kRxvtFunctionKeys[12] = {
  //  plain         Shift            Ctrl             Alt
    { "\x1b[11~",   nullptr,         "\x1b[11^",      "\x1b\x1b[11~" },  // F1
    { "\x1b[12~",   nullptr,         "\x1b[12^",      "\x1b\x1b[12~" },  // F2
    { "\x1b[13~",   "\x1b[25~",      "\x1b[13^",      "\x1b\x1b[13~" },  // F3
    { "\x1b[14~",   "\x1b[26~",      "\x1b[14^",      "\x1b\x1b[14~" },  // F4
    { "\x1b[15~",   "\x1b[28~",      "\x1b[15^",      "\x1b\x1b[15~" },  // F5
    { "\x1b[17~",   "\x1b[29~",      "\x1b[17^",      "\x1b\x1b[17~" },  // F6
    { "\x1b[18~",   "\x1b[31~",      "\x1b[18^",      "\x1b\x1b[18~" },  // F7
    { "\x1b[19~",   "\x1b[32~",      "\x1b[19^",      "\x1b\x1b[19~" },  // F8
    { "\x1b[20~",   "\x1b[33~",      "\x1b[20^",      "\x1b\x1b[20~" },  // F9
    { "\x1b[21~",   "\x1b[34~",      "\x1b[21^",      "\x1b\x1b[21~" },  // F10
    { "\x1b[23~",   "\x1b[23$",      "\x1b[23^",      "\x1b\x1b[23~" },  // F11
    { "\x1b[24~",   "\x1b[24$",      "\x1b[24^",      "\x1b\x1b[24~" },  // F12
};

// The Linux console (kf1=\E[[A, kf13=\E[25~): Shift+F1 and Shift+F2 are F11
// and F12, Alt+F1 to Alt+F12 switch consoles, and Ctrl has no forms of its own.
constexpr FunctionKeyForms kLinuxFunctionKeys[12] = {
  //  plain         Shift            Ctrl             Alt
    { "\x1b[[A",    nullptr,         nullptr,         nullptr },  // F1
    { "\x1b[[B",    nullptr,         nullptr,         nullptr },  // F2
    { "\x1b[[C",    "\x1b[25~",      nullptr,         nullptr },  // F3
    { "\x1b[[D",    "\x1b[26~",      nullptr,         nullptr },  // F4
    { "\x1b[[E",    "\x1b[28~",      nullptr,         nullptr },  // F5
    { "\x1b[17~",   "\x1b[29~",      nullptr,         nullptr },  // F6
    { "\x1b[18~",   "\x1b[31~",      nullptr,         nullptr },  // F7
    { "\x1b[19~",   "\x1b[32~",      nullptr,         nullptr },  // F8
    { "\x1b[20~",   "\x1b[33~",      nullptr,         nullptr },  // F9
    { "\x1b[21~",   "\x1b[34~",      nullptr,         nullptr },  // F10
    { "\x1b[23~",   nullptr,         nullptr,         nullptr },  // F11
    { "\x1b[24~",   nullptr,         nullptr,         nullptr },  // F12
};
// clang-format on

constexpr Keystroke kEnter = 0x1C0D;
constexpr Keystroke kBackspace = 0x0E08;
constexpr Keystroke kUp = Scan(72), kDown = Scan(80), kLeft = Scan(75), kRight = Scan(77);
constexpr Keystroke kHome = Scan(71), kEnd = Scan(79), kPageUp = Scan(73), kPageDown = Scan(81);
constexpr Keystroke kInsert = Scan(82), kDelete = Scan(83);

// The keys every terminal here sends alike: characters, control bytes, ESC,
// and Alt as ESC and the character (xterm and mlterm too once setup has set
// their metaSendsEscape and altSendsEscape). Alt turns the digit row into
// scan codes 78h to 83h and a letter into its key's scan code.
// What most terminals send alike; each terminal's test names the groups it
// sends, then its own forms.
// Backspace and the cursor keys.
// clang-format off
const std::vector<TerminalKey> kArrowKeys = {
      {"Backspace",                    "\x7f",       kBackspace},
      {"Up",                           "\x1b[A",     kUp},
      {"Down",                         "\x1b[B",     kDown},
      {"Right",                        "\x1b[C",     kRight},
      {"Left",                         "\x1b[D",     kLeft},
      {"Up, cursor key mode",          "\x1bOA",     kUp},
};
// clang-format on

// Insert, Delete, Page Up and Page Down as CSI number ~.
// clang-format off
const std::vector<TerminalKey> kTildeEditingKeys = {
      {"Insert",                       "\x1b[2~",    kInsert},
      {"Delete",                       "\x1b[3~",    kDelete},
      {"Page Up",                      "\x1b[5~",    kPageUp},
      {"Page Down",                    "\x1b[6~",    kPageDown},
};
// clang-format on

// Home and End as xterm sends them, in both cursor key modes.
// clang-format off
const std::vector<TerminalKey> kXtermHomeAndEnd = {
      {"Home",                         "\x1b[H",     kHome},
      {"End",                          "\x1b[F",     kEnd},
      {"Home, cursor key mode",        "\x1bOH",     kHome},
      {"End, cursor key mode",         "\x1bOF",     kEnd},
};
// clang-format on

TEST(KeyDecoderInTerminals, CharacterKeysAndAltKeysAreAlikeEverywhere) {
  ExpectTerminalKeys({
      {"1", "1", 0x0231},         {"2", "2", 0x0332},         {"3", "3", 0x0433},         {"4", "4", 0x0534},
      {"5", "5", 0x0635},         {"6", "6", 0x0736},         {"7", "7", 0x0837},         {"8", "8", 0x0938},
      {"9", "9", 0x0A39},         {"A", "A", 0x1E41},         {"B", "B", 0x3042},         {"C", "C", 0x2E43},
      {"a", "a", 0x1E61},         {"b", "b", 0x3062},         {"c", "c", 0x2E63},         {"Y", "Y", 0x1559},
      {"n", "n", 0x316E},         {"Esc", "\x1b", kEsc},      {"Enter", "\r", kEnter},    {"Ctrl+S", "\x13", 0x1F13},
      {"Ctrl+A", "\x01", 0x1E01}, {"Ctrl+D", "\x04", 0x2004}, {"Ctrl+F", "\x06", 0x2106},
  });
  const char* const letterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int firstScanCodes[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; letterRows[row][i] != '\0'; ++i) {
      const char letter = letterRows[row][i];
      for (const char typed : {letter, static_cast<char>(letter - 'a' + 'A')}) {
        SCOPED_TRACE(std::string("Alt+") + typed);
        EXPECT_EQ(Decode({std::string("\x1b") + typed}), Keys{Scan(firstScanCodes[row] + i)});
      }
    }
  }
  const std::string digitRow = "1234567890-=";
  for (size_t i = 0; i < digitRow.size(); ++i) {
    SCOPED_TRACE(std::string("Alt+") + digitRow[i]);
    EXPECT_EQ(Decode({"\x1b" + digitRow.substr(i, 1)}), Keys{Scan(0x78 + static_cast<int>(i))});
  }
}

TEST(KeyDecoderInTerminals, Xterm) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  ExpectTerminalKeys(kXtermHomeAndEnd);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\r",         kEnter},
      {"keypad Enter, keypad mode",    "\x1bOM",     kEnter},
      {"Ctrl+Up",                      "\x1b[1;5A",  Scan(141)},
      {"Alt+Left",                     "\x1b[1;3D",  Scan(155)},
      {"Ctrl+Home",                    "\x1b[1;5H",  Scan(119)},
      {"Ctrl+Delete",                  "\x1b[3;5~",  Scan(147)},
      {"Shift+Delete",                 "\x1b[3;2~",  kDelete},
      {"Ctrl+Page Down",               "\x1b[6;5~",  Scan(118)},
  });
  // clang-format on
}

TEST(KeyDecoderInTerminals, RxvtUnicode) {
  ExpectFunctionKeys(kRxvtFunctionKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  // clang-format off
  ExpectTerminalKeys({
      {"Shift+F1 is F11",              "\x1b[23~",     Scan(133)},
      {"Shift+F2 is F12",              "\x1b[24~",     Scan(134)},
      {"Backspace",                    "\x7f",         kBackspace},
      {"keypad Enter",                 "\r",           kEnter},
      {"keypad Enter, keypad mode",    "\x1bOM",       kEnter},
      {"Up",                           "\x1b[A",       kUp},
      {"Down",                         "\x1b[B",       kDown},
      {"Right",                        "\x1b[C",       kRight},
      {"Left",                         "\x1b[D",       kLeft},
      {"Shift+Up",                     "\x1b[a",       kUp},
      {"Ctrl+Up",                      "\x1bOa",       Scan(141)},
      {"Ctrl+Right",                   "\x1bOc",       Scan(116)},
      {"Alt+Up",                       "\x1b\x1b[A",   Scan(152)},
      {"Home",                         "\x1b[7~",      kHome},
      {"End",                          "\x1b[8~",      kEnd},
      {"Shift+Home",                   "\x1b[7$",      kHome},
      {"Ctrl+End",                     "\x1b[8^",      Scan(117)},
      {"Ctrl+Delete",                  "\x1b[3^",      Scan(147)},
      {"Ctrl+Shift+Delete",            "\x1b[3@",      Scan(147)},
      {"Ctrl+Page Up",                 "\x1b[5^",      Scan(132)},
  });
  // clang-format on
}

// st sends the editing keys as the editing functions they are named after
// unless the keypad is in application mode; with parameters the same finals
// are xterm's modified F1 and F4, and the Alt and Ctrl keys of others.
TEST(KeyDecoderInTerminals, St) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\r",         kEnter},
      {"Ctrl+Up",                      "\x1b[1;5A",  Scan(141)},
      {"Home",                         "\x1b[H",     kHome},
      {"Home, cursor key mode",        "\x1b[1~",    kHome},
      {"Shift+Home",                   "\x1b[2J",    kHome},
      {"End",                          "\x1b[4~",    kEnd},
      {"Shift+End",                    "\x1b[K",     kEnd},
      {"Ctrl+End",                     "\x1b[J",     Scan(117)},
      {"Insert",                       "\x1b[4h",    kInsert},
      {"Shift+Insert (keypad)",        "\x1b[4l",    kInsert},
      {"Ctrl+Insert",                  "\x1b[L",     Scan(146)},
      {"Insert, keypad mode",          "\x1b[2~",    kInsert},
      {"Delete",                       "\x1b[P",     kDelete},
      {"Shift+Delete",                 "\x1b[2K",    kDelete},
      {"Ctrl+Delete",                  "\x1b[M",     Scan(147)},
      {"Delete, keypad mode",          "\x1b[3~",    kDelete},
      {"Ctrl+Delete, keypad mode",     "\x1b[3;5~",  Scan(147)},
      {"Page Up",                      "\x1b[5~",    kPageUp},
      {"Page Down",                    "\x1b[6~",    kPageDown},
  });
  ExpectDecodes({
      {"Delete, then a key",           {"\x1b[P" "y"},           {Scan(83), kY}},
      {"Alt+Delete",                   {"\x1b\x1b[P"},           {Scan(163)}},
      {"Ctrl+Delete twice",            {"\x1b[M", "\x1b[M"},     {Scan(147), Scan(147)}},
      {"a mouse report is no Ctrl+Delete", {"\x1b[M !!", "y"},   {kY}},
      {"a cursor report is no Delete", {"\x1b[2;1R" "y"},        {kY}},
      {"other parameters: no key",     {"\x1b[3h" "\x1b[1K" "\x1b[3J" "\x1b[5L" "y"}, {kY}},
  });
  // clang-format on
}

TEST(KeyDecoderInTerminals, Mlterm) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  ExpectTerminalKeys(kXtermHomeAndEnd);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\r",               kEnter},
      {"keypad Enter, keypad mode",    "\x1bOM",           kEnter},
      // With metaSendsEscape an extra ESC goes before its own Alt forms.
      {"Alt+F1",                       "\x1b\x1b[1;3P",    Scan(104)},
      {"Alt+F5",                       "\x1b\x1b[15;3~",   Scan(108)},
      {"Alt+Up",                       "\x1b\x1b[1;3A",    Scan(152)},
  });
  // clang-format on
}

// gnome-terminal, xfce4-terminal and lxterminal (vte-256color).
TEST(KeyDecoderInTerminals, Vte) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  ExpectTerminalKeys(kXtermHomeAndEnd);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\r",         kEnter},
      {"keypad Enter, keypad mode",    "\x1bOM",     kEnter},
      {"Ctrl+Delete",                  "\x1b[3;5~",  Scan(147)},
  });
  // clang-format on
}

TEST(KeyDecoderInTerminals, Konsole) {
  FunctionKeyForms konsoleFunctionKeys[12];
  std::copy(std::begin(kXtermFunctionKeys), std::end(kXtermFunctionKeys), konsoleFunctionKeys);
  std::copy(std::begin(kKonsoleF1ToF4), std::end(kKonsoleF1ToF4), konsoleFunctionKeys);
  ExpectFunctionKeys(konsoleFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  ExpectTerminalKeys(kXtermHomeAndEnd);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\r",         kEnter},
      {"Ctrl+End",                     "\x1b[1;5F",  Scan(117)},
  });
  // clang-format on
}

TEST(KeyDecoderInTerminals, Kitty) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  ExpectTerminalKeys(kXtermHomeAndEnd);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\r",         kEnter},
      {"Shift+Home",                   "\x1b[1;2H",  kHome},
  });
  // clang-format on
}

// alacritty sends LF for keypad Enter, which must end a line as Enter does.
TEST(KeyDecoderInTerminals, Alacritty) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  ExpectTerminalKeys(kXtermHomeAndEnd);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\n",         kEnter},
      {"keypad Enter, keypad mode",    "\x1bOM",     kEnter},
      {"Alt+keypad Enter",             "\x1b\n",     Scan(28)},
  });
  // clang-format on
}

// tmux-256color; keypad Enter arrives as LF while the keypad is not in
// application mode.
TEST(KeyDecoderInTerminals, Tmux) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\n",         kEnter},
      {"Shift+Up",                     "\x1b[1;2A",  kUp},
      {"Alt+Up",                       "\x1b[1;3A",  Scan(152)},
      {"Home",                         "\x1b[1~",    kHome},
      {"End",                          "\x1b[4~",    kEnd},
      {"Ctrl+Delete",                  "\x1b[3;5~",  Scan(147)},
      {"Ctrl+Page Down",               "\x1b[6;5~",  Scan(118)},
      // In an xterm that sends Alt+N as the character U+00EE, tmux passes that
      // on: a typed î, as on a keyboard that has the letter.
      {"Alt+N from an 8-bit xterm",    "\xc3\xae",   0x008C},
  });
  // clang-format on
}

TEST(KeyDecoderInTerminals, GnuScreen) {
  ExpectFunctionKeys(kXtermFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  // clang-format off
  ExpectTerminalKeys({
      {"keypad Enter",                 "\r",         kEnter},
      {"Ctrl+Up",                      "\x1b[1;5A",  Scan(141)},
      {"Home",                         "\x1b[1~",    kHome},
      {"End",                          "\x1b[4~",    kEnd},
      {"Ctrl+Delete",                  "\x1b[3;5~",  Scan(147)},
  });
  // clang-format on
}

TEST(KeyDecoderInTerminals, LinuxConsole) {
  ExpectFunctionKeys(kLinuxFunctionKeys);
  ExpectTerminalKeys(kArrowKeys);
  ExpectTerminalKeys(kTildeEditingKeys);
  // clang-format off
  ExpectTerminalKeys({
      {"Shift+F1 is F11",              "\x1b[23~",   Scan(133)},
      {"Shift+F2 is F12",              "\x1b[24~",   Scan(134)},
      {"keypad Enter",                 "\r",         kEnter},
      {"keypad Enter, keypad mode",    "\x1bOM",     kEnter},
      {"Home",                         "\x1b[1~",    kHome},
      {"End",                          "\x1b[4~",    kEnd},
  });
  // clang-format on
}

}  // namespace
