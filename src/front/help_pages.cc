#include "front/help_pages.h"

#include <array>
#include <string>

#include "core/messages.h"
#include "core/run_options.h"
#include "front/commands.h"
#include "maint/zorinit.h"

namespace zor {

namespace {

// A slot shows its text, or a command of the command table: its usage line and its help lines.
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
        CMD_DOS2ZOR,
    },
    {
        CMD_ZORCAT,
        CMD_ZORPURGE,
        CMD_ZERODISK,
        CMD_ZORSTATUS,
        CMD_HEXDUMP,
        CMD_ZORINIT,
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

// "ZORTOOL", the command's main word and its argument form, then the command's help lines.
bool show_command(int command, int kind) {
  const Command* entry = command_entry(command);
  bool written = show_line(std::string("ZORTOOL ") + entry->word + " " + entry->usage, kind);
  for (const char* line : entry->help) {
    if (!line) break;
    written = show_line(line, kind) && written;
  }
  return written;
}

bool show_page(const HelpPage& page, int kind) {
  bool written = true;
  for (const HelpSlot& slot : page) {
    if (slot.command != CMD_NONE) {
      written = show_command(slot.command, kind) && written;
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
