// A menu screen for the terminal tests: a frame, a few items and the soft keys drawn with the
// menu's primitives; Alt-D opens the DOS command prompt; each key read is shown on row 12; F6
// opens the list picker over the current directory and shows the pick; Esc ends.
#include <cstdio>
#include <string>

#include "core/run_options.h"
#include "menu/dos_prompt.h"
#include "menu/list_picker.h"
#include "menu/screen.h"
#include "support/terminal_probe.h"

namespace zor {

namespace {

void draw() {
  clear_screen(attr_normal());
  put_chars(0, 0, "Quorvane ZOR Utilities for the PC  Version A.00.03");
  put_chars(3, 35, "MAIN MENU");
  put_text(4, 0, attr_normal(), std::string(80, '\xCD'));
  put_text(5, 2, attr_highlight(), " ZOR to DOS Copy ");
  put_text(7, 2, ATTR_MENU_ITEM, " DOS to ZOR Copy ");
  show_soft_keys(15);
}

}  // namespace

}  // namespace zor

int main() {
  using namespace zor;
  if (!probe_terminal_accepted()) return 255;
  g_run.command_line = 0;
  if (!reserve_spare_memory()) return 1;
  if (video_open() != 0) return 1;
  screen_start();
  g_dos_prompt = dos_command_prompt;
  draw();
  for (;;) {
    int key = read_key();
    if (key == KEY_ESC) break;
    char line[40];
    std::snprintf(line, sizeof line, "key %04X ", key & 0xFFFF);
    put_text(12, 0, attr_normal(), line);
    if (key == KEY_F6) {
      save_rect(7, 0, 18, 80, g_popup_cells);
      int picked = list_picker(ListRequest{true, 0, "."});
      restore_rect(7, 0, 18, 80, g_popup_cells);
      std::string text = picked < 0 ? "picked nothing" : "picked " + list_entry_name(picked);
      put_text(13, 0, attr_normal(), text + "      ");
    }
  }
  screen_end();
  video_close();
  std::printf("menu probe ended\n");
  return 0;
}
