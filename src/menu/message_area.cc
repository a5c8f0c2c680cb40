// The menu's message area (rows 5 to 22): show_line's menu side and reset_messages.
#include <string>

#include "core/messages.h"
#include "core/run_options.h"
#include "menu/screen.h"

namespace zor {

namespace {

// Places command messages one below the other, scrolling the area when it is full; g_message_row
// is the next free row, and reset_messages returns it to the top.
int g_message_row = kMessageTop;

}  // namespace

bool menu_show_line(std::string_view text, int kind) {
  if (kind == LINE_RESULT && g_run.report_to_device) {
    std::string line(text);
    line.push_back('\n');
    return console_write(1, line);
  }
  if (g_message_row > 21) {
    // A one-row text on row 21 leaves 22 and scrolls one line; a two-row text leaves 23 and
    // scrolls two, freeing row 21 again.
    int lines = g_message_row > 22 ? 2 : 1;
    bios_scroll_up(kMessageTop, 0, kMessageBottom, kVideoCols - 1, lines, attr_normal());
    g_message_row = 21;
  }
  bios_scroll_up(g_message_row, 0, g_message_row, kVideoCols - 1, 0, attr_normal());
  uint8_t attr = kind == LINE_MESSAGE ? ATTR_ERROR : attr_normal();
  g_message_row += put_text(g_message_row, 0, attr, text, 0, kVideoCols);
  return true;
}

void reset_messages() {
  if (g_run.command_line == 0) bios_scroll_up(kMessageTop, 0, 8, kVideoCols - 1, 0, attr_normal());
  g_message_row = kMessageTop;
}

int message_row() { return g_message_row; }

}  // namespace zor
