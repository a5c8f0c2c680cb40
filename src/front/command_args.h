// The arguments each command takes after its word, and the checks made before its handler runs.
#pragma once

#include "front/command_line.h"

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

// Fills g_run from the arguments after the word of `command` (an index of the handler table).
CheckResult check_arguments(int command, Args args);

// The ZOR argument "drive[:file]" into g_run: drive, drive_text and, when `with_name`, the file
// part and its pattern. USAGE_NONE, USAGE_NO_DRIVE or USAGE_BAD_ZOR.
int take_zor_argument(std::string_view arg, bool with_name);
