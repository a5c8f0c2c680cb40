// The help pages: one table of lines per page.
#include "zor2dos/zor2dos_help.h"

#include <array>
#include <span>

#include "core/messages.h"
#include "core/run_options.h"

namespace zor {

namespace {

// Each entry goes through one show_line call, which ends the line itself, so a trailing \n leaves
// a blank line below the text.
constexpr const char* kPage1[] = {
    "ZOR to DOS copy command line syntax:\n",
    "  ZOR2DOS source-drive:[file name] [target] [options]\n",
    "All items in square brackets are optional.\n",
    "Example:\n\n  ZOR2DOS A:ZORTEXT C:\\ZORFILES\\TEXT1\n",
    "Copies ZOR (NORX or ASCII) file ZORTEXT from a disk in drive A: to\n"
    "DOS text file TEXT1 in the ZORFILES directory on drive C:\n",
};

// Neighbouring literals with no comma between them join into one entry with the newline inside it.
// Descriptions start at column 16 with 8-column tab stops, so a 12-letter name needs one tab.
constexpr const char* kPage2[] = {
    "Parameter\tDescription",
    "---------\t-----------\n",
    "source_drive\tThis is the drive that contains the ZOR files.\n"
    "\t\tIf you have more than two floppy drives on your",
    "\t\tPC, the extra drives may use an extender card.",
    "\t\tThese extra drives need to be specified as EXP1 or",
    "\t\tEXP2 (versus addressing them as drives D or E, for",
    "\t\texample).\n",
};

constexpr const char* kPage3[] = {
    "file_name\tThe name of the ZOR file.  This name is case-sensitive",
    "\t\tYou must specify upper and lower case letters exactly.\n",
    "\t\tIf file_name is not specified, all files in",
    "\t\tsource_drive are copied.\n",
    "\t\tIf file_name is specified as a single file, the",
    "\t\ttarget can be a DOS directory or a DOS file name.\n",
    "\t\tIf file_name is specified as multiple files, then",
    "\t\tthe target must be a directory name.  Wildcard",
    "\t\tcharacters can be used to copy all file names that",
    "\t\tmatch the pattern.",
};

// The 6-letter name needs two tabs to reach column 16, where a longer one such as file_name needs
// one.
constexpr const char* kPage4[] = {
    "target\t\tThe drive and pathname for the target DOS files.\n",
    "\t\tIf not specified, the current drive and working",
    "\t\tdirectory is the target.  ZOR file names are",
    "\t\tconverted into all uppercase, and names longer",
    "\t\tthan eight characters are split into file name and",
    "\t\textension parts.  If this file name conversion",
    "\t\tproduces duplicate file names in the target",
    "\t\tdirectory, the program will generate unique names.\n",
    "\t\tBy default, NORX, ASCII and Series-T90 data files",
    "\t\tare copied in DOS text format and all other file",
    "\t\ttypes are copied in Bench BASIC compatible",
    "\t\tDFS format with a header.",
};

constexpr const char* kPage5[] = {
    "options  \tThe following switches are case-insensitive:\n",
    "\t\t/DFS causes all file types except NORX to be",
    "\t\t\tcopied in DFS format.\n",
    "\t\t/IMAGE causes all file types to be copied verbatim.",
    "\t\t\tYou must know the original file formats to",
    "\t\t\tmanipulate the data if this switch is used.\n",
    "\t\t/BFORMATON causes BDAT files written with the FORMAT ON",
    "\t\t\toption to be copied in DOS text format.\n",
    "\t\t/PAUSE causes this utility to prompt you to insert",
    "\t\t\ta ZOR disk in the source_drive.\n",
    "\t\t/HELP gives help information on-screen.",
};

// Array order is page order. Spans let the pages differ in length, but the 5 must grow with a new
// page, and a page dropped without lowering it would leave an empty one at the end.
constexpr std::array<std::span<const char* const>, 5> kPages{kPage1, kPage2, kPage3, kPage4,
                                                             kPage5};

}  // namespace

// The result covers only the lines attempted: leaving at a prompt does not make it false.
bool show_zor2dos_help(bool pause) {
  g_run.pause = 1;  // the prompt between pages waits only under PAUSE
  bool written = true;
  for (std::size_t page = 0; page < kPages.size(); ++page) {
    // show_line stands to the left of && so that later lines are still tried after one has failed.
    for (const char* line : kPages[page]) written = show_line(line, LINE_MESSAGE) && written;
    // The last page gets no prompt: at page 4, 4 + 1 equals the table size.
    if (page + 1 == kPages.size() || !pause) continue;
    prompt_press_any_key();
    if (g_abort) break;
  }
  return written;
}

}  // namespace zor
