// The list picker (see list_picker.h).
#include "menu/list_picker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error_codes.h"
#include "menu/dos_prompt.h"
#include "menu/screen.h"
#include "platform/dos_files.h"
#include "platform/dos_find.h"
#include "volume/directory.h"

namespace zor {

// Draws a pop-up window of file names, runs its key loop and returns the index the user settles
// on. list_picker wraps run_picker, which draws the frame, asks about the disk, calls read_list
// when the rows in memory cannot be reused, and hands over to pick_loop. The rows sit in the spare
// block as fixed 16-byte records, while g_list holds their count, the selection and the first
// index on show. A change of selection goes through select, which keeps the drawing and the mouse
// state in step with g_list.
ListState g_list;

namespace {

constexpr int kTop = 7;
constexpr int kBottom = 21;
constexpr int kLeft = 8;
constexpr int kRight = 72;
constexpr int kPage = kListRows * kListColumns;
// The 16th byte of an entry is not shown, because its cell on screen belongs to the column
// divider.
constexpr int kShownChars = 15;

char* entry_at(int index) { return spare_list() + index * kListEntryBytes; }

uint8_t selected_attr() {
  uint8_t a = reverse_attr(attr_popup());
  return menu_monochrome() ? static_cast<uint8_t>(a | ATTR_BLINK) : a;
}

void draw_frame(bool dos) {
  bios_scroll_up(kTop, kLeft, kBottom, kRight, 0, attr_popup());
  for (int c = kLeft + 1; c < kRight; ++c) {
    g_video[kTop][c].ch = 0xCD;
    g_video[kBottom][c].ch = 0xCD;
  }
  g_video[kTop][kLeft].ch = 0x18;
  g_video[kTop][kRight].ch = 0x18;
  g_video[kBottom][kLeft].ch = 0x19;
  g_video[kBottom][kRight].ch = 0x19;
  for (int r = kTop + 1; r < kBottom; ++r) {
    g_video[r][kLeft].ch = r == 14 ? 0x1B : 0xBA;
    g_video[r][kRight].ch = r == 14 ? 0x1A : 0xBA;
  }
  const char* title = dos ? " LIST DOS " : " LIST ZOR ";
  // The frame is 65 cells wide from column 8, so a 10-character title starts at (65 - 10) / 2 + 8
  // = 35.
  put_chars(kTop, (65 - static_cast<int>(std::strlen(title))) / 2 + 8, title);
  set_soft_key_box_attribute(reverse_attr(attr_popup()));
  paint_soft_key_bar();
  park_cursor();
}

void clear_row(int row) { blank_cells(row, kLeft + 1, 63, attr_popup()); }

// Slots fill down a column first, then across: with first 0, index 15 lands on row 8 + 2 = 10,
// column 9 + 16 = 25. An index past the end is painted as blanks, which wipes whatever an earlier
// page left in that slot.
void draw_entry(int index) {
  int k = index - g_list.first;
  int row = 8 + k % kListRows;
  int col = 9 + (k / kListRows) * 16;
  std::string text(kShownChars, ' ');
  if (index < g_list.count) std::memcpy(text.data(), entry_at(index), kShownChars);
  put_text(row, col,
           index == g_list.selected && index < g_list.count ? selected_attr() : attr_popup(), text);
}

void draw_page() {
  // Column 40 meets the title on the top border, so only 24 and 56 join it.
  for (int c : {24, 40, 56}) {
    if (c != 40) g_video[kTop][c].ch = 0xD1;
    for (int r = kTop + 1; r < kBottom; ++r) g_video[r][c].ch = 0xB3;
    g_video[kBottom][c].ch = 0xCF;
  }
  for (int i = g_list.first; i < g_list.first + kPage; ++i) draw_entry(i);
}

void update_mouse() {
  g_mouse_screen.kind = MOUSE_LIST_PICKER;
  g_mouse_screen.list_first = g_list.first;
  g_mouse_screen.list_count = g_list.count;
  g_mouse_screen.list_selected = g_list.selected;
}

// Moves the selection; the page follows by one column when it leaves it.
void select(int index) {
  int old = g_list.selected;
  g_list.selected = index;
  if (index < g_list.first || index >= g_list.first + kPage) {
    // One column is enough, since an arrow key moves the selection by at most one column. Right
    // from 45 with first 0 gives 58, beyond the last slot 51, so first becomes 13 and the page
    // shows 13 to 64.
    g_list.first += index < g_list.first ? -kListRows : kListRows;
    draw_page();
  } else {
    draw_entry(old);
    draw_entry(index);
  }
  update_mouse();
}

void wait_any_key() { read_key(); }

int question() {
  clear_row(8);
  char line[64];
  std::snprintf(line, sizeof line, "A maximum of %d files can be listed.", kListMax);
  put_text(8, 9, attr_popup(), line);
  put_text(10, 9, attr_popup(),
           "If you have not LISTed this disk or changed disk\n"
           "hit [NEW DISK], otherwise hit [SAME DISK].\n"
           "Hit [CURRENT UTILITY] to return to utility menu.\n\n"
           "In the list directories are indicated by square brackets.\n"
           "Using cursor keys select a desired file/directory from\n"
           "the list.");
  show_soft_keys(3);
  for (;;) {
    int key = read_key();
    if (key == KEY_F4) return 0;
    if (key == KEY_F6) {
      // Only the flag is set here; run_picker does the reading once the question is answered.
      mark_list_stale();
      return 0;
    }
    if (key == KEY_F8) return -1;
  }
}

const char* read_error_text(const ListRequest& r, int code) {
  if (code == ERR_HFS) return "ZOR disk expected, found an HFS disk. Press any key.";
  if (r.dos) return "Can't access directory. Press any key to continue.";
  if (code == ERR_DOS_DISK) return "ZOR disk expected, found a DOS disk. Press any key.";
  return "Can't access drive. Press any key to continue.";
}

int pick_loop() {
  for (;;) {
    int key = read_key();
    int sel = g_list.selected;
    int col_start = sel - sel % kListRows;
    int last = g_list.count - 1;
    if (key == KEY_UP) {
      // Up wraps inside its column, and a short last column ends at the last entry: with 20
      // entries, Up from 13 goes to min(25, 19) = 19.
      select(sel % kListRows == 0 ? std::min(col_start + kListRows - 1, last) : sel - 1);
    } else if (key == KEY_DOWN) {
      select(sel == last || sel % kListRows == kListRows - 1 ? col_start : sel + 1);
    } else if (key == KEY_LEFT) {
      if (sel - kListRows < 0) {
        beep();
      } else {
        select(sel - kListRows);
      }
    } else if (key == KEY_RIGHT) {
      if (sel / kListRows == last / kListRows) {
        beep();
      } else {
        // A shorter last column has no entry beside the lower rows, so the move stops at the last
        // one: with 20 entries, Right from 10 gives min(23, 19) = 19.
        select(std::min(sel + kListRows, last));
      }
    } else if (key == KEY_F4 || key == KEY_ENTER) {
      return sel;
    } else if (key == KEY_F8) {
      return -1;
    } else if (key <= 0 && -key < g_list.count) {
      // Zero and negative keys carry a list index, negated. This only moves the selection; F4 or
      // Enter must still take it.
      select(-key);
    } else {
      beep();
    }
  }
}

int run_picker(const ListRequest& request) {
  draw_frame(request.dos);
  // This check comes before anything touches the entries, because they are stored in the spare
  // block.
  if (!spare_memory_available()) {
    clear_row(8);
    put_text(8, 9, attr_popup(), "Not enough memory to list. Press any key to continue.");
    show_soft_keys(12);
    wait_any_key();
    return -1;
  }
  if (question() < 0) return -1;
  // Rows 8 to 16 hold the question, whose seven lines start at row 10; the border cells stay.
  bios_scroll_up(8, kLeft + 1, 16, kRight - 1, 0, attr_popup());
  paint_soft_key_bar();
  int wanted_drive = request.dos ? kListNoDrive : request.drive;
  if (g_list.stale || g_list.drive != wanted_drive || g_list.count == 0) {
    put_text(8, 9, attr_popup(), "Reading disk ......");
    // Puts the message on the screen before the read starts, since no key wait follows to show it.
    video_flush();
    int r = read_list(request);
    if (r < 0) {
      clear_row(8);
      put_text(8, 9, attr_popup(), read_error_text(request, r));
      wait_any_key();
      return -1;
    }
  }
  if (g_list.count == 0) {
    clear_row(8);
    put_text(8, 9, attr_popup(), "There is no file on disk. Press any key to continue.");
    wait_any_key();
    return -1;
  }
  // Cleared only once there is a list to show, so a failed or empty read leaves the flag as it
  // was.
  g_list.stale = false;
  clear_row(8);
  g_list.first = 0;
  g_list.selected = 0;
  draw_page();
  show_soft_keys(4);
  update_mouse();
  return pick_loop();
}

}  // namespace

void mark_list_stale() { g_list.stale = true; }

// The view points into the spare block, so its text changes with the next read_list. It includes
// the padding blanks and has no terminating NUL.
std::string_view list_entry(int index) {
  return std::string_view(entry_at(index), kListEntryBytes);
}

bool list_entry_is_directory(int index) { return entry_at(index)[0] == '['; }

std::string list_entry_name(int index) {
  std::string s(list_entry(index));
  if (list_entry_is_directory(index)) {
    std::size_t close = s.find(']');
    // For "[ABC]" the bracket is found at 4, so three characters from position 1 give "ABC".
    // Without a closing bracket everything after the first one is taken.
    return s.substr(1, close == std::string::npos ? s.size() - 1 : close - 1);
  }
  return trim_trailing_blanks(s);
}

bool list_dos_directory(const std::string& dos_directory, int max, std::vector<std::string>* rows) {
  std::string dir;
  if (!dos_full_path(dos_directory.empty() ? "." : dos_directory, &dir)) return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Hidden host files are left out as a DOS search for normal entries leaves them; ".." stays.
    if (name == "." || (name[0] == '.' && name != "..")) continue;
    names.push_back(name);
  }
  closedir(d);
  // Sorting comes before the limit, so a large directory keeps its first names in byte order,
  // capitals before small letters.
  std::sort(names.begin(), names.end());
  rows->clear();
  for (const std::string& name : names) {
    if (static_cast<int>(rows->size()) >= max) break;
    struct stat st {};
    // stat follows links, so a link to a directory counts as one; a name that cannot be examined
    // is listed as a file.
    bool is_dir = stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // Twelve characters and two brackets make 14, so the closing bracket fits in the 15 cells
    // shown.
    std::string row = is_dir ? "[" + name.substr(0, 12) + "]" : name.substr(0, 15);
    row.resize(kListEntryBytes, ' ');
    rows->push_back(row);
  }
  return true;
}

