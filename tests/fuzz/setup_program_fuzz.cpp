// Fuzzes the whole setup program on the fake platform: the input gives
// TUNEYARD.CFG (missing, any length and content, read-only, or a directory of
// that name), how much room a save finds, and the keys typed.
//
// Which commands the user gave is read off the screens: a key read while the
// menu waits behind "Your selection: " is a command, named by its character
// or, for a key without one, by its scan code; any other key goes to a
// prompt. From that alone:
// - each command leads to its own prompt, the save question, or the menu;
// - a file that cannot be loaded whole with the right marks is refused with
//   exit code 1 and never written;
// - every save writes 156 bytes; a save that found no room leaves the file as
//   it was;
// - each "Y" at the save question saves once; a save that succeeds ends the
//   program with exit code 0, one that fails (a directory of the name, no
//   room for a new file) is told on the line below the question and the next
//   key brings the menu back;
// - a saved record differs from the loaded one only in fields the user
//   commanded: the cycled ones by exactly the steps taken, the reserved block
//   and the format marks never; and it is what the menu showed at the save.
// The run ends when the keys run out.
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "platform/fake/setup_fake_platform.h"
#include "setup/setup_program.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr const char* kName = "TUNEYARD.CFG";
constexpr size_t kRecordSize = 156;
constexpr size_t kMostKeys = 600;

enum FileKind { kMissing, kOrdinary, kReadOnly, kDirectory };

std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (const Cell& cell : screen.cells[row]) text += static_cast<char>(cell.character);
  return text;
}

std::string Padded(const std::string& text) { return text + std::string(kScreenColumns - text.size(), ' '); }

// The row of "Your selection: " when the screen is the menu waiting for a
// command, else -1.
int SelectionRow(const Screen& screen) {
  const int row = screen.cursorRow;
  if (screen.cursorColumn != 16 || row < 14) return -1;
  if (RowText(screen, row) != Padded("Your selection: ")) return -1;
  if (RowText(screen, row - 2) != Padded("Escape) Exit Setup")) return -1;
  return row;
}

// Whether the screen waits behind this prompt.
bool WaitsAtPrompt(const Screen& screen, const std::string& prompt) {
  return screen.cursorColumn == prompt.size() &&
         RowText(screen, screen.cursorRow).compare(0, prompt.size(), prompt) == 0;
}

struct Field {
  uint8_t key;
  const char* label;
  size_t offset;
  size_t size;
  const char* prompt;  // nullptr for the cycled fields
  bool text;
};

const Field kFields[] = {
    {'1', ") Player to use: ", 26, 1, nullptr, false},
    {'2', ") DMP Directory: ", 53, 26, "Enter your DMP directory: ", true},
    {'3', ") PMP File Directory: ", 125, 26, "Enter your PMP directory: ", true},
    {'4', ") WowII Directory: ", 27, 26, "Enter your WowII directory: ", true},
    {'5', ") MOD File Directory: ", 0, 26, "Enter your MOD file directory: ", true},
    {'6', ") External Player Sampling Rate: ", 79, 2, "Enter your sampling rate: ", false},
    {'7', ") Internal Player Sampling Rate: ", 81, 2, "Enter your sampling rate: ", false},
    {'8', ") DMA Buffer Size (For WowII Only): ", 86, 2, "Enter your DMA buffer: ", false},
    {'9', ") Sound Board: ", 83, 1, nullptr, false},
    {'A', ") IRQ Number: ", 84, 1, "Enter IRQ number: ", false},
    {'B', ") DMA Channel: ", 85, 1, "Enter your DMA channel: ", false},
    {'C', ") Surround Sound (DMP v2.71+ Only): ", 155, 1, nullptr, false},
};
constexpr const char* kSaveQuestion = "Do you want to save changes (Y/N/Esc)? ";
constexpr const char* kSaveFailed = "TUNEYARD.CFG could not be saved: ";

// Whether the screen waits behind the notice of a failed save, which the
// fake platform's short reasons keep to one row.
bool WaitsAtSaveFailure(const Screen& screen) {
  std::string row = RowText(screen, screen.cursorRow);
  row.erase(row.find_last_not_of(' ') + 1);
  const std::string start = kSaveFailed;
  const std::string end = ". Press a key.";
  return row.size() > start.size() + end.size() && row.compare(0, start.size(), start) == 0 &&
         row.compare(row.size() - end.size(), end.size(), end) == 0 && screen.cursorColumn == row.size();
}

const Field* FieldOfCommand(uint8_t command) {
  for (const Field& field : kFields) {
    if (field.key == command) return &field;
  }
  return nullptr;
}

using Files = std::map<std::string, fake::File>;

bool SameFiles(const Files& a, const Files& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || i->second.bytes != j->second.bytes || i->second.readOnly != j->second.readOnly ||
        i->second.directory != j->second.directory) {
      return false;
    }
  }
  return true;
}

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

