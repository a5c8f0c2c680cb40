// The arguments each command takes after its word, and the checks made before its handler runs.
#pragma once

#include "front/command_words.h"

namespace zor {

// The usage messages of the command line.
enum Usage : int {
  USAGE_NONE = -1,
  USAGE_BAD_VALUE = 0,        // "Invalid parameter or option value(s)."
  USAGE_MISSING = 1,          // "Missing parameter(s)."
  USAGE_INCOMPLETE = 2,       // "Incomplete command line." (the help follows)
  USAGE_NO_DRIVE = 3,         // "Non-existent drive address or drive not powered-on."
  USAGE_BAD_ZOR = 4,          // "Invalid ZOR drive or file name specifier."
  USAGE_BAD_DOS = 5,          // "Invalid DOS directory/file specifier."
  USAGE_NEED_FILE = 6,        // "Drive_name:ZOR_file_name required."
  USAGE_UNKNOWN_COMMAND = 7,  // "Unrecognized command." (the help follows)
};

// What the checks leave: a usage message, a result code to end with, or a command to run.
struct CheckResult {
  int usage = USAGE_NONE;
  int code = 0;       // the code to end with (its message shown) when nonzero or `stop`
  bool stop = false;  // end with `code` without running the command
};

// The argument form of each command: fills g_run from the arguments after its word.
CheckResult check_zor2dos(Args args);
CheckResult check_dos2zor(Args args);
CheckResult check_zorcat(Args args);
CheckResult check_zorpurge(Args args);
CheckResult check_zerodisk(Args args);
CheckResult check_zorstatus(Args args);
CheckResult check_hexdump(Args args);
CheckResult check_zorinit(Args args);

// The ZOR argument "drive[:file]" into g_run: drive, drive_text and, when `with_name`, the file
// part and its pattern. USAGE_NONE, USAGE_NO_DRIVE or USAGE_BAD_ZOR. With `pc_drives_only` an
// external drive address is not a drive name (USAGE_BAD_ZOR).
int take_zor_argument(std::string_view arg, bool with_name, bool pc_drives_only = false);

// The arguments of a ZOR-to-DOS copy, "drive[:file] [DOS path] options", as zortool's ZOR2DOS
// command and the zor2dos program read them. The programs differ in these points only:
struct Zor2dosArgumentRules {
  bool pc_drives_only = false;       // zor2dos knows the PC drives only
  bool toshiba_continues = false;    // zor2dos parses the options after TOSHIBA too
  bool check_default_target = true;  // zortool checks the current directory as its target
                                     // (asking to check the disks under PAUSE); zor2dos
                                     // checks a target the user gave
};
CheckResult check_zor2dos_arguments(Args args, const Zor2dosArgumentRules& rules);

}  // namespace zor
