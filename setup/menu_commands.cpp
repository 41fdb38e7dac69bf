/*
 * Holds the table that ties each menu key to a field of the record, and the lookups over it.
 * FindMenuCommand leads from a key to its row; ValueNameOf then uses the stored byte itself as the
 * index into that row's names, so the order of the names gives the bytes their meaning. The
 * lookups return pointers into constant static data, which stay valid for the whole run and are
 * never freed. NormalisedDirectory uses no table and works on a copy of the typed text.
 */
#include "setup/menu_commands.h"

#include "setup/config_record.h"

namespace {

// clang-format off
constexpr ValueName kPlayers[] = {
    {"WowII", "WowII Player"}, {"DMP", "DMP Player  "}, {"PMP", "PMP Player  "},
};
// Byte 0 is "SoundBlaster" and byte 5 "PC Speaker". Reordering these rows would make existing
// configuration files name another board.
constexpr ValueName kBoards[] = {
    {"SoundBlaster",          "SoundBlaster"},
    {"SoundBlaster Pro",      "SoundBlaster Pro"},
    {"SoundBlaster 16",       "SoundBlaster 16"},
    {"Pro Audio Spectrum",    "Pro Audio Spectrum"},
    {"Pro Audio Spectrum 16", "Pro Audio Spectrum 16"},
    {"PC Speaker",            "PC Speaker"},
};
// Here the two texts differ: byte 1 is "on" for the command line and "Yes" in the menu.
constexpr ValueName kSurround[] = {{"off", "No"}, {"on", "Yes"}};
// clang-format on

template <size_t N>
constexpr uint8_t CountOf(const ValueName (&)[N]) {
  // Takes an array by reference, so a plain pointer does not compile. The result must fit the
  // 8-bit valueCount: 256 names would give 0.
  return static_cast<uint8_t>(N);
}

// The highest player value plus one must equal the number of names. This checks the count alone;
// the order must be kept by hand.
static_assert(CountOf(kPlayers) == kPlayerPmp + 1, "a name for every player");
static_assert(CountOf(kBoards) == kBoardPcSpeaker + 1, "a name for every board");

}  // namespace

// clang-format off
const MenuCommand kMenuCommands[kMenuCommandCount] = {
    {'1', "player",          ") Player to use: ",                    ValueKind::kPlayer,     kPlayerOffset,
     kPlayers,  CountOf(kPlayers),  nullptr,                            0},
    {'2', "dmp-directory",   ") DMP Directory: ",                    ValueKind::kDirectory,  kDmpDirectoryOffset,
     nullptr,   0,                  "Enter your DMP directory: ",       24},
    {'3', "pmp-directory",   ") PMP File Directory: ",               ValueKind::kDirectory,  kPmpDirectoryOffset,
     nullptr,   0,                  "Enter your PMP directory: ",       22},
    {'4', "wowii-directory", ") WowII Directory: ",                  ValueKind::kDirectory,  kWowiiDirectoryOffset,
     nullptr,   0,                  "Enter your WowII directory: ",     22},
    {'5', "mod-directory",   ") MOD File Directory: ",               ValueKind::kDirectory,  kModFileDirectoryOffset,
     nullptr,   0,                  "Enter your MOD file directory: ",  22},
    {'6', "external-rate",   ") External Player Sampling Rate: ",    ValueKind::kWord,       kExternalSampleRateOffset,
     nullptr,   0,                  "Enter your sampling rate: ",       18},
    {'7', "internal-rate",   ") Internal Player Sampling Rate: ",    ValueKind::kWord,       kInternalSampleRateOffset,
     nullptr,   0,                  "Enter your sampling rate: ",       18},
    {'8', "dma-buffer",      ") DMA Buffer Size (For WowII Only): ", ValueKind::kWord,       kDmaBufferSizeOffset,
     nullptr,   0,                  "Enter your DMA buffer: ",          5},
    {'9', "board",           ") Sound Board: ",                      ValueKind::kSoundBoard, kSoundBoardOffset,
     kBoards,   CountOf(kBoards),   nullptr,                            0},
    {'A', "irq",             ") IRQ Number: ",                       ValueKind::kByte,       kIrqNumberOffset,
     nullptr,   0,                  "Enter IRQ number: ",               5},
    {'B', "dma",             ") DMA Channel: ",                      ValueKind::kByte,       kDmaChannelOffset,
     nullptr,   0,                  "Enter your DMA channel: ",         5},
    {'C', "surround",        ") Surround Sound (DMP v2.71+ Only): ", ValueKind::kSurround,   kSurroundSoundOffset,
     kSurround, CountOf(kSurround), nullptr,                            0},
};
// clang-format on

const MenuCommand* FindMenuCommand(uint8_t key) {
  for (const MenuCommand& command : kMenuCommands) {
    // Compared as unsigned bytes, with no case folding here: 'A' finds the IRQ row, 'a' finds
    // nothing. The first match wins, so a key used twice would hide the later row.
    if (static_cast<uint8_t>(command.key) == key) return &command;
  }
  return nullptr;
}

const ValueName* ValueNameOf(const MenuCommand& command, uint8_t value) {
  // The null test covers rows for typed values. The bound keeps a stray byte from reading past the
  // names: with three players, 2 is the last valid index and 3 gives nullptr.
  return command.values != nullptr && value < command.valueCount ? &command.values[value] : nullptr;
}

Text NormalisedDirectory(const Text& typed) {
  constexpr uint8_t kBackslash = 92;
  Text text = typed;
  // The length test comes first, since an empty text has no last character to look at. A single
  // backslash goes: "c:\mods\" becomes "C:\MODS", while a text ending in two keeps one.
  if (text.length > 0 && text.chars[text.length - 1] == kBackslash) --text.length;
  return UpperCaseText(text);
}
