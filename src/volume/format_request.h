// What an initialisation hands the formatters (the PC drives' track formatter, the external
// drives' initialise operation) and what it gets back.
//
// The formatters know nothing of the screen: they ask the dialogue whether the user stopped the
// run and have it show the progress, so the command line and the menu each show it their way.
#pragma once

#include <cstdint>

namespace zor {

// The result of a format run. Codes 5, 7, 8 and 9 come from the external drives.
enum FormatResult : int {
  FORMAT_OK = 0,
  FORMAT_TRACK_FAILED = 1,      // a track failed to format or verify (failing track set)
  FORMAT_DIRECTORY_FAILED = 2,  // writing the label or directory failed (failing track set)
  FORMAT_ABORTED = 3,           // the user stopped the run
  FORMAT_NO_DISK = 4,           // no disk, or the drive cannot be reached
  FORMAT_BAD_PARAMETER = 5,
  FORMAT_WRITE_PROTECTED = 6,
  FORMAT_OTHER_ERROR = 7,
  FORMAT_UNSUPPORTED = 8,  // the medium does not take the parameters
  FORMAT_DEVICE_TIMEOUT = 9,
};

struct FormatRequest {
  int unit = 0;                 // PC drive 0..3, or the external drive slot
  int kind = 1;                 // 1 5 1/4", 2 3 1/2" SS, 3 3 1/2" DS, 4 3 1/2" HD
  int size_code = 1;            // 1 = 256, 2 = 512, 3 = 1024 bytes
  int interleave = 2;           // 1 up to sectors per track - 1
  int directory_entries = 112;  // a multiple of 8, 8..1024
  char label[6] = {'Q', 'V', 'Z', 'O', 'R', ' '};
};

// The initialisation's side of a run.
struct FormatDialogue {
  // Polled between tracks and sectors; true stops the run with FORMAT_ABORTED.
  bool (*abort_requested)();
  // Shows `text` at the progress position moved right by `offset` columns, then parks the cursor.
  void (*show_progress)(int offset, const char* text);
  // Shown before the label and the directory are written.
  void (*creating_directory)();
};

}  // namespace zor
