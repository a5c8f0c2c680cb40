// The one-line editor of every entry field (edit_line).
#include <algorithm>
#include <cstring>

#include "menu/screen.h"
#include "volume/names.h"

namespace zor {

namespace {

// Edits a blank-padded buffer of fixed length in place and returns the key that tells the caller
// where to go next. edit_line redraws the field after each key it handles itself, and
// filter_allows decides which characters may go in; the hex block editor uses that filter too.
// Most ways out pass through end_unless_blank, so a field left empty comes back as F7. The buffer
// is measured by its length alone and needs no terminator.
bool is_letter_or_digit(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool all_blank(const EditField& f) {
  return std::all_of(f.buffer, f.buffer + f.length, [](char c) { return c == ' '; });
}

uint8_t edit_attr(const EditField& f) {
  uint8_t a = reverse_attr(f.attr);
  return menu_monochrome() ? static_cast<uint8_t>(a | ATTR_BLINK) : a;
}

void draw(const EditField& f) {
  put_text(f.row, f.col, edit_attr(f),
           std::string_view(f.buffer, static_cast<std::size_t>(f.length)));
}

// An end that finds the buffer blank gives F7: the caller puts the default back.
int end_unless_blank(const EditField& f, int key) { return all_blank(f) ? KEY_F7 : key; }

}  // namespace

bool filter_allows(EditFilter filter, int c) {
  // Also keeps 0 away from strchr below, which would match it with the string's terminator.
  if (c < 0x20 || c > 0x7F) return false;
  switch (filter) {
    case FILTER_NUMERIC:
      return c >= '0' && c <= '9';
    case FILTER_HEX:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case FILTER_NAME:
      return is_letter_or_digit(c) || c == '_';
    case FILTER_ZOR_NAME:
      return is_letter_or_digit(c) || std::strchr("_*-?[]", c) != nullptr;
    case FILTER_DOS_DIR:
      // Directory fields add the separators, then fall through to the path test; the check of
      // `filter` in the next case keeps * and ? out of them.
      if (c == '\\' || c == '/') return true;
      [[fallthrough]];
    case FILTER_DOS_WILDCARD:
      if (filter == FILTER_DOS_WILDCARD && (c == '*' || c == '?')) return true;
      [[fallthrough]];
    case FILTER_DOS_PATH:
      // '_' is accepted by name because the dos_char test refuses whatever comes out as '_'.
      return is_letter_or_digit(c) || c == '_' || c == '.' ||
             dos_char(static_cast<uint8_t>(c)) != '_';
    case FILTER_DOS_COMMAND:
      return true;
  }
  return false;
}

// A nonzero first_key is handled as if just typed; with 0 the first key is read here.
int edit_line(int first_key, const EditField& f) {
  const bool command = f.filter == FILTER_DOS_COMMAND;
  const bool dos_path =
      f.filter == FILTER_DOS_PATH || f.filter == FILTER_DOS_DIR || f.filter == FILTER_DOS_WILDCARD;
  char* buf = f.buffer;
  const int len = f.length;
  if (len <= 0) return first_key ? first_key : read_key();
  blank_cells(f.row, f.col, len, attr_normal());
  draw(f);
  int index = 0;
  bool insert = false;
  bios_set_cursor(f.row, f.col);
  int key = first_key ? first_key : read_key();
  for (;;) {
    if (key >= 0x20 && key <= 0x7F) {
      // A colon fits only as the second character of a DOS path, after a drive letter.
      bool ok =
          (filter_allows(f.filter, key) && index < len) || (key == ':' && index == 1 && dos_path);
      if (ok) {
        // Shifts the rest right and loses the last character: length 8, index 2 moves the five
        // characters at 2 to 6.
        if (insert)
          std::memmove(buf + index + 1, buf + index, static_cast<std::size_t>(len - index - 1));
        buf[index] = static_cast<char>(key);
        ++index;
      } else {
        beep();
      }
    } else if (key == KEY_BACKSPACE) {
      // Outside the command line this works only with a blank under the cursor, and the erased
      // character leaves a blank.
      if (index > 0 && (command || buf[index] == ' ')) {
        buf[index - 1] = ' ';
        --index;
      } else {
        beep();
      }
    } else if (key == KEY_LEFT) {
      if (index > 0) {
        --index;
      } else if (command) {
        beep();
      } else {
        return end_unless_blank(f, KEY_UP);
      }
    } else if (key == KEY_RIGHT) {
      // The cursor can't move past a blank except in a command; from the last cell, Right leaves
      // the field downwards.
      if (index < len - 1 && (command || buf[index] != ' ')) {
        ++index;
      } else if (index == len - 1) {
        park_cursor();
        return end_unless_blank(f, KEY_DOWN);
      } else {
        beep();
      }
    } else if (key == KEY_END) {
      std::memset(buf + index, ' ', static_cast<std::size_t>(len - index));
    } else if (key == KEY_INSERT) {
      insert = !insert;
    } else if (key == KEY_DELETE) {
      std::memmove(buf + index, buf + index + 1, static_cast<std::size_t>(len - index - 1));
      buf[len - 1] = ' ';
    } else if (key == KEY_ENTER && command) {
      // Returned even for a blank command, unlike the F5 key.
      return KEY_F5;
    } else if (key == KEY_ENTER || key == KEY_DOWN || key == KEY_F3) {
      park_cursor();
      return end_unless_blank(f, KEY_DOWN);
    } else if (key == KEY_UP || key == KEY_F4) {
      return end_unless_blank(f, KEY_UP);
    } else if (key == KEY_F5) {
      return end_unless_blank(f, KEY_F5);
    } else if (key == KEY_ESC) {
      return KEY_F7;
    } else if (key <= 0) {
      // A press on this field moves the cursor; another press ends the edit with its code.
      if (!f.own_code || key != *f.own_code) return end_unless_blank(f, key);
      // With the field at column 26, a press at column 30 gives index 4.
      index = std::clamp(g_mouse_col - f.col, 0, len - 1);
    } else {
      return key;
    }
    draw(f);
    // Typing in the last cell makes index equal len; this brings it back, so the next character
    // overwrites that cell.
    index = std::min(index, len - 1);
    bios_set_cursor(f.row, f.col + index);
    key = read_key();
  }
}

}  // namespace zor
