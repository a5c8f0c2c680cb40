// zortool's command table: one constant entry per command word, read by the command line, the
// help pages and the menu. A command's entry gives its word and match rule, what the word does,
// the check of its argument form, its handler, and the argument form and the description lines
// that its help shows.
//
// To add a command: give it an index in CommandIndex (core/run_options.h), write its handler
// (in maint/ or transfer/) and its argument check (front/command_args.cc), and add its entry to
// kCommands in front/commands.cc; the help pages show it where a slot names its index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/args.h"
#include "front/command_args.h"

namespace zor {

// What a command word does. kGnuHelp and kVersion are the --help and --version every GNU tool
// takes.
enum class CommandAction { kHandler, kScanDisks, kHelp, kGnuHelp, kVersion };

// A handler reads g_run and returns 0 or a negative error code; the menu calls the same one.
using CommandHandler = int (*)();
using ArgumentCheck = CheckResult (*)(Args args);
// A command that reads the options after its drive itself (ZORINIT). It returns 0, ERR_SHOWN or
// a code of the message table still to be shown; the program ends with it.
using OwnCommandLine = int (*)(Args options);

struct Command {
  const char* word;
  std::size_t match;  // 0: the whole word; else its first `match` characters (case ignored)
  int16_t command;    // CommandIndex; CMD_NONE for the words that run no handler
  CommandAction action;
  ArgumentCheck check;     // kHandler: the arguments after the word
  CommandHandler handler;  // null for ZORINIT, which runs through own_command_line
  OwnCommandLine own_command_line;
  const char* usage;  // the argument form after "ZORTOOL word " in the help; null: none
  bool reads_only;    // it only reads its disk, which other readers may share meanwhile
  // The help's lines under the usage line, up to the first null; a line ending in "\n" leaves an
  // empty line after it.
  std::array<const char*, 4> help = {};
};

// Every entry, in the order the words are tried.
std::span<const Command> command_table();

// The entry for a command word, or nullptr for an unrecognized one.
const Command* find_command(std::string_view word);
// The first entry of a command index (its main word), or nullptr.
const Command* command_entry(int command);

// Fills g_run from the arguments after the word of `command` (a CommandIndex).
CheckResult check_arguments(int command, Args args);

// Runs the handler of `command` (which must have one). A handler that comes back without an
// error, or with a failed output write, after the user pressed Esc (or sent an interrupt) ends
// with -41 ("Utility terminated by user."); the leave-at-once state of the menu keeps the
// handler's own result.
int run_handler(int command);

}  // namespace zor
