// Screens the terminal tests draw: blank ones, a menu like setup's, one of
// every code page 437 byte, and random changes from a fixed seed.
#pragma once

#include <stdint.h>

#include <string>

#include "setup/console/screen.h"

inline Screen BlankScreen(TextAttribute attribute, bool fullScreen) {
  Screen screen{};
  for (auto& row : screen.cells) {
    for (Cell& cell : row) cell = {' ', attribute};
  }
  screen.fullScreen = fullScreen;
  return screen;
}

inline void PutText(Screen* screen, int row, int column, const std::string& text, TextAttribute attribute) {
  for (char character : text) {
    screen->cells[row][column++] = {static_cast<uint8_t>(character), attribute};
  }
}

// Yellow, light red and red lines on black, a white double rule across the
// whole fifth row, blinking cyan keys with yellow labels and magenta values,
// and the cursor behind a light blue prompt.
inline Screen MenuLikeScreen() {
  Screen screen = BlankScreen(0x0E, true);
  PutText(&screen, 0, 28, "TuneYard Config v2.1", 0x0E);
  PutText(&screen, 1, 23, "Written for the players of the TuneYard", 0x0C);
  PutText(&screen, 2, 29, "Configuration of sound", 0x04);
  for (int column = 0; column < kScreenColumns; ++column) screen.cells[4][column] = {205, 0x0F};
  const char* labels[] = {") Player to use: ",   ") DMP Directory: ",      ") PMP File Directory: ",
                          ") WowII Directory: ", ") MOD File Directory: ", ") External Player Sampling Rate: "};
  const char* values[] = {"WowII Player", "C:\\DMP", "C:\\PMP", "C:\\WOWII", "C:\\WOWII", "22000"};
  for (int item = 0; item < 6; ++item) {
    const int row = 7 + item;
    screen.cells[row][0] = {static_cast<uint8_t>('1' + item), 0x83};
    const std::string label = labels[item];
    PutText(&screen, row, 1, label, 0x0E);
    PutText(&screen, row, 1 + static_cast<int>(label.size()), values[item], 0x05);
  }
  PutText(&screen, 19, 0, "Escape", 0x83);
  PutText(&screen, 19, 6, ") Exit Setup", 0x0E);
  PutText(&screen, 21, 0, "Your selection: ", 0x09);
  screen.cursorRow = 21;
  screen.cursorColumn = 16;
  return screen;
}

// Every byte 0 to 255 several times over, in every attribute.
inline Screen EveryByteScreen(bool fullScreen) {
  Screen screen{};
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const int index = row * kScreenColumns + column;
      screen.cells[row][column] = {static_cast<uint8_t>(index % 256), static_cast<TextAttribute>((index * 7) % 256)};
    }
  }
  screen.cursorRow = 24;
  screen.cursorColumn = 79;
  screen.fullScreen = fullScreen;
  return screen;
}

// xorshift32: the same sequence on every run.
struct Random {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Below(int limit) { return static_cast<int>(Next() % static_cast<uint32_t>(limit)); }
};

// Changes a few cells, a rectangle, or everything, and moves the cursor.
inline void ChangeAtRandom(Random* random, Screen* screen) {
  const int kind = random->Below(4);
  if (kind == 0) {  // clear
    *screen = BlankScreen(static_cast<TextAttribute>(random->Below(256)), screen->fullScreen);
  } else if (kind == 1) {  // a rectangle of one cell
    const Cell fill = {static_cast<uint8_t>(random->Below(3) == 0 ? ' ' : random->Below(256)),
                       static_cast<TextAttribute>(random->Below(256))};
    const int top = random->Below(kScreenRows), left = random->Below(kScreenColumns);
    const int bottom = top + random->Below(kScreenRows - top), right = left + random->Below(kScreenColumns - left);
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) screen->cells[row][column] = fill;
    }
  } else {  // scattered cells
    const int count = 1 + random->Below(kind == 2 ? 5 : 200);
    for (int i = 0; i < count; ++i) {
      screen->cells[random->Below(kScreenRows)][random->Below(kScreenColumns)] = {
          static_cast<uint8_t>(random->Below(256)), static_cast<TextAttribute>(random->Below(256))};
    }
  }
  screen->cursorRow = static_cast<uint8_t>(random->Below(kScreenRows));
  screen->cursorColumn = static_cast<uint8_t>(random->Below(kScreenColumns));
}
