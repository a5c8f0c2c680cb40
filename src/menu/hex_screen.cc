// The hex dump viewer and block editor of the menu (see hex_screen.h).
//
// Screen: the heading on row 5, the 16 rows of the block on rows 6 to 21 as dump_line makes them
// ("%06lx:" offset in columns 0-6, byte k's two hex digits at columns 8 + 3k and 9 + 3k, its
// character at column 57 + k). The editor's cursor column counts from screen column 7: 1 to 47
// over the hex digits (every third column a blank), 50 to 65 over the characters.
#include "menu/hex_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/error_codes.h"
#include "core/messages.h"
#include "maint/hex_dump.h"
#include "menu/screen.h"
#include "volume/block_device.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

// Shows 256-byte disk blocks as sixteen dump rows and lets the user step through them or type over
// their bytes. menu_dump_block loops on keys and answers its caller with a DUMP_ step; on F4 it
// hands the block to an Editor, and the step from Editor::run becomes its own answer. The Editor
// keeps three copies of the block, but typed hex digits are read back from the cells of g_video,
// so the screen is part of its state. g_mouse_screen.kind must match the loop that is reading
// keys, because map_click uses it to turn a press into a code.
constexpr int kFirstRow = 6;
constexpr int kHexFirst = 1;
constexpr int kHexLast = 47;
constexpr int kCharFirst = 50;
constexpr int kCharLast = 65;
// Added to a cursor column to get the screen column: 1 becomes 8, the first hex digit, and 50
// becomes 57, the first character.
constexpr int kColumnBase = 7;
constexpr int kMessageRow = 22;
constexpr int kViewerSet = 5;
constexpr int kEditorSet = 6;
constexpr int kQuestionSet = 7;

constexpr const char* kEditHint =
    "To change data, type over in hex (middle columns) or in ASCII (right columns).";
constexpr const char* kAskWrite = "Are you sure you want to change this disk block?";
constexpr const char* kAskLeave =
    "You have edited this block but have not updated the changes to the disk.";
constexpr const char* kWriteProtected =
    "Destination disk is write-protected. Unprotect it and re-try.";
constexpr const char* kWriteFailed = "Write error: can't update the block of data.";
constexpr const char* kRestoreFailed = "Write error: can't restore the orignal block! Re-try.";

// Kept from the last menu_dump_heading call, since redraw gets only the block and has to write the
// heading again.
std::string g_heading;

using Block = std::array<uint8_t, 256>;

// The offsets printed are byte positions, so block index 3 starts at 0x300. Each row is cleared
// before it is written, which also takes a blinking cursor cell back to the normal attribute.
void draw_lines(const uint8_t* data, uint32_t index) {
  auto lines = dump_block_lines(data, index * 256);
  for (int r = 0; r < kDumpRows; ++r) {
    bios_scroll_up(kFirstRow + r, 0, kFirstRow + r, kVideoCols - 1, 0, attr_normal());
    put_chars(kFirstRow + r, 0, lines[static_cast<std::size_t>(r)], kVideoCols - 1);
  }
}

void show_keys(int set, const DumpBlock& b) {
  g_soft_key_state.first_block = b.first;
  g_soft_key_state.last_block = b.last;
  show_soft_keys(set);
}

void clear_message_row() {
  bios_scroll_up(kMessageRow, 0, kMessageRow, kVideoCols - 1, 0, attr_normal());
}

void message(const char* text, uint8_t attr) {
  clear_message_row();
  put_text(kMessageRow, 0, attr, text);
}

// The whole dump screen again: heading, block and keys.
void redraw(const uint8_t* data, const DumpBlock& b, int set) {
  // The heading goes first because it clears rows 5 to 10, and the top five rows of the block lie
  // there.
  menu_dump_heading(nullptr, g_heading);
  draw_lines(data, b.index);
  show_keys(set, b);
}

