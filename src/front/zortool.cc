// Start-up, mode choice, dispatch and exit.
#include "front/zortool.h"

#include <cstdlib>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "extdrive/td70_drive_driver.h"
#include "floppy/break_handlers.h"
#include "floppy/pc_drive.h"
#include "floppy/track_format.h"
#include "front/command_args.h"
#include "front/commands.h"
#include "front/drive_list.h"
#include "front/help_pages.h"
#include "platform/bios_disk.h"
#include "platform/video.h"
#include "volume/drive_table.h"

namespace zor {

namespace {

[[noreturn]] void end_not_available(const char* what) {
  show_line(what, LINE_MESSAGE);
  exit_program(ERR_SHOWN);
}

// For the two messages that promise help, the pages follow the message.
[[noreturn]] void end_with_usage(int n) {
  show_usage(n);
  if (n == USAGE_INCOMPLETE || n == USAGE_UNKNOWN_COMMAND) show_help_pages();
  exit_program(ERR_SHOWN);
}

// A lone "/" or "-" is not a switch word, and a word without a switch character never matches.
bool is_switch_word(std::string_view arg, std::string_view word, std::size_t match) {
  return arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') &&
         keyword_matches(arg.substr(1), word, match);
}

[[noreturn]] void run_menu(Args args, MenuEntry menu) {
  g_run.command = CMD_MENU;
  g_run.command_line = 0;
  if (args.size() >= 2) {
    // args[0] is the word that chose the menu, so the options start after it.
    parse_options(args.subspan(1), CMD_MENU);
    // The menu's option table has no WSTN, so parse_options ignores it there; it counts only as
    // the first argument after the menu word, and only with its switch character.
    if (is_switch_word(args[1], "WSTN", 0)) g_run.wstn = 1;
  }
  set_pc_drive_options({.toshiba = g_run.toshiba != 0});
  install_critical_handler();
  install_break_handlers();
  exit_program(menu() == 0 ? 0 : ERR_SHOWN);
}

// The order is fixed: the check fills g_run, the drive options need its toshiba flag, and the lock
// needs its drive. Only then may the command touch the disk.
[[noreturn]] void run_command(const Command& word, Args args) {
  CheckResult checked = check_arguments(word.command, args);
  if (checked.usage != USAGE_NONE) end_with_usage(checked.usage);
  // `stop` ends the program even with code 0, which is a normal end without running the command.
  if (checked.stop || checked.code != 0) exit_program(checked.code);
  set_pc_drive_options({.toshiba = g_run.toshiba != 0});
  if (lock_command_drive(g_run.drive, word.reads_only) != 0) exit_program(ERR_SHOWN);
  if (word.own_command_line) {
    // Every nonzero result ends with 255, ZORINIT's Esc at the start key (-41) included.
    exit_program(word.own_command_line(args.subspan(1)));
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
  // args[0] exists, because is_menu_start answers true for an empty list and the menu is then run
  // instead.
  const Command* word = find_command(args[0]);
  if (!word) end_with_usage(USAGE_UNKNOWN_COMMAND);
  switch (word->action) {
    case CommandAction::kHelp:
      show_help_pages();
      exit_program(0);
    case CommandAction::kScanDisks:
      // Must come before list_drives, whose scan opens the drives.
      disk_service_set_lock_mode(false);  // every drive it opens, it only reads
      exit_program(list_drives());
    case CommandAction::kHandler:
      // Neither run_command nor exit_program returns, so no case falls into the next.
      run_command(*word, args.subspan(1));
    case CommandAction::kGnuHelp:
    case CommandAction::kVersion:
      break;  // answered before the drives start
  }
  exit_program(ERR_UNKNOWN);
}

}  // namespace

void exit_program(int code) { std::exit(end_run(code)); }

// Called twice by zortool_main, before and after the drives start; setting toshiba again changes
// nothing.
bool is_menu_start(Args args) {
  if (args.empty() || is_switch_word(args[0], "MENU", 0)) return true;
  // A TOS switch starts the menu only when it stands alone; with more arguments the line is
  // treated as a command.
  if (args.size() == 1 && is_switch_word(args[0], "TOS", 3)) {
    g_run.toshiba = 1;
    return true;
  }
  return false;
}

void zortool_main(Args args, MenuEntry menu) {
  // --help and --version answer on standard output and need no drive.
  if (const Command* word = args.empty() ? nullptr : find_command(args[0])) {
    if (word->action == CommandAction::kVersion || word->action == CommandAction::kGnuHelp) {
      bool written = show_line(kIdentification, LINE_RESULT);
      if (word->action == CommandAction::kGnuHelp)
        written = show_line("", LINE_RESULT) && print_help_pages() && written;
      // Leaves directly, before break checking is saved or a drive is started.
      std::exit(written ? 0 : 255);
    }
  }
  save_break_checking();
  // Has to precede is_menu_start, which may store the toshiba flag in g_run.
  reset_run_options();
  // The menu needs a real terminal of 80 x 25; say so before any drive is touched.
  if (is_menu_start(args)) {
    std::string refusal = menu_terminal_refusal();
    if (!refusal.empty()) end_not_available(refusal.c_str());
  }
  if (start_pc_drives() != 0) std::exit(255);
  install_td70_driver();
  format_dpt_save();
  // Both branches end the program, so this function does not return to its caller.
  if (is_menu_start(args)) run_menu(args, menu);
  run_command_line(args);
}

}  // namespace zor
