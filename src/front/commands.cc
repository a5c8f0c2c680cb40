/*
 * Maps command words to their argument checks and handlers through one constant table. The command
 * line finds an entry by its word, while the later steps find it again by its command index.
 * check_arguments must run first, because it fills the shared g_run that run_handler's handler
 * then reads. run_handler also turns a user's abort into the result code.
 */
#include "front/commands.h"

#include <array>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "front/command_words.h"
#include "maint/catalog.h"
#include "maint/hex_dump.h"
#include "maint/purge.h"
#include "maint/status.h"
#include "maint/zero_disk.h"
#include "maint/zorinit.h"
#include "transfer/dos_to_zor.h"
#include "transfer/zor_to_dos.h"

namespace zor {

namespace {

constexpr CommandAction kRun = CommandAction::kHandler;

// Order matters: words are tried from the top, and command_entry takes the first entry of an
// index, so ZORPURGE must stay ahead of its second word ZORDELETE, which has no usage text. The
// help pages join `usage` to a string, so an entry they show needs one. Keep the array size equal
// to the number of entries: a larger size would leave entries with a null word, which the search
// cannot compare.
constexpr std::array<Command, 14> kCommands{{
    {"ZOR2DOS",
     0,
     CMD_ZOR2DOS,
     kRun,
     check_zor2dos,
     zor2dos_command,
     nullptr,
     "<ZOR drive:[file name]> [DOS pathname] [option]* ",
     true,
     {"If the source is a drive name, it copies all files to a DOS directory.",
      "If the source is a ZOR file, it copies to a DOS directory or named file.",
      "If the source file name contains wildcard characters, it copies all files",
      "that match the pattern.\n"}},
    {"DOS2ZOR",
     0,
     CMD_DOS2ZOR,
     kRun,
     check_dos2zor,
     dos2zor_command,
     nullptr,
     "<DOS dir/file name> <ZOR drive:[file name]> [option]*",
     false,
     {"If the source is a DOS directory, it copies all files to a ZOR disk.",
      "If the source is a file name, it copies a single file or if the",
      "file name contains wildcard characters, all files that match."}},
    {"ZORCAT",
     0,
     CMD_ZORCAT,
     kRun,
     check_zorcat,
     catalog_command,
     nullptr,
     "<ZOR drive:[file name]> [option]* ",
     true,
     {"KX BASIC formatted catalog of a disk or selected file names.\n"}},
    {"ZORPURGE",
     0,
     CMD_ZORPURGE,
     kRun,
     check_zorpurge,
     purge_command,
     nullptr,
     "<ZOR drive:file name> [option]* ",
     false,
     {"Purges named file(s) from a ZOR disk.\n"}},
    {"ZORDELETE", 0, CMD_ZORPURGE, kRun, check_zorpurge, purge_command, nullptr, nullptr, false},
    {"ZERODISK",
     0,
     CMD_ZERODISK,
     kRun,
     check_zerodisk,
     zero_disk_command,
     nullptr,
     "<ZOR drive:> [option]* ",
     false,
     {"Zeros out the ZOR disk to blank, all files are deleted.\n"}},
    {"ZORSTATUS",
     7,
     CMD_ZORSTATUS,
     kRun,
     check_zorstatus,
     status_command,
     nullptr,
     "<ZOR drive:> [option]*",
     true,
     {"Shows media statistics of a ZOR disk.\n"}},
    {"HEXDUMP",
     0,
     CMD_HEXDUMP,
     kRun,
     check_hexdump,
     hex_dump_command,
     nullptr,
     "<ZOR drive:[file name]> [option]*",
     true,
     {"Dumps contents of a ZOR disk or a file in hexadecimal format.\n"}},
    {"ZORINIT",
     0,
     CMD_ZORINIT,
     kRun,
     check_zorinit,
     nullptr,
     zorinit_command_line,
     "<ZOR drive:> [options]*",
     false,
     {"Initialize a disk in QV ZOR format.\n"}},
    {"SCANDISKS", 7, CMD_NONE, CommandAction::kScanDisks, nullptr, nullptr, nullptr, nullptr,
     false},
    {"/H", 2, CMD_NONE, CommandAction::kHelp, nullptr, nullptr, nullptr, nullptr, false},
    {"-H", 2, CMD_NONE, CommandAction::kHelp, nullptr, nullptr, nullptr, nullptr, false},
    {"--HELP", 0, CMD_NONE, CommandAction::kGnuHelp, nullptr, nullptr, nullptr, nullptr, false},
    {"--VERSION", 0, CMD_NONE, CommandAction::kVersion, nullptr, nullptr, nullptr, nullptr, false},
}};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

// Words with a match length accept anything that begins with those characters, so ZORSTAT and
// ZORSTATS both find ZORSTATUS.
const Command* find_command(std::string_view word) {
  for (const Command& command : kCommands)
    if (keyword_matches(word, command.word, command.match)) return &command;
  return nullptr;
}

// Several entries share CMD_NONE, so it identifies none of them and is turned away first.
const Command* command_entry(int command) {
  if (command == CMD_NONE) return nullptr;
  for (const Command& entry : kCommands)
    if (entry.command == command) return &entry;
  return nullptr;
}

CheckResult check_arguments(int command, Args args) {
  const Command* entry = command_entry(command);
  if (!entry || !entry->check) return CheckResult{USAGE_UNKNOWN_COMMAND, 0, false};
  // Set before the check runs, and left set when the check reports an error.
  g_run.command = static_cast<int16_t>(command);
  return entry->check(args);
}

// Neither the entry nor its handler is tested for null. ZORINIT has no handler, so run_command
// sends it through own_command_line before getting here.
int run_handler(int command) {
  int result = command_entry(command)->handler();
  // An interrupt signal cuts short a write that waits for a slow reader: the output device did
  // not fail, the user stopped the command.
  if (result == ERR_OUTPUT_DEVICE) poll_abort();
  // Other negative results are kept even after an abort, so a real error is not hidden by
  // ERR_ABORTED.
  if ((result >= 0 || result == ERR_OUTPUT_DEVICE) && g_abort == ABORT_USER) result = ERR_ABORTED;
  return result;
}

}  // namespace zor
