// A terminal emulator in memory (libvterm) that the tests feed with the
// bytes the terminal layer writes, and then read back cell by cell.
#pragma once

#include <stdint.h>
#include <vterm.h>

#include <string>

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VirtualTerminal() { vterm_free(vterm_); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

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

  void Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
};
