// The message table and its one text argument.
#include "core/messages.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"

namespace zor {

namespace {

// Codes are zero or negative; a positive one such as 3 gives an empty text, and an empty argument
// simply leaves a gap.
TEST(Messages, TextsAndTheirArgument) {
  struct Case {
    int code;
    const char* arg;
    const char* text;
  };
  // Expected for ERR_SHOWN, for -25, and for codes at or past the end of the table, so an unknown
  // code never reads beyond it.
  const char* generic = "There was an error in executing this function.";
  for (const Case& c : {
           Case{0, "A:", "Utility completed successfully."},
           Case{ERR_NOT_PRESENT, "B:", "Disk not present in drive B: or can't read the disk."},
           Case{ERR_DOS_DISK, "EXP1:", "The disk in drive EXP1: is DOS-formatted."},
           Case{ERR_NOT_FOUND, "A:", "ZOR file not found."},  // no "%s": the argument is unused
           Case{ERR_DOS_WRITE_PROTECTED, "A:", "Destination DOS disk is write-protected."},
           Case{ERR_SHOWN, "A:", generic},
           Case{-25, "A:", generic},
           Case{-kMessageCount, "A:", generic},
           Case{-1000, "A:", generic},
           Case{ERR_DOS_FILE_MISSING, "C:\\%s%n%d", "DOS file C:\\%s%n%d does not exist."},
           Case{ERR_DOS_PATH_MISSING, "", "DOS directory or file  does not exist."},
           Case{3, "A:", ""},
       }) {
    // The argument is inserted as plain text: "%s%n%d" inside a path must come out unchanged, not
    // be formatted again.
    EXPECT_EQ(format_message(c.code, c.arg), c.text) << c.code;
  }
}

}  // namespace

}  // namespace zor
