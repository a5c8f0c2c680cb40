// Keys, mouse presses and what a press means on the screen in front.
#include "core/messages.h"
#include "core/run_options.h"
#include "menu/screen.h"

namespace zor {

// Turns key strokes and mouse presses into one stream of int codes: a plain character is its own
// code, an extended key is its scan code shifted left by 8, and a press on a screen position is
// zero or negative. read_key is the usual entry; with a mouse it goes through
// wait_for_key_or_press, which takes presses by way of map_click and keys from read_full_key. The
// screen in front has to describe itself in g_mouse_screen first, since the same cell means
// different things on different screens. menu_poll_keys instead drains waiting input and keeps
// only its effect on g_abort.
MouseScreen g_mouse_screen;
int g_mouse_button = 0;
int g_mouse_col = 0;
int g_mouse_row = 0;
void (*g_dos_prompt)() = nullptr;
bool g_dos_commands_allowed = true;
// While this is set, read_key passes Alt-D on as an ordinary key, so the prompt can't open inside
// itself.
bool g_dos_prompt_open = false;
bool g_menu_command_running = false;

namespace {

int g_second_half = -1;      // the scan code of an extended key still to be read
bool g_key_made_up = false;  // the last key read was made up for a terminal that has gone

constexpr int kDosPromptSet = 18;

struct Box {
  int col_from;
  int row_from;
  int col_to;
  int row_to;
};

bool inside(const Box& b, int col, int row) {
  return col >= b.col_from && col <= b.col_to && row >= b.row_from && row <= b.row_to;
}

// Main menu item i: columns 2 to 18 on row 5 + 2i.
std::optional<int> main_menu_item(int col, int row) {
  // Item 3 is on row 11 and gives -3. Item 0 gives 0, which is why a miss has to be an empty
  // optional.
  for (int i = 0; i < 8; ++i)
    if (inside(Box{2, 5 + 2 * i, 18, 5 + 2 * i}, col, row)) return -i;
  return std::nullopt;
}

// Rows 23 and 24: the key whose ten columns hold `col`, labelled or not.
int soft_key_at(int col) { return KEY_F1 + ((col / 10) << 8); }

std::optional<int> block_editor_cell(int col, int row, int x, int y) {
  // The pixel limits are columns 7 to 72 and rows 6 to 21, at 8 pixels a cell.
  if (x < 56 || x > 583 || y < 48 || y > 175) return std::nullopt;
  // Character column (57 on), or a hex digit (two of every three columns from 8 to 54).
  if (col >= 57 || (col <= 54 && (col - 7) % 3 != 0)) return -((col - 7) * 256 + (row - 6));
  return std::nullopt;
}

std::optional<int> list_picker_cell(const MouseScreen& s, int col, int row, int x, int y) {
  if (x < 64 || x > 583 || y < 56 || y > 175) return std::nullopt;
  if (row == 7) return KEY_UP;
  if (row == 21) return KEY_DOWN;
  if (col == 8) return KEY_LEFT;
  if (col == 72) return KEY_RIGHT;
  if (row < 8 || row > 20 || col == 24 || col == 40 || col == 56) return std::nullopt;
  // Each list column is 16 wide and holds 13 names: column 30, row 10 with list_first 0 gives 1 *
  // 13 + 2 = 15.
  int index = ((col - 8) / 16) * 13 + (row - 8) + s.list_first;
  if (index >= s.list_count) return std::nullopt;
  // Pressing the entry that is already selected acts as F4; another entry gives its negated index.
  return index == s.list_selected ? KEY_F4 : -index;
}

std::optional<int> form_field(const MouseScreen& s, int col, int row) {
  int d = row - 5;
  if (d < 0 || d >= static_cast<int>(s.field_widths.size())) return std::nullopt;
  if (col >= 26 && col < 26 + s.field_widths[static_cast<std::size_t>(d)]) return -d;
  return std::nullopt;
}

void set_user_abort() {
  // An abort state that is already set, such as ABORT_QUIET, is kept.
  if (g_abort == ABORT_NONE) g_abort = ABORT_USER;
}

// A press of either button since the last look, mapped; `any` also ends on an unmapped press
// (as 0).
std::optional<int> take_press(bool any) {
  for (int b = 0; b < 2; ++b) {
    int x = 0;
    int y = 0;
    if (mouse_presses(b, &x, &y) == 0) continue;
    std::optional<int> code = map_click(g_mouse_screen, shown_soft_key_set(), x / 8, y / 8, x, y);
    if (!code && !any) continue;
    // Recorded only for a press that is passed on; edit_line takes its cursor position from the
    // column.
    g_mouse_button = b;
    g_mouse_col = x / 8;
    g_mouse_row = y / 8;
    return code ? *code : 0;
  }
  return std::nullopt;
}

int wait_for_key_or_press(bool any_press) {
  bool pointer = menu_mouse_present() && (!any_press || g_run.command_line == 0);
  if (pointer) mouse_show();
  for (;;) {
    if (menu_mouse_present()) {
      std::optional<int> code = take_press(any_press);
      if (code) {
        mouse_hide();
        return *code;
      }
    }
    // Ended input also goes to read_full_key, which makes up a key, so this wait can finish
    // without a terminal.
    if (bios_key_waiting() || console_input_ended()) {
      mouse_hide();
      return read_full_key();
    }
    input_wait(-1);
  }
}

}  // namespace

std::optional<int> map_click(const MouseScreen& screen, int soft_key_set, int col, int row, int x,
                             int y) {
  if (col < 0 || col >= kVideoCols || row < 0 || row >= kVideoRows) return std::nullopt;
  bool soft_key_rows = y >= 184 && y <= 199;
  if (screen.kind == MOUSE_MAIN_MENU) {
    // In the main menu these rows act as keys only while the DOS prompt's set is shown; otherwise
    // main_menu_item finds no item there.
    if (soft_key_rows && soft_key_set == kDosPromptSet) return soft_key_at(col);
    return main_menu_item(col, row);
  }
  if (soft_key_rows) return soft_key_at(col);
  switch (screen.kind) {
    case MOUSE_BLOCK_EDITOR:
      return block_editor_cell(col, row, x, y);
    case MOUSE_LIST_PICKER:
      return list_picker_cell(screen, col, row, x, y);
    case MOUSE_FORM:
      return form_field(screen, col, row);
    default:
      return std::nullopt;
  }
}

// Hands out an extended key in two calls: F1 (0x3B00) gives 0, then 0x3B. A caller that gets 0
// must call again, as read_full_key does.
int get_key() {
  if (g_second_half >= 0) {
    int scan = g_second_half;
    g_second_half = -1;
    return scan;
  }
  int key = keyboard_read();
  if ((key & 0xFF) == 0 && key != 0) {
    g_second_half = (key >> 8) & 0xFF;
    return 0;
  }
  return key & 0xFF;
}

bool bios_key_waiting() { return g_second_half >= 0 || keyboard_waiting(); }

int read_full_key() {
  // A terminal that has gone can answer no question.
  if (console_input_ended() && g_second_half < 0 && !keyboard_waiting()) {
    static bool f8 = true;
    // Esc and F8 take turns, Esc first, so a loop that accepts just one of them, like Editor::ask
    // with F8, still ends.
    f8 = !f8;
    set_user_abort();
    g_key_made_up = true;
    return f8 ? KEY_F8 : KEY_ESC;
  }
  g_key_made_up = false;
  int key = get_key();
  return key == 0 ? get_key() << 8 : key;
}

// Tells a made-up key from a real one. F7 counts as well because edit_line returns F7 for Esc.
bool terminal_gone(int key) {
  return g_key_made_up && (key == KEY_ESC || key == KEY_F7 || key == KEY_F8);
}

int read_key_or_click() { return wait_for_key_or_press(false); }

int read_key() {
  for (;;) {
    int key = menu_mouse_present() ? read_key_or_click() : read_full_key();
    // Alt-D is handled here and not returned, except in a command line run or with the prompt
    // open.
    if (key != KEY_ALT_D || g_run.command_line != 0 || g_dos_prompt_open) return key;
    if (g_dos_prompt && g_dos_commands_allowed) {
      g_dos_prompt();
    } else {
      beep();
    }
  }
}

void menu_poll_keys() {
  for (bool any = true; any;) {
    any = false;
    if (menu_mouse_present()) {
      // Unmapped presses are taken too, so none is left over for a later question.
      while (std::optional<int> code = take_press(true)) {
        any = true;
        if (*code == KEY_F8 && g_menu_command_running) set_user_abort();
      }
    }
    while (bios_key_waiting()) {
      any = true;
      int key = read_full_key();
      // Esc aborts at any time, F8 only while a command runs.
      if (key == KEY_ESC || (key == KEY_F8 && g_menu_command_running)) set_user_abort();
    }
  }
}

int menu_wait_key() { return wait_for_key_or_press(true); }

void place_pointer(int x, int y) { mouse_move(x, y); }

// Column 10 lies inside the item's columns 2 to 18; item 3 gives x = 80, y = 88.
void pointer_on_item(int item) { place_pointer((2 + 8) * 8, (5 + 2 * item) * 8); }

}  // namespace zor