std::vector<uint8_t> DefaultRecord() {
  std::vector<uint8_t> record(kRecordSize, 0);
  auto text = [&record](size_t offset, const std::string& value) {
    record[offset] = static_cast<uint8_t>(value.size());
    for (size_t i = 0; i < value.size(); ++i) record[offset + 1 + i] = static_cast<uint8_t>(value[i]);
  };
  text(0, "C:\\WOWII");
  text(27, "C:\\WOWII");
  text(53, "C:\\DMP");
  text(125, "C:\\PMP");
  const uint8_t words[][3] = {{79, 0xF0, 0x55}, {81, 0x25, 0x3E}, {86, 0xF0, 0x55}, {151, 2, 0}, {153, 1, 0}};
  for (const auto& word : words) {
    record[word[0]] = word[1];
    record[word[0] + 1] = word[2];
  }
  record[84] = 5;
  record[85] = 1;
  return record;
}

// The bytes of the default record that are given; the reserved block and the
// bytes after each text are not.
bool DefaultByteIsGiven(size_t offset) {
  const std::vector<uint8_t> defaults = DefaultRecord();
  for (size_t text : {0, 27, 53, 125}) {
    if (offset > text + defaults[text] && offset < text + 26) return false;
  }
  return offset < 88 || offset >= 125;
}

