// The main menu: the frame every screen shares, the eight functions and their loop.
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/messages.h"
#include "front/zortool.h"
#include "menu/dos_prompt.h"
#include "menu/hex_screen.h"
#include "menu/list_picker.h"
#include "menu/menu.h"
#include "menu/menu_console.h"
#include "menu/screen.h"
#include "menu/zorinit_screen.h"
#include "platform/drive_mapping.h"
#include "platform/output_devices.h"
#include "platform/video.h"
#include "volume/drive_driver.h"

namespace zor {

// Runs the top level of the menu: it sets up the session and screen, lets the user move a
// highlight over eight items, and opens the chosen one. menu_main does the setup and teardown
// around run_main_menu, whose loop turns keys and clicks into a new highlight or a call to
// open_item. An item's index is at once its place in this table, its form number and, through
// draw_frame, the source of its screen title. The names are padded to equal length so that the
// highlight bar keeps its width.
const MenuItem kMenuItemTexts[kMenuItems] = {
    {" ZOR to DOS Copy ", " Copy ZOR file(s) or an entire ZOR disk to a DOS disk/directory."},
    {" DOS to ZOR Copy ", " Copy DOS file(s) or an entire DOS directory to a ZOR disk."},
    {" ZOR Catalog     ", " Catalog a ZOR disk or selected files in KX BASIC format."},
    {" ZOR Purge File  ", " Purge ZOR file(s) from a ZOR disk."},
    {" Zero ZOR Disk   ", " Reinitialize a ZOR directory without reformatting the disk."},
    {" ZOR Disk Status ", " Display ZOR disk type/characteristics and disk usage statistics."},
    {" ZOR Hex Dump    ", " Perform hexadecimal dump/edit of a ZOR disk or file."},
    {" ZOR Initialize  ", " Initialize disk in QV ZOR format."},
};

// The initialisers are positional and must follow the member order of MenuScreens.
MenuScreens g_menu_screens{menu_list_picker, menu_dump_heading, menu_dump_block, zorinit_screen};

namespace {

constexpr char kDoubleLine = '\xCD';
constexpr const char* kMainTitle = "MAIN MENU";
constexpr const char* kMainHelp[3] = {
    "Move the highlight to the desired function using the cursor keys or a mouse.",
    "Press [Enter] to select the function or press [Esc] to exit this program. ",
    "Press [Alt]-[D] to execute a DOS command within this program.",
};
constexpr int kItemColumn = 2;
constexpr int kDescriptionColumn = 10;

// Items take rows 5, 7 and so on to 19, each with its description on the row below, so the last
// one ends at row 20, just above the double line.
int item_row(int i) { return 5 + 2 * i; }

void draw_item(int i, bool highlighted) {
  put_text(item_row(i), kItemColumn, highlighted ? attr_highlight() : ATTR_MENU_ITEM,
           kMenuItemTexts[i].name);
}

// Enter on an item: its form or screen, then the main menu again.
void open_item(MenuSession& s, int item) {
  mouse_reset();
  // The pointer is moved off the menu item before the next screen appears.
  place_pointer(kPointerF5[0], kPointerF5[1]);
  if (item == kZorinitItem) {
    clear_screen(start_attribute());
    g_menu_screens.zorinit_screen(s);
  } else {
    s.list_pick = 0;
    run_form(s, item);
  }
  // The opened screen may have changed the mouse state, so it is built afresh before clicks are
  // read as menu items again.
  g_mouse_screen = MouseScreen{};
  g_mouse_screen.kind = MOUSE_MAIN_MENU;
  draw_main_menu(item);
  mouse_show();
  pointer_on_item(item);
}

}  // namespace

void run_main_menu(MenuSession& s) {
  int highlight = 0;
  g_mouse_screen = MouseScreen{};
  g_mouse_screen.kind = MOUSE_MAIN_MENU;
  draw_main_menu(highlight);
  mouse_show();
  for (;;) {
    int key = read_key();
    int next = highlight;
    // A click arrives as the negated item index, so 0 is the first item. Clicking the highlighted
    // item acts as Enter, while clicking another one only moves the highlight there.
    if (key <= 0 && -key < kMenuItems) {
      if (-key == highlight)
        key = KEY_ENTER;
      else
        next = -key;
    } else if (key == KEY_UP || key == KEY_LEFT) {
      // Adding kMenuItems - 1 instead of subtracting 1 keeps the value from going negative: from
      // item 0 it gives 7 % 8 = 7.
      next = (highlight + kMenuItems - 1) % kMenuItems;
    } else if (key == KEY_DOWN || key == KEY_RIGHT) {
      next = (highlight + 1) % kMenuItems;
    } else if (key == KEY_ESC) {
      clear_screen(start_attribute());
      return;
    } else if (key != KEY_ENTER) {
      beep();
      continue;
    }
    if (key == KEY_ENTER) {
      open_item(s, highlight);
      continue;
    }
    draw_item(highlight, false);
    draw_item(next, true);
    highlight = next;
  }
}

namespace {

// Which devices can take a report now: the screen and "File" always can.
void probe_devices(MenuSession& s) {
  DriveMap map;
  std::string ignored;
  load_drive_map(&map, &ignored);
  bool available[kReportDevices] = {};
  probe_report_devices(map, available);
  // The probe counts its devices from 0, while the session's flags are indexed by device number,
  // hence the DEVICE_PRN offset.
  for (int d = 0; d < kReportDevices; ++d) s.device_available[DEVICE_PRN + d] = available[d];
}

}  // namespace

void draw_frame(int title) {
  // Must come first: put_chars writes characters only, so the texts below take their colours from
  // this fill.
  clear_screen(attr_normal());
  put_chars(0, 0, kIdentification);
  put_chars(1, 0, kMakersNotice);
  std::string text = title < 0 ? kMainTitle : kMenuItemTexts[title].name;
  // A 17-character name starts at column (80 - 17) / 2 = 31.
  put_chars(3, static_cast<int>(80 - text.size()) / 2, text);
  put_chars(4, 0, std::string(80, kDoubleLine));
}

void draw_main_menu(int highlight) {
  draw_frame(-1);
  for (int i = 0; i < kMenuItems; ++i) {
    draw_item(i, i == highlight);
    put_chars(item_row(i) + 1, kDescriptionColumn, kMenuItemTexts[i].description);
  }
  put_chars(21, 0, std::string(80, kDoubleLine));
  for (int i = 0; i < 3; ++i) put_chars(22 + i, 0, kMainHelp[i]);
  park_cursor();
}

int menu_main() {
  // The folder the menu started in, the spare block (the DOS command prompt and the picker's
  // list need it) and an empty DOS command line.
  char cwd[4096];
  g_menu_directory = getcwd(cwd, sizeof cwd) ? cwd : ".";
  // Without the spare block the hook stays null and there is no DOS prompt, but the menu still
  // starts.
  g_dos_prompt = reserve_spare_memory() ? dos_command_prompt : nullptr;
  std::memset(g_dos_command, ' ', sizeof g_dos_command - 1);
  g_dos_command[sizeof g_dos_command - 1] = '\0';
  mark_list_stale();
  // Opened before the console is installed, so the failure return has nothing to take down.
  if (video_open() != 0) {
    show_line("The menu cannot use this terminal.", LINE_MESSAGE);
    return -1;
  }
  static MenuSession session;
  start_session(session);
  // The count is held at 1 or more even when no drive is reported.
  session.drive_count = pc_drive_count() > 0 ? pc_drive_count() : 1;
  probe_devices(session);
  screen_start();
  install_menu_console();
  run_main_menu(session);
  // The teardown runs in the reverse order of the setup: console, screen, then video.
  remove_menu_console();
  screen_end();
  video_close();
  return 0;
}

}  // namespace zor
