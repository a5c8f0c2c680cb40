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

constexpr std::array<Command, 14> kCommands{{
    {"ZOR2DOS", 0, CMD_ZOR2DOS, kRun, check_zor2dos, zor2dos_command, nullptr,
     "<ZOR drive:[file name]> [DOS pathname] [option]* ", true},
    {"DOS2ZOR", 0, CMD_DOS2ZOR, kRun, check_dos2zor, dos2zor_command, nullptr,
     "<DOS dir/file name> <ZOR drive:[file name]> [option]*", false},
    {"ZORCAT", 0, CMD_ZORCAT, kRun, check_zorcat, catalog_command, nullptr,
     "<ZOR drive:[file name]> [option]* ", true},
    {"ZORPURGE", 0, CMD_ZORPURGE, kRun, check_zorpurge, purge_command, nullptr,
     "<ZOR drive:file name> [option]* ", false},
    {"ZORDELETE", 0, CMD_ZORPURGE, kRun, check_zorpurge, purge_command, nullptr, nullptr, false},
    {"ZERODISK", 0, CMD_ZERODISK, kRun, check_zerodisk, zero_disk_command, nullptr,
     "<ZOR drive:> [option]* ", false},
    {"ZORSTATUS", 7, CMD_ZORSTATUS, kRun, check_zorstatus, status_command, nullptr,
     "<ZOR drive:> [option]*", true},
    {"HEXDUMP", 0, CMD_HEXDUMP, kRun, check_hexdump, hex_dump_command, nullptr,
     "<ZOR drive:[file name]> [option]*", true},
    {"ZORINIT", 0, CMD_ZORINIT, kRun, check_zorinit, nullptr, zorinit_command_line,
     "<ZOR drive:> [options]*", false},
    {"SCANDISKS", 7, CMD_NONE, CommandAction::kScanDisks, nullptr, nullptr, nullptr, nullptr,
     false},
    {"/H", 2, CMD_NONE, CommandAction::kHelp, nullptr, nullptr, nullptr, nullptr, false},
    {"-H", 2, CMD_NONE, CommandAction::kHelp, nullptr, nullptr, nullptr, nullptr, false},
    {"--HELP", 0, CMD_NONE, CommandAction::kGnuHelp, nullptr, nullptr, nullptr, nullptr, false},
    {"--VERSION", 0, CMD_NONE, CommandAction::kVersion, nullptr, nullptr, nullptr, nullptr, false},
}};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

const Command* find_command(std::string_view word) {
  for (const Command& command : kCommands)
    if (keyword_matches(word, command.word, command.match)) return &command;
  return nullptr;
}

const Command* command_entry(int command) {
  if (command == CMD_NONE) return nullptr;
  for (const Command& entry : kCommands)
    if (entry.command == command) return &entry;
  return nullptr;
}

CheckResult check_arguments(int command, Args args) {
  const Command* entry = command_entry(command);
  if (!entry || !entry->check) return CheckResult{USAGE_UNKNOWN_COMMAND, 0, false};
  g_run.command = static_cast<int16_t>(command);
  return entry->check(args);
}

int run_handler(int command) {
  int result = command_entry(command)->handler();
  // An interrupt signal cuts short a write that waits for a slow reader: the output device did
  // not fail, the user stopped the command.
  if (result == ERR_OUTPUT_DEVICE) poll_abort();
  if ((result >= 0 || result == ERR_OUTPUT_DEVICE) && g_abort == ABORT_USER) result = ERR_ABORTED;
  return result;
}

}  // namespace zor
