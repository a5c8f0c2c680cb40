// Cells, attributes, rectangles, boxes and the BIOS video calls of the menu screen.
#include "menu/screen.h"

#include <unistd.h>

#include <string>

namespace zor {

// Implements the menu's drawing on top of g_video, a grid of character and attribute cells. Text
// goes through write_text, while clearing and scrolling go through bios_scroll_up. screen_start
// must run before anything is drawn, because it decides between the monochrome and colour
// attributes that the attr_ functions return; screen_end puts the starting mode back.
VideoCell g_popup_cells[kVideoRows * kVideoCols];

namespace {

int g_start_mode = kModeColour;
bool g_mono = false;
uint8_t g_start_attr = 0x07;
constexpr int kCells = kVideoRows * kVideoCols;

VideoCell& cell_at(int offset) { return g_video[offset / kVideoCols][offset % kVideoCols]; }

// put_text and put_chars: `attr` < 0 keeps the attributes.
int write_text(int row, int col, int attr, std::string_view text, int count, int width) {
  int r = row;
  int on_row = 0;  // characters written on the current row
  int last_row = row;
  int taken = 0;
  for (char ch : text) {
    if (ch == '\0' || (count > 0 && taken >= count)) break;
    // Line breaks count towards the limit as well. Each CR or LF moves down one row, so a CR LF
    // pair moves two.
    ++taken;
    if (ch == '\r' || ch == '\n') {
      ++r;
      on_row = 0;
      continue;
    }
    if (width > 0 && on_row == width) {
      ++r;
      on_row = 0;
    }
    // Video memory is one run of cells: a row without a wrap width goes on into the next.
    int offset = r * kVideoCols + col + on_row;
    ++on_row;
    last_row = r;
    // Cells off the screen are skipped, but their rows still count in the result.
    if (offset < 0 || offset >= kCells) continue;
    VideoCell& cell = cell_at(offset);
    cell.ch = static_cast<uint8_t>(ch);
    if (attr >= 0) cell.attr = static_cast<uint8_t>(attr);
  }
  video_set_cursor(26, 0);
  return last_row - row + 1;
}

}  // namespace

bool menu_monochrome() { return g_mono; }
uint8_t attr_normal() { return g_mono ? 0x7F : 0x1F; }
uint8_t attr_popup() { return g_mono ? 0x07 : 0x02; }
uint8_t attr_highlight() { return g_mono ? 0x70 | ATTR_BLINK : 0x70; }

uint8_t reverse_attr(uint8_t attr) {
  // Swaps the three foreground and three background bits and leaves bits 7 and 3 in place: 0x1F
  // becomes 0x08 | 0x70 | 0x01 = 0x79, and 0x02 becomes 0x20.
  return static_cast<uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
}

void screen_start() {
  // The mode is read before it is changed, both for screen_end to restore and to choose the
  // attributes; later the screen is in colour mode either way.
  g_start_mode = bios_get_mode();
  g_mono = g_start_mode > 3;
  bios_set_mode(kModeColour);
  int row = 0;
  int col = 0;
  bios_read_cursor(&row, &col);
  g_start_attr = row >= 0 && row < kVideoRows && col >= 0 && col < kVideoCols
                     ? g_video[row][col].attr
                     : static_cast<uint8_t>(0x07);
  MouseReset mouse = mouse_reset();
  if (mouse.present) place_pointer(kPointerCentre[0], kPointerCentre[1]);
}

void screen_end() {
  mouse_hide();
  bios_set_mode(g_start_mode);
  bios_set_cursor(24, 0);
  video_flush();
}

bool menu_mouse_present() { return mouse_present(); }

uint8_t start_attribute() { return g_start_attr; }

int put_text(int row, int col, uint8_t attr, std::string_view text, int count, int width) {
  return write_text(row, col, attr, text, count, width);
}

int put_chars(int row, int col, std::string_view text, int count, int width) {
  return write_text(row, col, -1, text, count, width);
}

// The buffer must hold rows * cols cells. Cells off the screen are skipped but keep their place in
// it, so restore_rect with the same rectangle puts each cell back where it came from.
void save_rect(int row, int col, int rows, int cols, VideoCell* buffer) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      int rr = row + r;
      int cc = col + c;
      if (rr >= 0 && rr < kVideoRows && cc >= 0 && cc < kVideoCols)
        buffer[r * cols + c] = g_video[rr][cc];
    }
}

void restore_rect(int row, int col, int rows, int cols, const VideoCell* buffer) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      int rr = row + r;
      int cc = col + c;
      if (rr >= 0 && rr < kVideoRows && cc >= 0 && cc < kVideoCols)
        g_video[rr][cc] = buffer[r * cols + c];
    }
}

// The border comes on top of the inner size: 3 inner rows from row 5 end at row 9. The inside is
// filled with blanks, covering what was there.
void draw_box(int top, int left, int inner_rows, int inner_width, uint8_t attr) {
  int bottom = top + inner_rows + 1;
  int right = left + inner_width + 1;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      if (r < 0 || r >= kVideoRows || c < 0 || c >= kVideoCols) continue;
      uint8_t ch = ' ';
      bool edge_row = r == top || r == bottom;
      bool edge_col = c == left || c == right;
      if (edge_row && edge_col) {
        ch = r == top ? (c == left ? 0xDA : 0xBF) : (c == left ? 0xC0 : 0xD9);
      } else if (edge_row) {
        ch = 0xC4;
      } else if (edge_col) {
        ch = 0xB3;
      }
      g_video[r][c] = VideoCell{ch, attr};
    }
}

// n must not be negative, as the cast would turn it into a huge length.
void blank_cells(int row, int col, int n, uint8_t attr) {
  put_text(row, col, attr, std::string(static_cast<std::size_t>(n), ' '));
}

void blank_to_row_end(int row, int col) { blank_cells(row, col, kVideoCols - col, attr_normal()); }

std::string trim_trailing_blanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  // Text made only of blanks gives an empty string. Only spaces are removed; tabs stay.
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string trim_blanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return trim_trailing_blanks(text.substr(start));
}

void clear_screen(uint8_t attr) { bios_scroll_up(0, 0, kVideoRows - 1, kVideoCols - 1, 0, attr); }

void park_cursor() { video_set_cursor(30, 0); }

int g_beeps = 0;

void beep() {
  // Counted whether or not the bell can be written.
  ++g_beeps;
  static const char bel = 7;
  // The bell goes to standard error, apart from standard output, which a report may have taken
  // over.
  if (write(STDERR_FILENO, &bel, 1) < 0) {
    // Nothing to do: a bell that cannot sound is no error.
  }
}

void bios_set_cursor(int row, int col) { video_set_cursor(row, col); }
void bios_read_cursor(int* row, int* col) { video_get_cursor(row, col); }

void bios_scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (bottom >= kVideoRows) bottom = kVideoRows - 1;
  if (right >= kVideoCols) right = kVideoCols - 1;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // Zero lines, or more than the window holds, clears the whole window, and clear_screen depends
  // on this.
  if (lines <= 0 || lines > height) lines = height;
  // Going from the top down, each row is copied from one not yet overwritten. Scrolling rows 5 to
  // 22 by one moves row 6 into 5 and so on, then blanks row 22.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      g_video[r][c] = r + lines <= bottom ? g_video[r + lines][c] : VideoCell{' ', attr};
}

int bios_get_mode() { return video_get_mode(); }
void bios_set_mode(int mode) { video_set_mode(mode); }

}  // namespace zor