int read_list(const ListRequest& request) {
  std::vector<std::string> rows;
  // Emptied first, so a read that fails leaves no old entries in use and the next run of the
  // picker reads again.
  g_list.count = 0;
  if (request.dos) {
    g_list.drive = kListNoDrive;
    if (!list_dos_directory(request.dos_directory, kListMax, &rows)) return -1;
  } else {
    g_list.drive = request.drive;
    int r = list_zor_files(request.drive, &rows);
    if (r < 0) return r;
  }
  int n = std::min(static_cast<int>(rows.size()), kListMax);
  for (int i = 0; i < n; ++i) {
    std::string row = rows[static_cast<std::size_t>(i)];
    // Cuts or pads the row to exactly the 16 bytes that memcpy takes from it.
    row.resize(kListEntryBytes, ' ');
    std::memcpy(entry_at(i), row.data(), kListEntryBytes);
  }
  g_list.count = n;
  return 0;
}

int list_picker(const ListRequest& request) {
  // The DOS prompt needs the spare block too, so DOS commands are held off while the list is in
  // use. Saving and restoring here covers every return path of run_picker.
  bool allowed = g_dos_commands_allowed;
  g_dos_commands_allowed = false;
  MouseScreen mouse = g_mouse_screen;
  int picked = run_picker(request);
  set_soft_key_box_attribute(ATTR_SOFT_KEY_BOX);
  g_mouse_screen = mouse;
  g_dos_commands_allowed = allowed;
  return picked;
}

bool append_dos_directory(char* field, int length, std::string_view name) {
  std::string text = dos_join_path(
      trim_blanks(std::string_view(field, static_cast<std::size_t>(length))), name.substr(0, 12));
  // The text is built apart from the field, so a path that is too long leaves the field untouched.
  if (static_cast<int>(text.size()) > length) {
    beep();
    return false;
  }
  text.resize(static_cast<std::size_t>(length), ' ');
  std::memcpy(field, text.data(), static_cast<std::size_t>(length));
  return true;
}

}  // namespace zor