uint16_t Word(const std::vector<uint8_t>& record, size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

// The menu row of each field, as it must show the saved record. Skipped when
// a text holds a control code that moves the console's cursor.
void CheckMenuShows(const Screen& menu, int selectionRow, const std::vector<uint8_t>& record) {
  for (const Field& field : kFields) {
    if (field.text && (record[field.offset] > 25)) return;
    for (size_t i = 0; field.text && i < record[field.offset]; ++i) {
      const uint8_t c = record[field.offset + 1 + i];
      if (c == 7 || c == 8 || c == 10 || c == 13) return;
    }
  }
  for (int item = 0; item < 12; ++item) {
    const Field& field = kFields[item];
    if (!field.prompt) continue;
    std::string value;
    if (field.text) {
      value.assign(record.begin() + static_cast<long>(field.offset) + 1,
                   record.begin() + static_cast<long>(field.offset) + 1 + record[field.offset]);
    } else {
      value = std::to_string(field.size == 2 ? Word(record, field.offset) : record[field.offset]);
    }
    const std::string expected = std::string(1, static_cast<char>(field.key)) + field.label + value;
    if (RowText(menu, selectionRow - 14 + item) != Padded(expected)) {
      FuzzFailure("the saved record is not what the menu showed");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const FileKind kind = static_cast<FileKind>(flags & 3);
  const bool markedRight = flags & 4;
  const size_t freeSpace = (flags & 8) ? input.Byte() : SIZE_MAX;
  std::vector<uint8_t> content(input.Word() % 400);
  for (uint8_t& byte : content) byte = input.Byte();
  if (markedRight && content.size() >= 155) {
    content[151] = 2;
    content[152] = 0;
    content[153] = 1;
    content[154] = 0;
  }

  fake::ResetPlatform();
  fake::SetupPlatform& platform = fake::Platform();
  platform.freeSpace = freeSpace;
  if (kind != kMissing) {
    fake::File file;
    file.bytes = content;
    file.readOnly = kind == kReadOnly;
    file.directory = kind == kDirectory;
    platform.files[kName] = file;
  }
  const auto filesBefore = platform.files;
  while (!input.empty() && platform.keys.size() < kMostKeys) {
    const uint8_t character = input.Byte();
    platform.keys.push_back(character != 0 ? character : static_cast<Keystroke>(input.Byte() << 8));
  }
  const std::vector<Keystroke> keys(platform.keys.begin(), platform.keys.end());

  const int exitCode = RunSetup();

  const bool fileExists = kind == kOrdinary || kind == kReadOnly;
  const bool loadable = kind == kOrdinary && content.size() >= kRecordSize && content[151] == 2 && content[152] == 0 &&
                        content[153] == 1 && content[154] == 0;
  int saves = 0;
  for (const std::string& call : platform.fileCalls) {
    if (call.compare(0, 5, "open ") == 0) ++saves;
    if (call.compare(0, 9, "write-at ") == 0 && call != "write-at 0 156")
      FuzzFailure("a save writes other than 156 bytes");
  }
  if (fileExists) --saves;  // the load's open: only a file that is found is loaded
  if (fileExists && !loadable) {
    if (exitCode != 1) FuzzFailure("a file that cannot be loaded whole with the right marks is not refused");
    if (saves != 0 || !SameFiles(platform.files, filesBefore)) FuzzFailure("a refused file was written");
    return 0;
  }
  if (exitCode == 1) FuzzFailure("a loadable file or the defaults refused");

  // Follow the commands on the screens.
  const std::vector<uint8_t> loaded =
      loadable ? std::vector<uint8_t>(content.begin(), content.begin() + kRecordSize) : DefaultRecord();
  bool touched[kRecordSize] = {};
  int steps[3] = {};  // player, sound board, surround
  const Screen* lastMenu = nullptr;
  int lastSelectionRow = -1;
  const char* expectedPrompt = nullptr;  // what the next read must wait behind
  bool expectMenu = false;
  // Saves that cannot succeed: into a directory, or a new file without room.
  const bool savesFail = kind == kDirectory || (kind == kMissing && freeSpace < kRecordSize);
  bool expectSaveFailure = false;
  int answeredYes = 0;
  size_t savedAtKey = SIZE_MAX;  // the key whose "Y" saved
  for (size_t i = 0; i < platform.keysReadAfter.size(); ++i) {
    const Screen& screen = platform.presented.at(platform.keysReadAfter[i] - 1);
    const int selectionRow = SelectionRow(screen);
    if (expectedPrompt && !WaitsAtPrompt(screen, expectedPrompt)) FuzzFailure("a command did not ask its question");
    if (expectMenu && selectionRow < 0) FuzzFailure("a command that asks nothing did not return to the menu");
    if (expectSaveFailure && !WaitsAtSaveFailure(screen)) FuzzFailure("a failed save was not told");
    expectedPrompt = nullptr;
    expectMenu = expectSaveFailure;  // the key after the notice
    expectSaveFailure = false;
    const uint8_t answer =
        Upper(KeystrokeCharacter(keys[i]) != 0 ? KeystrokeCharacter(keys[i]) : KeystrokeScanCode(keys[i]));
    if (WaitsAtPrompt(screen, kSaveQuestion) && answer == 'Y') {
      ++answeredYes;
      if (savesFail)
        expectSaveFailure = true;
      else
        savedAtKey = i;
    }
    if (selectionRow < 0) continue;
    lastMenu = &screen;
    lastSelectionRow = selectionRow;
    const uint8_t command =
        Upper(KeystrokeCharacter(keys[i]) != 0 ? KeystrokeCharacter(keys[i]) : KeystrokeScanCode(keys[i]));
    const Field* field = FieldOfCommand(command);
    if (command == 27) {
      expectedPrompt = kSaveQuestion;
    } else if (field && field->prompt) {
      expectedPrompt = field->prompt;
      for (size_t b = 0; b < field->size; ++b) touched[field->offset + b] = true;
    } else {
      expectMenu = true;
      if (command == '1') ++steps[0];
      if (command == '9') ++steps[1];
      if (command == 'C') ++steps[2];
    }
  }

  if (expectSaveFailure && !WaitsAtSaveFailure(platform.presented.back())) FuzzFailure("a failed save was not told");
  const int startSaves = kind == kOrdinary ? 0 : 1;
  const int userSaves = saves - startSaves;
  if (userSaves != answeredYes) FuzzFailure("a save that the user did not ask for, or one not made");
  if (savedAtKey != SIZE_MAX && (savedAtKey + 1 != platform.keysReadAfter.size() || exitCode != 0))
    FuzzFailure("the program goes on after a save");
  if (exitCode != 0 && exitCode != 2) FuzzFailure("an exit code of neither a leave nor closed input");

  // A loaded file holds the record already: only a created one needs room.
  if (kind == kDirectory || (kind == kMissing && freeSpace < kRecordSize)) {
    if (!SameFiles(platform.files, filesBefore)) FuzzFailure("a save that could not succeed changed the files");
    return 0;
  }
  const auto file = platform.files.find(kName);
  if (file == platform.files.end()) FuzzFailure("no file after start-up");
  const std::vector<uint8_t>& saved = file->second.bytes;
  if (userSaves == 0) {
    if (kind == kOrdinary && saved != content) FuzzFailure("a file changed without a save");
    if (kind == kMissing) {
      if (saved.size() != kRecordSize) FuzzFailure("the default file is not 156 bytes");
      for (size_t offset = 0; offset < kRecordSize; ++offset) {
        if (DefaultByteIsGiven(offset) && saved[offset] != loaded[offset]) FuzzFailure("the default file is wrong");
      }
    }
    return 0;
  }

  if (saved.size() != kRecordSize) FuzzFailure("a saved file is not 156 bytes");
  uint8_t player = loaded[26];
  for (int i = 0; i < steps[0]; ++i) player = player == 2 ? 0 : static_cast<uint8_t>(player + 1);
  uint8_t board = loaded[83];
  for (int i = 0; i < steps[1]; ++i) board = board == 5 ? 0 : static_cast<uint8_t>(board + 1);
  uint8_t surround = loaded[155];
  for (int i = 0; i < steps[2]; ++i) surround = surround != 0 ? 0 : 1;
  if (saved[26] != player) FuzzFailure("the player is not the one the steps give");
  if (saved[83] != board) FuzzFailure("the sound board is not the one the steps give");
  if (saved[155] != surround) FuzzFailure("surround is not what the toggles give");
  for (size_t offset = 0; offset < kRecordSize; ++offset) {
    if (offset == 26 || offset == 83 || offset == 155 || touched[offset]) continue;
    if (kind == kMissing && !DefaultByteIsGiven(offset)) continue;
    if (saved[offset] != loaded[offset]) FuzzFailure("a save changed a byte that no command edits");
  }
  if (lastMenu == nullptr) FuzzFailure("a save without a menu");
  CheckMenuShows(*lastMenu, lastSelectionRow, saved);
  return 0;
}