// Expects a hex digit and checks nothing. Setting bit 0x20 folds capitals to small letters: 'B'
// (0x42) becomes 'b' (0x62), which gives 1 + 10 = 11.
int hex_value(int c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

char shown_char(uint8_t byte) {
  return byte < 0x20 || byte >= 0x80 ? '.' : static_cast<char>(byte);
}

struct Editor {
  DumpBlock* b = nullptr;
  Block entry{};   // the block as the editor found it
  Block saved{};   // what the disk holds now
  Block edited{};  // what the screen shows
  // Set when take_byte alters a byte, cleared by a successful write or undo.
  bool modified = false;
  // True while the disk may differ from `entry` through this editor; undo then has to write the
  // block back as well as the screen.
  bool written = false;
  // Something stands on the message row; run clears it after the next key.
  bool message_shown = false;
  int row = 0;
  int col = kHexFirst;

  bool in_hex() const { return col <= kHexLast; }
  VideoCell& cell(int r, int c) { return g_video[kFirstRow + r][kColumnBase + c]; }

  void mark_cursor(bool on) {
    cell(row, col).attr = on ? static_cast<uint8_t>(attr_normal() | ATTR_BLINK) : attr_normal();
    if (on) bios_set_cursor(kFirstRow + row, kColumnBase + col);
  }

  // The old cell is unmarked before row and col change, as mark_cursor works on the current
  // position. Rows wrap round: -1 gives (15 % 16) = 15 and 16 gives 0. The column is taken as it
  // comes, so callers pass a valid one.
  void move_to(int r, int c) {
    mark_cursor(false);
    row = (r + 16) % 16;
    col = c;
    mark_cursor(true);
  }

  // The byte under the hex or character cursor.
  int byte_index() const { return in_hex() ? (col - 1) / 3 : col - kCharFirst; }

  // Byte k of row r as the screen shows it: two hex digits and its character.
  void draw_byte(int r, int k) {
    uint8_t v = edited[static_cast<std::size_t>(r * 16 + k)];
    static const char kDigits[] = "0123456789abcdef";
    // Digits of byte k sit at cursor columns 1 + 3k and 2 + 3k; k = 15 gives 46 and 47, the last
    // being kHexLast.
    cell(r, 1 + 3 * k).ch = static_cast<uint8_t>(kDigits[v >> 4]);
    cell(r, 2 + 3 * k).ch = static_cast<uint8_t>(kDigits[v & 15]);
    cell(r, kCharFirst + k).ch = static_cast<uint8_t>(shown_char(v));
  }

  void take_byte(int k, uint8_t v) {
    uint8_t& e = edited[static_cast<std::size_t>(row * 16 + k)];
    if (e != v) {
      e = v;
      modified = true;
    }
  }

  // Moves within one row, from the hex digits into the characters and from the last character back
  // to the first digit.
  void right() {
    if (col == kHexLast) {
      move_to(row, kCharFirst);
    } else if (col == kCharLast) {
      move_to(row, kHexFirst);
    } else {
      // A column with remainder 2 holds a low digit, so the step is two to jump the blank: 2 goes
      // to 4.
      move_to(row, col + ((in_hex() && (col % 3) == 2) ? 2 : 1));
    }
  }

  void left() {
    if (col == kCharFirst) {
      move_to(row, kHexLast);
    } else if (col == kHexFirst) {
      move_to(row, kCharLast);
    } else {
      // Remainder 1 is a high digit, with a blank to its left: 4 goes back to 2.
      move_to(row, col - ((in_hex() && (col % 3) == 1) ? 2 : 1));
    }
  }

  // After a typed character: on along the area, to the next row's start after its end.
  void advance() {
    if (col == kHexLast) {
      move_to(row + 1, kHexFirst);
    } else if (col == kCharLast) {
      move_to(row + 1, kCharFirst);
    } else {
      right();
    }
  }

  // Moves the cursor back without erasing anything. Unlike left(), it stays in its own area and
  // goes on to the end of the previous row.
  void backspace() {
    if (col == kHexFirst) {
      move_to(row - 1, kHexLast);
    } else if (col == kCharFirst) {
      move_to(row - 1, kCharLast);
    } else {
      left();
    }
  }

  // The typed digit goes into its cell first, then both digits are read back from the screen to
  // make the byte. With 3f on show and the cursor on the 3, typing a gives 10 * 16 + 15 = 0xaf.
  // The caller must let only hex digits through, or hex_value returns nonsense.
  void type_hex(int c) {
    cell(row, col).ch = static_cast<uint8_t>(c);
    int k = byte_index();
    int high = hex_value(cell(row, 1 + 3 * k).ch);
    int low = hex_value(cell(row, 2 + 3 * k).ch);
    uint8_t v = static_cast<uint8_t>(high * 16 + low);
    take_byte(k, v);
    cell(row, kCharFirst + k).ch = static_cast<uint8_t>(shown_char(v));
    advance();
  }

  void type_char(int c) {
    int k = byte_index();
    take_byte(k, static_cast<uint8_t>(c));
    draw_byte(row, k);
    // draw_byte shows a dot for codes from 0x80 up; this puts the typed character itself in the
    // cell.
    cell(row, col).ch = static_cast<uint8_t>(c);
    advance();
  }

  bool changed() const { return modified && edited != entry; }

  // The update question; true for yes.
  bool ask(const char* question) {
    show_soft_keys(kQuestionSet);
    // The pointer is put at F8, the key that means no.
    place_pointer(kPointerF8[0], kPointerF8[1]);
    message(question, ATTR_HINT);
    bool yes = false;
    for (;;) {
      int key = read_key();
      if (key == KEY_F1 || key == KEY_F8) {
        yes = key == KEY_F1;
        break;
      }
      beep();
    }
    // The row is cleared before the caller acts on the answer, so an error from the write that
    // follows stays readable.
    clear_message_row();
    show_keys(kEditorSet, *b);
    return yes;
  }

  void show_write_error(int code, const char* otherwise) {
    message(code == ERR_WRITE_PROTECTED ? kWriteProtected : otherwise, ATTR_ERROR);
    message_shown = true;
    beep();
  }

  // Writes the edited copy; false (with the message shown) when the write failed.
  bool write_edited() {
    int r = write_blocks(mounted_volume().volume.drive, b->block, 1, edited.data());
    if (r < 0) {
      show_write_error(r, kWriteFailed);
      return false;
    }
    // Reached after a successful write only. A failed one leaves `modified` and `saved` alone, so
    // F1 can try again.
    modified = false;
    saved = edited;
    written = true;
    return true;
  }

  // The disk comes first: if the restoring write fails, the edited copy, the screen and `written`
  // stay as they are and F4 can be pressed again.
  void undo() {
    if (written) {
      int r = write_blocks(mounted_volume().volume.drive, b->block, 1, entry.data());
      if (r < 0) {
        show_write_error(r, kRestoreFailed);
        return;
      }
      written = false;
    }
    saved = entry;
    for (int r = 0; r < 16; ++r)
      for (int k = 0; k < 16; ++k) {
        std::size_t i = static_cast<std::size_t>(r * 16 + k);
        if (edited[i] == entry[i]) continue;
        edited[i] = entry[i];
        draw_byte(r, k);
      }
    modified = false;
    mark_cursor(true);
  }

  void leave() {
    // The caller gets `saved`, not `edited`, so changes that were not written are dropped and the
    // block matches the last successful write.
    std::memcpy(b->data, saved.data(), saved.size());
    mark_cursor(false);
    clear_message_row();
    park_cursor();
  }

  int run() {
    std::memcpy(entry.data(), b->data, entry.size());
    saved = entry;
    edited = entry;
    show_keys(kEditorSet, *b);
    message(kEditHint, ATTR_HINT);
    message_shown = true;
    g_mouse_screen.kind = MOUSE_BLOCK_EDITOR;
    mark_cursor(true);
    for (;;) {
      int key = read_key();
      if (message_shown) {
        clear_message_row();
        message_shown = false;
      }
      if (key <= 0) {
        // A press on a cell arrives as -(column * 256 + row) in editor coordinates: -12802 is
        // column 50, row 2, the first character of the third row.
        int c = (-key) >> 8;
        int r = (-key) & 0xFF;
        move_to(r, c);
      } else if (key == KEY_F1) {
        if (changed() && ask(kAskWrite)) write_edited();
      } else if (key == KEY_F4) {
        undo();
      } else if (key == KEY_F5 || key == KEY_F6) {
        // A no leaves and drops the edits; a yes whose write fails stays in the editor with the
        // error on show.
        if (changed() && ask(kAskLeave) && !write_edited()) continue;
        leave();
        return key == KEY_F5 ? DUMP_NEXT : DUMP_PREV;
      } else if (key == KEY_F8) {
        leave();
        g_abort = ABORT_QUIET;
        return DUMP_END;
      } else if (key == KEY_F2 || key == KEY_F3 || key == KEY_F7) {
        // ignored
      } else if (key == KEY_ENTER) {
        // Goes to the start of the next row in the same area; from the bottom row it wraps to the
        // top.
        move_to(row + 1, in_hex() ? kHexFirst : kCharFirst);
      } else if (key == KEY_BACKSPACE) {
        backspace();
      } else if (key == KEY_LEFT) {
        left();
      } else if (key == KEY_RIGHT) {
        right();
      } else if (key == KEY_UP) {
        move_to(row - 1, col);
      } else if (key == KEY_DOWN) {
        move_to(row + 1, col);
      } else if (key == KEY_HOME) {
        move_to(0, kHexFirst);
      } else if (key == KEY_END) {
        move_to(15, kCharLast);
      } else if (key >= 0x20 && key <= 0xFF) {
        // Over the characters each code from 0x20 to 0xFF is data, while type_hex relies on the
        // filter here.
        if (!in_hex()) {
          type_char(key);
        } else if (filter_allows(FILTER_HEX, key)) {
          type_hex(key);
        } else {
          beep();
        }
      } else if (key < 0x20) {
        beep();
      }
    }
  }
};

int edit_block(DumpBlock& b) {
  Editor e;
  e.b = &b;
  int step = e.run();
  // Put back here so that both ways out of run are covered.
  g_mouse_screen.kind = MOUSE_OTHER;
  return step;
}

}  // namespace

bool menu_dump_heading(void*, const std::string& text) {
  g_heading = text;
  bios_scroll_up(5, 0, 10, kVideoCols - 1, 0, attr_normal());
  put_chars(5, 0, text, kVideoCols - 1);
  return true;
}

int menu_dump_block(void*, DumpBlock& b) {
  g_mouse_screen.kind = MOUSE_OTHER;
  draw_lines(b.data, b.index);
  show_keys(kViewerSet, b);
  park_cursor();
  for (;;) {
    int key = read_key();
    if (key == KEY_F4) {
      int step = edit_block(b);
      // The block on show is what the disk holds after the editor.
      draw_lines(b.data, b.index);
      // The editor's step ends the viewer too, so this call does not go back to viewing the block.
      return step;
    }
    if (key == KEY_F5 && !b.last) return DUMP_NEXT;
    if (key == KEY_F6 && !b.first) return DUMP_PREV;
    if (key == KEY_F8) {
      g_abort = ABORT_QUIET;
      return DUMP_END;
    }
    if (key == 3) {  // Ctrl-C where the terminal sends it as a key
      redraw(b.data, b, kViewerSet);
      beep();
    }
  }
}

}  // namespace zor
