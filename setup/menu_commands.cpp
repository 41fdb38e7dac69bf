#include "setup/menu_commands.h"

#include "setup/config_record.h"

// clang-format off
const MenuCommand kMenuCommands[kMenuCommandCount] = {
    {'1', ") Player to use: ",                    ValueKind::kPlayer,     kPlayerOffset,             kPlayerPmp,
     nullptr,                                      0},
    {'2', ") DMP Directory: ",                    ValueKind::kDirectory,  kDmpDirectoryOffset,       0,
     "Enter your DMP directory: ",                 24},
    {'3', ") PMP File Directory: ",               ValueKind::kDirectory,  kPmpDirectoryOffset,       0,
     "Enter your PMP directory: ",                 22},
    {'4', ") WowII Directory: ",                  ValueKind::kDirectory,  kWowiiDirectoryOffset,     0,
     "Enter your WowII directory: ",               22},
    {'5', ") MOD File Directory: ",               ValueKind::kDirectory,  kModFileDirectoryOffset,   0,
     "Enter your MOD file directory: ",            22},
    {'6', ") External Player Sampling Rate: ",    ValueKind::kWord,       kExternalSampleRateOffset, 0,
     "Enter your sampling rate: ",                 18},
    {'7', ") Internal Player Sampling Rate: ",    ValueKind::kWord,       kInternalSampleRateOffset, 0,
     "Enter your sampling rate: ",                 18},
    {'8', ") DMA Buffer Size (For WowII Only): ", ValueKind::kWord,       kDmaBufferSizeOffset,      0,
     "Enter your DMA buffer: ",                    5},
    {'9', ") Sound Board: ",                      ValueKind::kSoundBoard, kSoundBoardOffset,         kBoardPcSpeaker,
     nullptr,                                      0},
    {'A', ") IRQ Number: ",                       ValueKind::kByte,       kIrqNumberOffset,          0,
     "Enter IRQ number: ",                         5},
    {'B', ") DMA Channel: ",                      ValueKind::kByte,       kDmaChannelOffset,         0,
     "Enter your DMA channel: ",                   5},
    {'C', ") Surround Sound (DMP v2.71+ Only): ", ValueKind::kSurround,   kSurroundSoundOffset,      0,
     nullptr,                                      0},
};
// clang-format on

const MenuCommand* FindMenuCommand(uint8_t key) {
  for (const MenuCommand& command : kMenuCommands) {
    if (static_cast<uint8_t>(command.key) == key) return &command;
  }
  return nullptr;
}
