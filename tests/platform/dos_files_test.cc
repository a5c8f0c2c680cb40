// DOS paths as host paths.
#include "platform/dos_files.h"

#include <gtest/gtest.h>

namespace {

TEST(DosHostPath, SeparatorsAndDriveLetters) {
  struct Case {
    const char* dos;
    const char* host;
  };
  for (const Case& c : {Case{"C:\\OUT\\F.TXT", "/OUT/F.TXT"}, Case{"c:out", "out"},
                        Case{"C:", "."}, Case{"", "."}, Case{"a\\b/c", "a/b/c"},
                        Case{"\\", "/"}, Case{"EXP1:X", "EXP1:X"}, Case{"1:X", "1:X"}}) {
    EXPECT_EQ(dos_host_path(c.dos), c.host) << c.dos;
  }
}

}  // namespace
