// DOS paths and directory services of the virtual PC, on the host's file system.
//
// A DOS path names a host path: "\" and "/" both separate its parts, and a leading drive
// letter with its colon ("C:") names the host's one file system. "C:\OUT" is the host's /OUT,
// "C:OUT" and "OUT" are OUT under the current directory, and "C:" alone is the current
// directory. Only a single letter before the colon is a drive; anything else is kept as typed.
#pragma once

#include <string>
#include <string_view>

// True for the characters that separate the parts of a DOS path.
inline bool is_dos_separator(char c) { return c == '\\' || c == '/'; }

// The host path that a DOS path names.
std::string dos_host_path(std::string_view dos_path);

// What a DOS path names, as the DOS attribute query reports it.
enum DosPathKind : int {
  DOS_PATH_MISSING = 0,    // not found (also when a part of the path is a file)
  DOS_PATH_FILE = 1,       // a regular file
  DOS_PATH_DIRECTORY = 2,  // a directory
  DOS_PATH_OTHER = 3,      // exists, but neither (a device, a pipe, a socket)
  DOS_PATH_ERROR = 4,      // cannot be examined (no access, a loop, too long)
};
DosPathKind dos_path_kind(std::string_view dos_path);

// Makes one directory. 0, or -1 when it could not be made.
int dos_make_directory(std::string_view dos_path);
