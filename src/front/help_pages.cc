#include "front/help_pages.h"

#include <array>

#include "core/messages.h"
#include "core/run_options.h"
#include "maint/zorinit.h"

namespace {

constexpr int kPageSlots = 16;
using HelpPage = std::array<const char*, kPageSlots>;

// Each page prints its slots in order up to the first empty one. A text ending in "\n" leaves
// an empty line after it.
constexpr std::array<HelpPage, 3> kHelpPages{{
    {
        "ZORTOOL syntax: ",
        "Items in <> are required and those in [] are optional.\n",
        "ZORTOOL ZOR2DOS <ZOR drive:[file name]> [DOS pathname] [option]* ",
        "If the source is a drive name, it copies all files to a DOS directory.",
        "If the source is a ZOR file, it copies to a DOS directory or named file.",
        "If the source file name contains wildcard characters, it copies all files",
        "that match the pattern.\n",
        "ZORTOOL DOS2ZOR <DOS dir/file name> <ZOR drive:[file name]> [option]*",
        "If the source is a DOS directory, it copies all files to a ZOR disk.",
        "If the source is a file name, it copies a single file or if the",
        "file name contains wildcard characters, all files that match.",
    },
    {
        "ZORTOOL ZORCAT <ZOR drive:[file name]> [option]* ",
        "KX BASIC formatted catalog of a disk or selected file names.\n",
        "ZORTOOL ZORPURGE <ZOR drive:file name> [option]* ",
        "Purges named file(s) from a ZOR disk.\n",
        "ZORTOOL ZERODISK <ZOR drive:> [option]* ",
        "Zeros out the ZOR disk to blank, all files are deleted.\n",
        "ZORTOOL ZORSTATUS <ZOR drive:> [option]*",
        "Shows media statistics of a ZOR disk.\n",
        "ZORTOOL HEXDUMP <ZOR drive:[file name]> [option]*",
        "Dumps contents of a ZOR disk or a file in hexadecimal format.\n",
        "ZORTOOL ZORINIT <ZOR drive:> [options]*",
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

bool show_page(const HelpPage& page, int kind) {
  bool written = true;
  for (const char* text : page) {
    if (!text) break;
    written = show_line(text, kind) && written;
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
