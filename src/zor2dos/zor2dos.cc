// zor2dos: one command line, "source-drive:[file name] [target] [options]", and the ZOR-to-DOS
// copy with its own rules for which files are copied and which get a DFS header.
//
// Everything goes to standard output. Usage errors end the program before the Esc line; option
// and copy errors after it, through the message table with zor2dos's own three texts.
#include "zor2dos/zor2dos.h"

#include <cstdlib>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/program_profile.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "core/upper_case.h"
#include "floppy/break_handlers.h"
#include "floppy/pc_drive.h"
#include "front/command_args.h"
#include "platform/bios_disk.h"
#include "transfer/zor_to_dos.h"
#include "volume/block_device.h"
#include "volume/drive_table.h"
#include "zor2dos/zor2dos_help.h"

namespace zor {

namespace {

constexpr const char* kBanner = "Quorvane ZOR to DOS Copy Utility Version A.00.00";
// Where the fuller utility is to be had.
constexpr const char* kFullerUtility[] = {
    "This program only copies files from ZOR disks in the PC's own drives to DOS.",
    "The full ZOR utility of this kit, zortool, also copies DOS files to ZOR disks,",
    "catalogs, purges, zeroes, dumps and edits, reports on and initialises ZOR disks,",
    "and reaches external TD70/TS70 drives, from the command line or a full-screen menu.",
    "It comes with this program: run \"zortool /H\", or read its manual page.",
};
constexpr const char* kEscNotice =
    "You can terminate this program by pressing the [Esc] key during execution.";

constexpr MessageText kOwnTexts[] = {
    {0, "Program completed successfully."},
    {ERR_HFS, "This program can't run on HFS-formatted disk."},
    {ERR_ABORTED, "Program terminated by user."},
};

constexpr ProgramProfile kZor2dosProfile{ProgramId::kZor2dos, true, kOwnTexts, true};

constexpr Zor2dosArgumentRules kArgumentRules{
    .pc_drives_only = true, .toshiba_continues = true, .check_default_target = false};

[[noreturn]] void end_program(int code) { std::exit(end_run(code)); }

// No argument, a first argument beginning with /H or -H (any case), or exactly "?".
bool is_help_request(std::span<const std::string_view> args) {
  if (args.empty()) return true;
  std::string first = upper_case(args[0]);
  return first == "?" || first.starts_with("/H") || first.starts_with("-H");
}

void show_banner() {
  show_line(kBanner, LINE_RESULT);
  show_line(kMakersNotice, LINE_RESULT);
  for (const char* line : kFullerUtility) show_line(line, LINE_RESULT);
  show_line("", LINE_RESULT);
}

}  // namespace

void zor2dos_main(std::span<const std::string_view> args) {
  // --version answers with the identification line alone and needs no drive.
  if (!args.empty() && upper_case(args[0]) == "--VERSION")
    std::exit(show_line(kBanner, LINE_RESULT) ? 0 : 255);
  save_break_checking();
  reset_run_options();
  g_run.command = CMD_ZOR2DOS;
  set_program_profile(kZor2dosProfile);
  if (start_pc_drives() != 0) std::exit(255);
  show_banner();
  install_critical_handler();
  install_break_handlers();

  if (!args.empty() && upper_case(args[0]) == "--HELP")
    end_program(show_zor2dos_help(false) ? 0 : ERR_SHOWN);
  if (is_help_request(args)) {
    show_zor2dos_help(true);
    end_program(0);
  }
  CheckResult checked = check_zor2dos_arguments(args, kArgumentRules);
  if (checked.usage != USAGE_NONE) {
    show_usage(checked.usage);
    end_program(ERR_SHOWN);
  }
  show_line(kEscNotice, LINE_RESULT);
  if (checked.stop || checked.code != 0) end_program(checked.code);
  set_pc_drive_options({.toshiba = g_run.toshiba != 0});
  if (lock_command_drive(g_run.drive, true) != 0) end_program(ERR_SHOWN);
  end_program(zor2dos_command());
}

}  // namespace zor
