// The menu's screen, keyboard and mouse primitives, the soft-key bar, the message area and the
// line editor. Every menu screen draws and reads through these.
//
// Interface at a glance (rows and columns from 0; the screen is 25 x 80 cells of video memory,
// platform/video.h):
//   screen_start / screen_end        the start and end of the menu screen (the caller opens the
//                                    terminal first with video_open)
//   attr_normal, attr_popup, attr_highlight, reverse_attr, menu_monochrome
//   put_text, put_chars              text into cells (CR/LF and the wrap width go to the next row)
//   save_rect, restore_rect, g_popup_cells   rectangles of cells; one shared pop-up buffer
//   draw_box, blank_cells, blank_to_row_end, clear_screen, park_cursor, beep
//   trim_trailing_blanks, trim_blanks   field texts without their blanks
//   bios_*                           set/read cursor, scroll up, modes
//   get_key, bios_key_waiting        the BIOS keyboard: an extended key is 0, then its scan code
//   read_full_key                    both halves combined (scan * 256)
//   read_key                         the key reader of every screen (clicks, Alt-D)
//   read_key_or_click                a key, or a click mapped by the screen in front
//                                    (g_mouse_screen)
//   menu_poll_keys, menu_wait_key    the menu's side of poll_abort and wait_key (MenuConsole)
//   place_pointer, pointer_on_item   the mouse pointer
//   map_click                        a press at a cell to a code, by the screen in front
//   show_soft_keys, clear_soft_keys, paint_soft_key_bar, soft_key_labels, g_soft_key_state
//   menu_show_line, reset_messages   the message area (rows 5 to 22)
//   edit_line                        the one-line editor of every entry field
//
// Key codes are those of platform/console.h: an ASCII key is its code, an extended key its scan
// code * 256, and a mouse selection is 0 or negative (-i for item or field i; in the block editor
// -(column * 256 + row)).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/video.h"

namespace zor {

// --- Attributes ------------------------------------------------------------------------------

inline constexpr uint8_t ATTR_MENU_ITEM = 0x02;
inline constexpr uint8_t ATTR_SOFT_KEY_BAR = 0x1F;
inline constexpr uint8_t ATTR_SOFT_KEY_BOX = 0x70;
inline constexpr uint8_t ATTR_INACTIVE_VALUE = 0x0F;
inline constexpr uint8_t ATTR_ERROR = 0x4F;
inline constexpr uint8_t ATTR_HINT = 0x1E;
inline constexpr uint8_t ATTR_BLINK = 0x80;

// True when the video mode found at screen_start was above 3 (no colour): the monochrome
// variants below apply and highlights blink.
bool menu_monochrome();
uint8_t attr_normal();     // 0x1F, monochrome 0x7F
uint8_t attr_popup();      // 0x02, monochrome 0x07
uint8_t attr_highlight();  // 0x70, monochrome 0xF0
// Foreground bits 0-2 swapped with background bits 4-6; bits 3 and 7 kept.
uint8_t reverse_attr(uint8_t attr);

// --- Screen ----------------------------------------------------------------------------------

// Start of the menu screen: remembers the video mode (above 3: monochrome), sets mode 3,
// remembers the attribute under the cursor, resets the mouse and, with one, puts the pointer at
// 320, 96. screen_end hides the pointer, puts the remembered mode back and the cursor on row 24.
void screen_start();
void screen_end();
// The attribute that was under the cursor at screen_start (for the final clear).
uint8_t start_attribute();

// Writes `text` into video memory from (row, col) with `attr`. Stops at a NUL; CR or LF, and
// reaching `width` characters on a row (0: no wrap), go on at the next row in the starting
// column; every character taken, line breaks included, counts against `count` (0: no limit).
// Cells past the end of video memory are not written. Returns the rows touched (at least 1) and
// parks the cursor on row 26.
int put_text(int row, int col, uint8_t attr, std::string_view text, int count = 0, int width = 0);
// The same, keeping the attributes on the screen.
int put_chars(int row, int col, std::string_view text, int count = 0, int width = 0);

// Copies a rectangle of cells to or from `buffer` (rows * cols cells, row by row).
void save_rect(int row, int col, int rows, int cols, VideoCell* buffer);
void restore_rect(int row, int col, int rows, int cols, const VideoCell* buffer);
// The buffer the small pop-ups share (a whole screen fits).
extern VideoCell g_popup_cells[kVideoRows * kVideoCols];

// A single-line frame around `inner_rows` x `inner_width` blank cells, all in `attr`.
void draw_box(int top, int left, int inner_rows, int inner_width, uint8_t attr);
// `n` blank cells in `attr` from (row, col) on, and from (row, col) to the end of the row in the
// normal attribute (as put_text, the cursor parked).
void blank_cells(int row, int col, int n, uint8_t attr);
void blank_to_row_end(int row, int col);
// Rows 0 to 24 blank in `attr`.
void clear_screen(uint8_t attr);
// Hides the hardware cursor (row 30).
void park_cursor();
// The bell: BEL on standard error. g_beeps counts them (the tests read it).
void beep();
extern int g_beeps;

// The BIOS video calls (page 0).
void bios_set_cursor(int row, int col);
void bios_read_cursor(int* row, int* col);
// Scrolls the window (top, left)-(bottom, right) up `lines` rows, blank rows in `attr` coming in
// at the bottom; 0 lines (or as many as the window has) clears it.
void bios_scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr);
int bios_get_mode();
void bios_set_mode(int mode);

