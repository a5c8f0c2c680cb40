// START: a form's values into RunOptions, the command handler, the result line and CONTINUE.
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "core/upper_case.h"
#include "front/command_args.h"
#include "front/commands.h"
#include "front/zortool.h"
#include "menu/form_options.h"
#include "menu/menu.h"
#include "menu/menu_console.h"
#include "menu/screen.h"
#include "transfer/dos_paths.h"
#include "volume/drive_table.h"

namespace zor {

namespace {

constexpr int kResultRow = 22;
constexpr uint8_t kNoticeAttribute = 0x17;

// The ZOR argument parser's refusals as the menu shows them.
int usage_status(int usage) {
  if (usage == USAGE_NONE) return 0;
  return usage == USAGE_NO_DRIVE ? ERR_NOT_PRESENT : ERR_INVALID_PARAM;
}

// "X:" at the start of a DOS path names the same drive as the ZOR drive's text.
bool same_drive(const std::string& dos_path) {
  std::size_t colon = dos_path.find(':');
  if (colon == std::string::npos) return false;
  std::string prefix = upper_case(std::string_view(dos_path).substr(0, colon + 1));
  return g_run.drive_text.compare(0, prefix.size(), prefix) == 0;
}

// Resolves the DOS side of a copy form; a failure other than the ones in `final_codes` asks the
// user to check the disks and tries once more.
template <typename Resolve>
int resolve_with_retry(Resolve resolve, std::initializer_list<int> final_codes) {
  int r = resolve();
  if (r == 0) return 0;
  for (int code : final_codes)
    if (r == code) return r;
  prompt_check_disks();
  return resolve();
}

int prepare_copy(const MenuSession& s) {
  std::string path = form_dos_path(s);
  if (same_drive(path)) return ERR_SAME_DRIVE;
  if (s.form == CMD_ZOR2DOS)
    return resolve_with_retry([&] { return resolve_dos_destination(path); },
                              {ERR_ABORTED, ERR_DOS_MKDIR});
  return resolve_with_retry([&] { return resolve_dos_source(path); },
                            {ERR_ABORTED, ERR_DOS_FILE_MISSING, ERR_DOS_PATH_MISSING});
}

int device_choice(const MenuSession& s) {
  int f = form_field_index(s.form, ROLE_DEVICE);
  return f < 0 ? DEVICE_CRT : s.field[static_cast<std::size_t>(f)].choice;
}

// Steps 1 to 4 of START: the ZOR argument, the form's own options and the report output.
int prepare_command(const MenuSession& s) {
  g_abort = ABORT_NONE;
  g_run.pause = 1;
  g_run.command = static_cast<int16_t>(s.form);
  use_screen_dump_view(false);
  reset_messages();
  FormZorArgument zor = form_zor_argument(s);
  bool with_name = s.form != CMD_ZERODISK && s.form != CMD_ZORSTATUS;
  int status = usage_status(take_zor_argument(zor.text, with_name));
  draw_frame(s.form);
  put_text(5, 0, kNoticeAttribute, kEscNotice);
  if (status != 0) return status;
  if (s.form == CMD_ZOR2DOS || s.form == CMD_DOS2ZOR) {
    status = prepare_copy(s);
    if (status != 0 && s.form == CMD_DOS2ZOR) return status;
  }
  apply_form_options(s, g_run);
  g_run.purge_last_file = s.form == CMD_ZORPURGE && !zor.name_given;
  if (status == 0) status = open_report_output(s, device_choice(s));
  return status;
}

int run_prepared(MenuSession& s) {
  use_screen_dump_view(s.form == CMD_HEXDUMP && device_choice(s) == DEVICE_CRT);
  g_menu_command_running = true;
  show_soft_keys(17);
  mouse_show();
  int status = run_handler(s.form);
  g_menu_command_running = false;
  use_screen_dump_view(false);
  if (s.form == CMD_DOS2ZOR || s.form == CMD_ZORPURGE || s.form == CMD_ZERODISK ||
      s.form == CMD_HEXDUMP)
    s.list_stale = true;
  close_report_output();
  return status;
}

std::string result_text(int status) {
  if (status == 0) return format_message(0, "");
  return message_text(status);
}

// What the menu was started with survives the reset after each command.
void reset_for_next_command() {
  RunOptions kept = g_run;
  reset_run_options();
  g_run.command = CMD_MENU;
  g_run.command_line = 0;
  g_run.toshiba = kept.toshiba;
  g_run.wstn = kept.wstn;
  g_run.escape_char = kept.escape_char;
  g_run.tab_width = kept.tab_width;
}

// Steps 6 to 9 of START: the result line on row 22 (none for an empty text), the CONTINUE wait
// unless the command left at once, and RunOptions reset.
void finish_command(int status, const std::string& text) {
  if (!text.empty()) {
    blank_to_row_end(kResultRow, 0);
    put_text(kResultRow, 0, status != 0 ? ATTR_ERROR : attr_normal(), text);
  }
  if (g_abort != ABORT_QUIET) {
    int saved = g_abort;
    poll_abort();  // drops keys typed ahead
    g_abort = saved;
    show_soft_keys(15);
    wait_continue();
  }
  reset_for_next_command();
  g_abort = ABORT_NONE;
}

}  // namespace

void start_command(MenuSession& s) {
  int status = prepare_command(s);
  if (status == 0) status = run_prepared(s);
  if (status == 0 && g_abort == ABORT_USER) status = ERR_ABORTED;
  finish_command(status, result_text(status));
}

void start_screen_command(MenuSession& s, int command, int (*run)(const void*), const void* what) {
  g_abort = ABORT_NONE;
  g_run.pause = 1;
  g_run.command = static_cast<int16_t>(command);
  reset_messages();
  int status = usage_status(take_zor_argument(without_blanks(drive_display_name(s.drive)), false));
  if (status == 0) {
    g_menu_command_running = true;
    status = run(what);
    g_menu_command_running = false;
    s.list_stale = true;
  }
  if (status == 0) g_abort = ABORT_QUIET;  // the screen showed the result and was left
  std::string text;
  if (status != 0) text = message_text(status);
  finish_command(status, text);
}

}  // namespace zor
