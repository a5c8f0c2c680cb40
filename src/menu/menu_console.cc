// The menu's console: messages, questions, catalog pages and report output.
#include "menu/menu_console.h"

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "maint/catalog.h"
#include "menu/menu.h"
#include "menu/screen.h"
#include "platform/console.h"
#include "platform/drive_mapping.h"
#include "platform/output_devices.h"

namespace zor {

namespace {

// Connects running commands to the menu screen by filling a table of callbacks, g_ui, and handing
// it to the core. Lines and prompts go to the message area, yes/no questions to row 22 and catalog
// pages to the rows from 9 down. open_report_output and close_report_output bracket a command
// whose results go to a device or file; in between, g_run.report_to_device steers result lines
// away from the screen.
constexpr int kQuestionRow = 22;
constexpr int kCatalogTop = 9;

// A negative fd means that no report is open; close_report_output relies on this.
ReportSink g_report;
int g_progress_row = kMessageTop;

bool ui_show_line(void*, std::string_view text, int kind) { return menu_show_line(text, kind); }

// A prompt is a line in the message area; the key that answers it ends it.
int ui_prompt(void*, std::string_view text, std::string_view) {
  menu_show_line(text, LINE_PROMPT);
  return menu_wait_key();
}

int ui_wait_key(void*) { return menu_wait_key(); }
void ui_poll_keys(void*) { menu_poll_keys(); }

int ui_ask(void*, QuestionKind kind, std::string_view subject) {
  std::string question = question_text(kind, subject, true);
  if (question.empty()) return 0;
  int answer = ask_yes_no(question);
  // ask_yes_no answers 0 for both NO and Esc, so the abort state is what tells a refusal from a
  // cancelled command.
  return g_abort == ABORT_USER ? ERR_ABORTED : answer;
}

void ui_bell(void*) {}  // the menu has no bell of its own

void ui_start_progress(void*, std::string_view row) {
  g_progress_row = message_row();
  menu_show_line(row, LINE_RESULT);
}

// Writes over cells of the progress row directly, so updates use up no new message rows.
void ui_show_progress(void*, std::size_t column, std::string_view text) {
  put_text(g_progress_row, static_cast<int>(column), attr_normal(), text);
}

bool ui_dump_heading(void* self, const std::string& text) {
  return g_menu_screens.dump_heading(self, text);
}
int ui_dump_block(void* self, DumpBlock& block) { return g_menu_screens.dump_block(self, block); }

// The dump callbacks start out null and are filled in by use_screen_dump_view.
Ui g_ui{nullptr, ui_show_line,      ui_prompt,        ui_wait_key, ui_poll_keys, ui_ask,
        ui_bell, ui_start_progress, ui_show_progress, nullptr,     nullptr};

constexpr CatalogScreen kCatalogScreen{catalog_screen_line, catalog_screen_clear,
                                       catalog_screen_more};

}  // namespace

void install_menu_console() {
  install_ui(&g_ui);
  set_catalog_screen(&kCatalogScreen);
}

void remove_menu_console() {
  set_catalog_screen(nullptr);
  install_ui(nullptr);
}

void use_screen_dump_view(bool on) {
  // The wrapper looks up g_menu_screens at each call, so a hook replaced later still takes effect.
  g_ui.dump_heading = on ? ui_dump_heading : nullptr;
  g_ui.dump_block = on ? ui_dump_block : nullptr;
}

int ask_yes_no(std::string_view question) {
  show_soft_keys(16);
  blank_to_row_end(kQuestionRow, 0);
  put_text(kQuestionRow, 0, attr_normal(), question);
  place_pointer(kPointerF5[0], kPointerF5[1]);
  int answer = 0;
  for (;;) {
    int key = read_key();
    if (key == KEY_F4 || key == KEY_F5) {
      answer = key == KEY_F4;
      break;
    }
    if (key == KEY_ESC) {
      // An abort state that is already set is kept, not overwritten by this Esc.
      if (g_abort == ABORT_NONE) g_abort = ABORT_USER;
      break;
    }
  }
  blank_to_row_end(kQuestionRow, 0);
  show_soft_keys(17);
  return answer;
}

int open_report_output(const MenuSession& s, int device) {
  // The screen needs no redirection, and report_to_device is left alone.
  if (device == DEVICE_CRT) return 0;
  int r = 0;
  if (device == DEVICE_FILE) {
    r = open_report_file(without_blanks(s.output_file), &g_report);
  } else {
    DriveMap map;
    std::string ignored;
    load_drive_map(&map, &ignored);
    r = open_report_device(device - DEVICE_PRN, map, &g_report);
  }
  if (r != 0) return ERR_OUTPUT_ACCESS;
  console_redirect_output(g_report.fd);
  // Set only after the output is open and redirected, since menu_show_line then writes result
  // lines to descriptor 1.
  g_run.report_to_device = 1;
  return 0;
}

void close_report_output() {
  if (g_report.fd < 0) return;
  // Output is put back before the report is closed, so nothing is written to a closed descriptor.
  console_redirect_output(-1);
  close_report(&g_report);
  g_run.report_to_device = 0;
}

void wait_continue() {
  for (;;) {
    int key = read_key();
    if (key == KEY_F8 || terminal_gone(key)) return;
  }
}

void catalog_screen_line(const std::string& text, int index) {
  // The limit of 79 characters leaves the last screen column free.
  put_chars(kCatalogTop + index, 0, text, 79);
  bios_set_cursor(kCatalogTop + index + 1, 0);
}

void catalog_screen_clear() {
  bios_scroll_up(kCatalogTop, 0, 21, 79, kCatalogScreenLines, attr_normal());
}

void catalog_screen_more() {
  // With an abort pending there is no wait for a key, so the command can stop at once.
  if (poll_abort()) return;
  show_soft_keys(14);
  for (;;) {
    int key = read_key();
    if (key == KEY_F5) break;
    if (key == KEY_ESC || key == KEY_F8) {
      // F5 leaves g_abort untouched, and the catalog goes on with the next page.
      g_abort = key == KEY_F8 ? ABORT_QUIET : ABORT_USER;
      break;
    }
  }
  clear_soft_keys(attr_normal());
}

}  // namespace zor
