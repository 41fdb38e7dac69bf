// A terminal emulator in memory (libvterm) that the tests feed with the
// bytes the terminal layer writes, and then read back cell by cell.
//
// libvterm erases with the current background (back-colour erase). Made
// with backColourErase false it acts as a terminal without it, as GNU
// screen by default: every erase (ECH, EL, ED) and line feed is fed in with
// the default background, so erased and scrolled-in cells show the
// terminal's own background whatever the writer set. Made with utf8 false
// it reads bytes as an 8-bit terminal: 80 to 9F are C1 controls, and libvterm
// shows a byte A0 to FF as its 7-bit twin (E9 as "i"), having no Latin-1.
#pragma once

#include <stdint.h>
#include <vterm.h>

#include <string>

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns, bool backColourErase = true, bool utf8 = true)
      : rows_(rows), columns_(columns), backColourErase_(backColourErase), vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VirtualTerminal() { vterm_free(vterm_); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(const std::string& bytes) {
    if (backColourErase_) {
      Input(bytes);
      return;
    }
    size_t done = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
      size_t end;
      if (bytes[at] == '\n') {
        end = at + 1;
      } else if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
        end = at + 2;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '?') || bytes[end] == ' ')) ++end;
        if (end >= bytes.size() || std::string("JKX").find(bytes[end]) == std::string::npos) continue;
        ++end;
      } else {
        continue;
      }
      Input(bytes.substr(done, at - done));
      const std::string background = PenBackgroundSgr();
      Input("\x1b[49m" + bytes.substr(at, end - at) + background);
      done = end;
      at = end - 1;
    }
    Input(bytes.substr(done));
  }

  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }

  VTermPos Cursor() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }

  // The text of one line, spaces for empty cells.
  std::string Line(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
      const uint32_t character = CellAt(row, column).chars[0];
      text.push_back(character == 0 ? ' ' : static_cast<char>(character));
    }
    return text;
  }

  // The graphic rendition that the next glyph written would get.
  VTermColor PenForeground() const { return PenValue(VTERM_ATTR_FOREGROUND).color; }
  VTermColor PenBackground() const { return PenValue(VTERM_ATTR_BACKGROUND).color; }
  bool PenBlink() const { return PenAttribute(VTERM_ATTR_BLINK); }
  bool PenAttribute(VTermAttr attribute) const { return PenValue(attribute).boolean != 0; }

  void Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  void Input(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  VTermValue PenValue(VTermAttr attribute) const {
    VTermValue value{};
    vterm_state_get_penattr(vterm_obtain_state(vterm_), attribute, &value);
    return value;
  }

  // The SGR that sets the pen's background back to what it is now.
  std::string PenBackgroundSgr() const {
    const VTermColor colour = PenBackground();
    if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) return "\x1b[49m";
    return "\x1b[48;5;" + std::to_string(colour.indexed.idx) + "m";
  }

  int rows_;
  int columns_;
  bool backColourErase_;
  VTerm* vterm_;
  VTermScreen* screen_;
};

// What libvterm shows for a DEC special graphics byte with that set as G0
// (its less-than and greater-than are the slanted ones); 0 for none.
inline uint32_t DecGraphic(char byte) {
  // clang-format off
  const struct { char byte; uint32_t glyph; } kGraphics[] = {
      {'`', 0x25C6}, {'a', 0x2592}, {'f', 0x00B0}, {'g', 0x00B1}, {'j', 0x2518}, {'k', 0x2510}, {'l', 0x250C},
      {'m', 0x2514}, {'n', 0x253C}, {'q', 0x2500}, {'t', 0x251C}, {'u', 0x2524}, {'v', 0x2534}, {'w', 0x252C},
      {'x', 0x2502}, {'y', 0x2A7D}, {'z', 0x2A7E}, {'{', 0x03C0}, {'}', 0x00A3}, {'~', 0x00B7},
  };
  // clang-format on
  for (const auto& graphic : kGraphics) {
    if (graphic.byte == byte) return graphic.glyph;
  }
  return 0;
}
