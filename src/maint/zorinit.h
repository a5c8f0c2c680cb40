// Disk initialisation (ZORINIT): the parameters of a run, their command-line options and checks,
// the summary, the dialogue around a format run and its messages.
//
// The command line and the menu's initialisation screen share the parameters record, the
// summary lines, the run (run_init_format, with the retry rule for PC drives) and the result
// messages; each shows the progress its own way through a FormatDialogue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/args.h"
#include "volume/format_request.h"

namespace zor {

struct InitParameters {
  int drive = 0;      // drive index: PC drives, then external drives
  int disk_type = 1;  // 1..4, the medium kinds
  int size_code = 1;  // 1 = 256 bytes, 3 = 1024 bytes (2 has a name but is never chosen)
  int sectors = 16;   // the sectors field
  int interleave = 2;
  int capacity_kb = 264;      // shown by the menu screen
  int directory_entries = 0;  // 0 on the command line until normalised; the menu starts at 112
  char label[6] = {'Q', 'V', 'Z', 'O', 'R', ' '};
};

// The defaults: the command line's (directory size 0, taken from the type when normalised) or
// the menu's (112).
InitParameters init_parameter_defaults(bool menu);

// Sectors per track by disk type and size code (the interleave limit): 16 for types 1 and 2;
// 16, 9, 5 for type 3; twice that for type 4.
int init_sectors_per_track(int disk_type, int size_code);
// The type's default directory size (112, 112, 176, 240) and capacity in KB.
int init_default_directory(int disk_type);
int init_capacity_kb(int disk_type, int size_code);
// Display names: 21 characters per disk type, 12 per sector size.
const char* disk_type_name(int disk_type);
const char* sector_size_name(int size_code);

// The command-line options after the drive. kOptionsRun: go on to the run; kOptionsHelp: the
// help was shown; kOptionsRefused: a message (and for an unknown letter the help) was shown.
enum InitOptionsResult : int { kOptionsRun = 0, kOptionsHelp = 1, kOptionsRefused = 2 };
int parse_init_options(Args options, InitParameters* p);
// A volume label as typed: empty, or a letter or "_" followed by letters, digits and "_".
bool init_label_acceptable(std::string_view text);
// Writes ZORINIT's own help to standard error.
void show_zorinit_help();
// The /M, /S, /I and /D lines of ZORINIT's help, which zortool's help pages show too.
inline constexpr const char* kInitOptionHelp[] = {
    "/M -- disk type: 1 = 5 1/4\"; 2 = 3 1/2\" SS; 3 = 3 1/2\" DD; 4 = 3 1/2\" QD",
    "/S -- sector size: 1 = 256 bytes; 2 = 1024 bytes",
    "/I -- interleave: 1 through 1 less than the number of sectors per track.",
    "/D -- directory size: up to 1024.",
};

// The interleave brought into 1 .. sectors - 1, the size code to what the type allows, the
// directory size to the type's default or the next multiple of 8.
void normalise_init_parameters(InitParameters* p);

// The summary lines (three, and a fourth for a single-sided disk in a PC drive or an external
// drive); show_init_summary writes them, then an empty line, to standard output.
std::vector<std::string> init_summary_lines(const InitParameters& p);
void show_init_summary(const InitParameters& p);

// The request handed to the formatter.
FormatRequest make_format_request(const InitParameters& p);

// One format run through the driver of p.drive's family (the PC drives' runs once more when it
// fails, other than by the user's Esc, on one of tracks 0 to 3). Returns the FormatResult;
// *failing_track is the formatter's failing track.
int run_init_format(const InitParameters& p, const FormatDialogue& dialogue, int* failing_track);

// The message of a run's result: "formatting completed." for 0.
std::string format_result_message(int result, int failing_track);

// Polls the keyboard; true once the user has stopped the run (Esc).
bool format_abort_requested();
// "Creating ZOR directory structure..." at the progress position of the command line's row (the
// menu's screen gives its dialogue a form of its own).
void show_creating_directory();

// ZORINIT on the command line, from the arguments after the drive (g_run holds the drive):
// options, summary, then the format loop with its prompts. 0 when the last run succeeded (or
// after the help), ERR_SHOWN (a run failed or an option was refused, its message shown), or -41
// when the user pressed Esc before a run.
int zorinit_command_line(Args options);

}  // namespace zor
