// Start-up, mode choice, dispatch and exit.
#include "front/zortool.h"

#include <cstdlib>
#include <string>

#include "floppy/break_handlers.h"
#include "floppy/pc_drive.h"
#include "floppy/track_format.h"
#include "front/command_args.h"
#include "core/error_codes.h"
#include "front/commands.h"
#include "front/drive_list.h"
#include "front/help_pages.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "extdrive/td70_drive_driver.h"
#include "platform/bios_disk.h"
#include "platform/video.h"
#include "volume/drive_table.h"

namespace {

// Ends with status 255 after a line the program has written itself (no code message).
constexpr int kAlreadyShown = 1;

[[noreturn]] void end_not_available(const char* what) {
  show_line(what, LINE_MESSAGE);
  exit_program(kAlreadyShown);
}

[[noreturn]] void end_with_usage(int n) {
  show_usage(n);
  if (n == USAGE_INCOMPLETE || n == USAGE_UNKNOWN_COMMAND) show_help_pages();
  exit_program(kAlreadyShown);
}

bool is_switch_word(std::string_view arg, std::string_view word, std::size_t match) {
  return arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') &&
         keyword_matches(arg.substr(1), word, match);
}

[[noreturn]] void run_menu(Args args, MenuEntry menu) {
  g_run.command = CMD_MENU;
  g_run.command_line = 0;
  if (args.size() >= 2) {
    parse_options(args.subspan(1), CMD_MENU);
    if (is_switch_word(args[1], "WSTN", 0)) g_run.wstn = 1;
  }
  install_critical_handler();
  install_break_handlers();
  if (!menu) end_not_available("The menu interface is not available yet.");
  exit_program(menu() == 0 ? 0 : kAlreadyShown);
}

// Commands that read their disk and never write it share it with other readers.
constexpr int kReadingCommands[] = {CMD_ZOR2DOS, CMD_ZORCAT, CMD_ZORSTATUS, CMD_HEXDUMP};

bool only_reads(int command) {
  for (int c : kReadingCommands)
    if (c == command) return true;
  return false;
}

[[noreturn]] void run_command(const CommandWord& word, Args args) {
  CheckResult checked = check_arguments(word.command, args);
  if (checked.usage != USAGE_NONE) end_with_usage(checked.usage);
  if (checked.stop || checked.code != 0) exit_program(checked.code);
  if (lock_command_drive(only_reads(word.command)) != 0) exit_program(kAlreadyShown);
  if (word.command == CMD_ZORINIT) {
    // Every nonzero result ends with 255, Esc at the start key (-41) included.
    int status = g_zorinit_command_line(args.subspan(1));
    exit_program(status == -1 ? kAlreadyShown : status);
  }
  show_line(kEscNotice, LINE_MESSAGE);
  exit_program(run_handler(word.command));
}

[[noreturn]] void run_command_line(Args args) {
  show_line(kIdentification, LINE_RESULT);
  show_line(kMakersNotice, LINE_RESULT);
  show_line("", LINE_RESULT);
  install_critical_handler();
  install_break_handlers();
  const CommandWord* word = find_command(args[0]);
  if (!word) end_with_usage(USAGE_UNKNOWN_COMMAND);
  switch (word->action) {
    case CommandAction::kHelp:
      show_help_pages();
      exit_program(0);
    case CommandAction::kScanDisks:
      disk_service_set_lock_mode(false);  // every drive it opens, it only reads
      exit_program(list_drives());
    case CommandAction::kHandler:
      run_command(*word, args.subspan(1));
    case CommandAction::kGnuHelp:
    case CommandAction::kVersion:
      break;  // answered before the drives start
  }
  exit_program(ERR_UNKNOWN);
}

}  // namespace

void exit_program(int code) {
  int status = code == 0 ? 0 : 255;
  if (code < 0) show_message(code);
  restore_drive_types();
  restore_break_handlers();
  restore_break_checking();
  disk_service_shutdown();
  // Disk images take their changes here: a run that found nothing wrong has still failed when an
  // image could not keep what it wrote.
  if (status == 0 && disk_service_save_failed()) {
    show_message(ERR_WRITE);
    status = 255;
  }
  std::exit(status);
}

bool is_menu_start(Args args) {
  if (args.empty() || is_switch_word(args[0], "MENU", 0)) return true;
  if (args.size() == 1 && is_switch_word(args[0], "TOS", 3)) {
    g_run.toshiba = 1;
    return true;
  }
  return false;
}

void zortool_main(Args args, MenuEntry menu) {
  // --help and --version answer on standard output and need no drive.
  if (const CommandWord* word = args.empty() ? nullptr : find_command(args[0])) {
    if (word->action == CommandAction::kVersion || word->action == CommandAction::kGnuHelp) {
      bool written = show_line(kIdentification, LINE_RESULT);
      if (word->action == CommandAction::kGnuHelp)
        written = show_line("", LINE_RESULT) && print_help_pages() && written;
      std::exit(written ? 0 : 255);
    }
  }
  save_break_checking();
  reset_run_options();
  // The menu needs a real terminal of 80 x 25; say so before any drive is touched.
  if (is_menu_start(args)) {
    std::string refusal = menu_terminal_refusal();
    if (!refusal.empty()) end_not_available(refusal.c_str());
  }
  start_pc_drives_or_end();
  install_td70_driver();
  format_dpt_save();
  fill_handler_table();
  if (is_menu_start(args)) run_menu(args, menu);
  run_command_line(args);
}