// Field and entry texts without their trailing blanks, or without their blanks at both ends.
std::string trim_trailing_blanks(std::string_view text);
std::string trim_blanks(std::string_view text);

// --- Keyboard and mouse ----------------------------------------------------------------------

inline constexpr int KEY_BELL = 7;

// BIOS keyboard function 0: the next key without echo; an extended key is 0 on one call and its
// scan code on the next.
int get_key();
// A key, or the second half of an extended key, is waiting.
bool bios_key_waiting();
// get_key with the two halves combined: scan code * 256. Once the terminal has gone (or a script
// has ended) and no key is left, it stops the running command and answers Esc and F8 in turn,
// which leave every screen of the menu.
int read_full_key();
// Whether `key` is one read_full_key made up for a terminal that has gone (or the line editor's
// F7 for its Esc): a screen where that key does not leave leaves then instead of waiting for ever.
bool terminal_gone(int key);

// Which screen is in front, for the mouse rules of map_click.
enum MouseScreenKind : int {
  MOUSE_OTHER = 0,
  MOUSE_MAIN_MENU,
  MOUSE_FORM,
  MOUSE_BLOCK_EDITOR,
  MOUSE_LIST_PICKER,
};
struct MouseScreen {
  MouseScreenKind kind = MOUSE_OTHER;
  std::span<const int> field_widths;  // form: the value width of each field (field d on row 5+d)
  int list_first = 0;                 // list picker: the first index on show,
  int list_count = 0;                 // the number of entries,
  int list_selected = 0;              // the selected index
};
extern MouseScreen g_mouse_screen;

// The code of a press at cell (col, row), pixel (x, y), on `screen` while soft-key set
// `soft_key_set` is on show; nothing when the press means nothing there.
std::optional<int> map_click(const MouseScreen& screen, int soft_key_set, int col, int row, int x,
                             int y);

// The mouse as found at screen_start.
bool menu_mouse_present();
// The button of the last mapped press: 0 left, 1 right.
extern int g_mouse_button;
// The cell of the last mapped press (the line editor moves its cursor there).
extern int g_mouse_col;
extern int g_mouse_row;

// Shows the pointer, then waits for a mapped press (which wins) or a key; hides the pointer.
int read_key_or_click();
// The key reader of every menu screen: read_key_or_click with a mouse, else a key. In menu mode
// Alt-D opens the DOS command prompt (when g_dos_prompt is set, allowed and not already open) or
// beeps, and reading goes on; in command-line mode Alt-D is returned like any key.
int read_key();
// The DOS command prompt, installed by the screen that offers it.
extern void (*g_dos_prompt)();
extern bool g_dos_commands_allowed;  // false while a list picker is open
extern bool g_dos_prompt_open;

