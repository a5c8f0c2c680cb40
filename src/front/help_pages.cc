#include "front/help_pages.h"

#include <array>
#include <string>

#include "core/messages.h"
#include "core/run_options.h"
#include "front/commands.h"
#include "maint/zorinit.h"

namespace zor {

namespace {

// A slot shows its text, or the usage line of a command of the command table.
struct HelpSlot {
  const char* text = nullptr;
  int16_t command = CMD_NONE;
  constexpr HelpSlot() = default;
  constexpr HelpSlot(const char* t) : text(t) {}  // NOLINT: a page lists its texts as they are
  constexpr HelpSlot(CommandIndex c) : command(c) {}
};

constexpr int kPageSlots = 16;
using HelpPage = std::array<HelpSlot, kPageSlots>;

// Each page prints its slots in order up to the first empty one. A text ending in "\n" leaves
// an empty line after it.
constexpr std::array<HelpPage, 3> kHelpPages{{
    {
        "ZORTOOL syntax: ",
        "Items in <> are required and those in [] are optional.\n",
        CMD_ZOR2DOS,
        "If the source is a drive name, it copies all files to a DOS directory.",
        "If the source is a ZOR file, it copies to a DOS directory or named file.",
        "If the source file name contains wildcard characters, it copies all files",
        "that match the pattern.\n",
        CMD_DOS2ZOR,
        "If the source is a DOS directory, it copies all files to a ZOR disk.",
        "If the source is a file name, it copies a single file or if the",
        "file name contains wildcard characters, all files that match.",
    },
    {
        CMD_ZORCAT,
        "KX BASIC formatted catalog of a disk or selected file names.\n",
        CMD_ZORPURGE,
        "Purges named file(s) from a ZOR disk.\n",
        CMD_ZERODISK,
        "Zeros out the ZOR disk to blank, all files are deleted.\n",
        CMD_ZORSTATUS,
        "Shows media statistics of a ZOR disk.\n",
        CMD_HEXDUMP,
        "Dumps contents of a ZOR disk or a file in hexadecimal format.\n",
        CMD_ZORINIT,
        "Initialize a disk in QV ZOR format.\n",
        kInitOptionHelp[0],
        kInitOptionHelp[1],
        kInitOptionHelp[2],
        kInitOptionHelp[3],
    },
    {
        "/V -- volume label: six letters, starting with alpha character.\n",
        "PC internal ZOR drive names are A:, B:, EXP1: and EXP2:\n",
        "External QV TD70/TS70 drives connected to QV PC KORBUS cards are",
        "designated as SSBB[,UU[,V]]:",
        "where SS = KORBUS card select code, BB = drive bus address",
        "UU = drive unit number (default 0); V = volume number (default 0)\n",
        "A file name can contain wildcard characters * and ?, and",
        "ranges [lower_limit-upper_limit], except when the file name is",
        "the destination of copy or in HEXDUMP command.\n",
    },
}};

// "ZORTOOL", the command's main word and its argument form.
std::string usage_line(int command) {
  const Command* entry = command_entry(command);
  return std::string("ZORTOOL ") + entry->word + " " + entry->usage;
}

bool show_page(const HelpPage& page, int kind) {
  bool written = true;
  for (const HelpSlot& slot : page) {
    if (slot.command != CMD_NONE) {
      written = show_line(usage_line(slot.command), kind) && written;
      continue;
    }
    if (!slot.text) break;
    written = show_line(slot.text, kind) && written;
  }
  return written;
}

}  // namespace

void show_help_pages() {
  g_run.pause = 1;
  for (const HelpPage& page : kHelpPages) {
    show_page(page, LINE_MESSAGE);
    prompt_press_any_key();
    if (g_abort) return;
  }
}

bool print_help_pages() {
  bool written = true;
  for (const HelpPage& page : kHelpPages) written = show_page(page, LINE_RESULT) && written;
  return written;
}

}  // namespace zor
