// Video memory shown through curses (see terminal_curses.h).
#include "platform/terminal_curses.h"

#include <curses.h>
#include <locale.h>

#include <array>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/video.h"

namespace zor {

// From console.h, which cannot be included beside curses.h.
bool console_shows_utf8();

namespace {

SCREEN* g_screen = nullptr;
CursesInfo g_info;
std::string g_saved_ctype;
// Colour pairs are handed out as the screen first uses each foreground and background; pair 0
// stays the terminal's own colours.
std::array<short, 16 * 8> g_pairs{};
short g_next_pair = 1;

short pair_for(int fg, int bg) {
  std::size_t key = static_cast<std::size_t>(fg * 8 + bg);
  if (g_pairs[key] != 0) return g_pairs[key];
  if (g_next_pair >= COLOR_PAIRS) return 0;
  short pair = g_next_pair++;
  init_pair(pair, static_cast<short>(cga_to_curses_colour(fg) % COLORS),
            static_cast<short>(cga_to_curses_colour(bg)));
  g_pairs[key] = pair;
  return pair;
}

attr_t style_attributes(const CellStyle& s) {
  attr_t a = A_NORMAL;
  if (s.bold) a |= A_BOLD;
  if (s.blink) a |= A_BLINK;
  if (s.reverse) a |= A_REVERSE;
  return a;
}

}  // namespace

bool curses_start(bool want_colour, bool want_mouse, CursesInfo* info) {
  // Wide characters need the environment's locale while curses runs.
  const char* current = setlocale(LC_CTYPE, nullptr);
  g_saved_ctype = current ? current : "C";
  setlocale(LC_CTYPE, "");
  const char* term = std::getenv("TERM");
  g_screen = newterm(term && *term ? term : nullptr, stdout, stdin);
  if (!g_screen) {
    setlocale(LC_CTYPE, g_saved_ctype.c_str());
    return false;
  }
  set_term(g_screen);
  // cbreak, not raw: Ctrl-C and Ctrl-\ stay signals, which the console turns into Esc.
  cbreak();
  noecho();
  nonl();
  // Input is read by the console, never by curses; an update never waits for typed-ahead keys.
  typeahead(-1);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  g_info = CursesInfo{};
  g_info.utf8 = console_shows_utf8();
  if (want_colour && has_colors() && start_color() == OK) g_info.colours = COLORS >= 16 ? 16 : 8;
  if (want_mouse) {
    mousemask(BUTTON1_PRESSED | BUTTON3_PRESSED, nullptr);
    g_info.mouse = has_mouse();
    if (!g_info.mouse) mousemask(0, nullptr);
  }
  g_pairs.fill(0);
  g_next_pair = 1;
  curs_set(0);
  *info = g_info;
  return true;
}

void curses_stop() {
  if (!g_screen) return;
  if (g_info.mouse) mousemask(0, nullptr);
  curs_set(1);
  endwin();
  delscreen(g_screen);
  g_screen = nullptr;
  setlocale(LC_CTYPE, g_saved_ctype.c_str());
}

void curses_suspend() {
  if (!g_screen) return;
  if (g_info.mouse) mousemask(0, nullptr);
  curs_set(1);
  endwin();
}

void curses_resume() {
  if (!g_screen) return;
  reset_prog_mode();
  if (g_info.mouse) mousemask(BUTTON1_PRESSED | BUTTON3_PRESSED, nullptr);
  clearok(curscr, TRUE);
  refresh();
}

void curses_resize(int rows, int cols) {
  if (!g_screen) return;
  resizeterm(rows, cols);
  clearok(curscr, TRUE);
}

void curses_clear_all() {
  if (g_screen) clearok(curscr, TRUE);
}

void curses_cell(int row, int col, uint8_t ch, uint8_t attr) {
  if (!g_screen || row >= LINES || col >= COLS) return;
  CellStyle s = cell_style(attr, g_info.colours);
  attr_t a = style_attributes(s);
  short pair = g_info.colours ? pair_for(s.fg, s.bg) : 0;
  if (g_info.utf8) {
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), 0};
    cchar_t cell;
    setcchar(&cell, text, a, pair, nullptr);
    mvadd_wch(row, col, &cell);
    return;
  }
  char acs = cp437_to_acs(ch);
  chtype c =
      acs ? NCURSES_ACS(acs) : static_cast<chtype>(static_cast<unsigned char>(cp437_to_ascii(ch)));
  mvaddch(row, col, c | a | static_cast<chtype>(COLOR_PAIR(pair)));
}

void curses_show(int row, int col) {
  if (!g_screen) return;
  if (row >= 0 && row < kVideoRows && row < LINES && col >= 0 && col < COLS) {
    curs_set(1);
    move(row, col);
  } else {
    curs_set(0);
  }
  refresh();
}

}  // namespace zor