// Set while a command started from the menu runs: F8 (STOP UTILITY) then stops it like Esc.
extern bool g_menu_command_running;
// poll_abort's menu side: maps every pending press and reads every pending key without waiting;
// Esc, and F8 while a command runs, set the abort state to 1.
void menu_poll_keys();
// wait_key's menu side: like read_key_or_click, but any press ends the wait (its mapped code, or
// 0). The caller sets the abort state for Esc.
int menu_wait_key();

// Moves the pointer to pixel (x, y).
void place_pointer(int x, int y);
// The safe answers' positions.
inline constexpr int kPointerF5[2] = {368, 192};
inline constexpr int kPointerF8[2] = {592, 192};
inline constexpr int kPointerCentre[2] = {320, 96};
// Puts the pointer on main menu item `item` (8 columns into its box).
void pointer_on_item(int item);

// --- Soft keys -------------------------------------------------------------------------------

struct SoftKeyLabel {
  const char* top = nullptr;  // nullptr: blank
  const char* bottom = nullptr;
};
using SoftKeyLabels = std::array<SoftKeyLabel, 8>;

// What the conditional labels depend on, set by the screen before show_soft_keys.
struct SoftKeyState {
  bool drive_search = false;  // set 10: the drive field is active with a PC drive (CONFIG EXT DRIV)
  bool define_type = false;   // set 1: the user-defined type pop-up may be opened (DEFINE ZOR TYPE)
  bool first_block = false;   // sets 5, 6: no PREV BLOCK
  bool last_block = false;    // sets 5, 6: no NEXT BLOCK
};
extern SoftKeyState g_soft_key_state;

// The labels of F1 to F8 in `set` (0 to 18).
SoftKeyLabels soft_key_labels(int set, const SoftKeyState& state);
// The first column of key n's box (n 1 to 8).
int soft_key_box_column(int n);
// Repaints rows 23 and 24 (bar, boxes, digits) without labels.
void paint_soft_key_bar();
// The box attribute (0x70; the list picker uses the reverse of the pop-up colour).
void set_soft_key_box_attribute(uint8_t attr);
// Repaints the bar with the labels of `set` and records it as the set on show.
void show_soft_keys(int set);
int shown_soft_key_set();
// Records `set` as on show without drawing (a restored screen brought its labels back).
void set_shown_soft_key_set(int set);
// Rows 23 and 24 blank in `attr`.
void clear_soft_keys(uint8_t attr);

// --- Message area ----------------------------------------------------------------------------

inline constexpr int kMessageTop = 5;
inline constexpr int kMessageBottom = 22;
// show_line's menu side (kind 0 result, 1 error, 2 question). A result line while the report
// goes to a device (g_run.report_to_device) is written to standard output as on the command line;
// everything else goes into the message area, scrolling it when the current row is past 21.
bool menu_show_line(std::string_view text, int kind);
// Clears rows 5 to 8 (menu mode) and puts the message row back to 5.
void reset_messages();
int message_row();

// --- Line editor -----------------------------------------------------------------------------

enum EditFilter : int {
  FILTER_NUMERIC = 0,   // 0-9
  FILTER_HEX,           // 0-9 a-f A-F
  FILTER_NAME,          // letters, digits, _
  FILTER_ZOR_NAME,      // and * - ? [ ]
  FILTER_DOS_PATH,      // names, ., what DOS names keep, and : at index 1
  FILTER_DOS_DIR,       // a DOS path with backslashes (and slashes: host paths)
  FILTER_DOS_WILDCARD,  // a DOS path name with the wildcards * and ?
  FILTER_DOS_COMMAND,   // 0x20 to 0x7F; Enter runs it
};
bool filter_allows(EditFilter filter, int key);

// The field being edited: where it is, its buffer and how it reads keys.
struct EditField {
  int row = 0;
  int col = 0;
  char* buffer = nullptr;  // `length` characters, blank padded, edited in place
  int length = 0;
  uint8_t attr = 0;  // the field is drawn in the reverse of this
  EditFilter filter = FILTER_NAME;
  std::optional<int> own_code;  // the mouse code of this field (a click there moves the cursor)
};
// Edits the field and returns the key that ended the edit (first_key 0: read one first). A
// return of F7 for an all-blank buffer (or Esc) tells the caller to put the default back.
int edit_line(int first_key, const EditField& field);

}  // namespace zor
