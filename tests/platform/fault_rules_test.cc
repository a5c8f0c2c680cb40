// The one syntax of the fault rules, as both hooks read it: the same text means the same count
// to the diskette service and to the DOS file calls, and the same mistakes are refused by both.
#include "platform/fault_rules.h"

#include <gtest/gtest.h>

#include "platform/disk_hooks.h"
#include "platform/dos_files.h"

namespace zor {

namespace {

TEST(FaultRules, BothHooksReadTheCountingWordsAlike) {
  struct Case {
    const char* counting;  // appended to "write"
    int nth;
    bool from;
  } cases[] = {{"", 0, false},
               {":nth=3", 3, false},
               {":nth=2:from", 2, true},
               {":from:nth=7", 7, true},
               {":nth=1000000", 1000000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counting);
    std::string text = std::string("  write") + c.counting + " , read";
    std::vector<DiskFault> disk;
    std::vector<DosFault> dos;
    std::string error;
    ASSERT_TRUE(disk_fault_parse(text, &disk, &error)) << error;
    ASSERT_TRUE(dos_fault_parse(text, &dos, &error)) << error;
    ASSERT_EQ(disk.size(), 2u);
    ASSERT_EQ(dos.size(), 2u);
    EXPECT_EQ(disk[0].nth, c.nth);
    EXPECT_EQ(dos[0].nth, c.nth);
    EXPECT_EQ(disk[0].from_then_on, c.from);
    EXPECT_EQ(dos[0].from_then_on, c.from);
    EXPECT_EQ(dos[1].call, DOS_CALL_READ);
    EXPECT_FALSE(disk[0].kill || dos[0].kill);
    EXPECT_EQ(disk[1].function, DISK_READ);
  }
}

TEST(FaultRules, KillIsAWordOfBoth) {
  std::vector<DiskFault> disk;
  std::vector<DosFault> dos;
  std::string error;
  ASSERT_TRUE(disk_fault_parse("any:nth=9:kill", &disk, &error)) << error;
  ASSERT_TRUE(dos_fault_parse("write:nth=9:kill", &dos, &error)) << error;
  EXPECT_TRUE(disk[0].kill);
  EXPECT_TRUE(dos[0].kill);
  EXPECT_EQ(disk[0].nth, 9);
}

TEST(FaultRules, TheSameMistakesAreRefusedByBoth) {
  for (const char* bad : {"write:nth=0", "write:nth=x", "write:nth=", "write:nth", "write:from=1",
                          "write::nth=2", "nth=2", ":nth=2", "write:nth=1000001", "write:later"}) {
    SCOPED_TRACE(bad);
    std::vector<DiskFault> disk;
    std::vector<DosFault> dos;
    std::string disk_error, dos_error;
    EXPECT_FALSE(disk_fault_parse(bad, &disk, &disk_error));
    EXPECT_FALSE(dos_fault_parse(bad, &dos, &dos_error));
    EXPECT_EQ(disk_error, dos_error);  // one parser, one message
    EXPECT_NE(disk_error.find(bad[0] == ':' || bad[0] == 'n' ? "no call" : "cannot understand"),
              std::string::npos)
        << disk_error;
    EXPECT_TRUE(disk.empty() && dos.empty());  // nothing of a refused text is kept
  }
}

TEST(FaultRules, CountsTheNthCallOnceOrFromThenOn) {
  struct Case {
    int nth;
    bool from;
    const char* fails;  // of calls 1..6
  } cases[] = {
      {0, false, "xxxxxx"}, {3, false, "..x..."}, {3, true, "..xxxx"}, {1, true, "xxxxxx"}};
  for (const Case& c : cases) {
    int seen = 0;
    std::string fails;
    for (int call = 0; call < 6; ++call)
      fails += count_fault_call(c.nth, c.from, &seen) ? 'x' : '.';
    EXPECT_EQ(fails, c.fails) << c.nth << " " << c.from;
  }
}

}  // namespace

}  // namespace zor
