// The purge walk as the menu calls it: which entries are purged, where the end marker goes, what
// is counted when a write fails or the user stops, and last-file mode.
#include "maint/purge.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "support/scripted_ui.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/names.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

constexpr uint32_t kTotal = 1056;
constexpr uint32_t kDirStart = 2;

// Files named in `names` ("A B -P" puts A, B and a purged P) appended one block each.
VolumeBuilder volume(const std::string& names, uint32_t dir_blocks = 14) {
  VolumeBuilder v(kTotal, dir_blocks);
  std::size_t at = 0;
  while (at < names.size()) {
    std::size_t end = names.find(' ', at);
    if (end == std::string::npos) end = names.size();
    std::string word = names.substr(at, end - at);
    bool purged = word[0] == '-';
    v.append(purged ? word.substr(1) : word, 1, purged ? TYPE_NULL : TYPE_NORIX);
    at = end + 1;
  }
  return v;
}

void select(const char* pattern) {
  reset_run_options();
  g_run.command = CMD_ZORPURGE;
  g_run.drive_text = "A:";
  g_run.purge_last_file = 0;
  if (!pattern) return;
  g_run.zor_name_given = 1;
  g_run.zor_name = pattern;
  ASSERT_EQ(compile_pattern(g_run.zor_pattern, pattern), 0);
}

struct PurgeCase {
  const char* what;
  const char* files;
  const char* pattern;
  const char* after;  // the first entries afterwards
  const char* shown;  // the result lines
};

TEST(Purge, EntriesAndEndMarker) {
  const PurgeCase cases[] = {
      {"pattern purges every match, case matters", "XA B XC xd", "X*", "-XA B -XC xd |",
       "Purging: XA\nPurging: XC\n2 file(s) purged.\n\n"},
      {"a name without wildcards purges only its first entry and keeps the marker", "A B A -P", "A",
       "-A B A -P |", "Purging: A\n1 file(s) purged.\n\n"},
      {"no match still cuts purged entries off behind the last live file", "A -P -Q", "Z*",
       "A | -Q | |", "No file purged.\n\n"},
      {"all live files purged: the marker goes after the last file that was live", "A B -P -Q", "*",
       "-A -B | -Q |", "Purging: A\nPurging: B\n2 file(s) purged.\n\n"},
      {"ranges", "P1 P2 P3 P4", "P[2-3]", "P1 -P2 -P3 P4 |",
       "Purging: P2\nPurging: P3\n2 file(s) purged.\n\n"},
  };
  for (const auto& c : cases) {
    select(c.pattern);
    VolumeBuilder v = volume(c.files);
    FakeDrive d(kTotal, 256);
    d.image = v.bytes;
    ScriptedUi menu({ANSWER_YES, ANSWER_YES, ANSWER_YES, ANSWER_YES});
    EXPECT_EQ(purge_command(), 0) << c.what;
    EXPECT_EQ(directory_view(d.image, 5), c.after) << c.what;
    EXPECT_EQ(menu.results, c.shown) << c.what;
  }
}

TEST(Purge, WorkstationNamesUnderWstn) {
  select("*.TEXT");
  g_run.wstn = 1;
  VolumeBuilder v(kTotal, 14);
  v.append("HELLOT____", 1, TYPE_ASCII).append("NOTET_____", 1, TYPE_NORIX);
  FakeDrive d(kTotal, 256);
  d.image = v.bytes;
  ScriptedUi menu({ANSWER_YES});
  EXPECT_EQ(purge_command(), 0);
  EXPECT_EQ(menu.questions, std::vector<std::string>{"OK to purge file: HELLO.TEXT? "});
  EXPECT_EQ(menu.results, "Purging: HELLO.TEXT\n1 file(s) purged.\n\n");
  EXPECT_EQ(directory_view(d.image, 3), "-HELLOT____ NOTET_____ |");
}

TEST(Purge, FullLastBlockWritesNothingPastTheDirectory) {
  select("A*");
  VolumeBuilder v = volume("A1 B C D E F G H", 1);  // one directory block, every slot live
  FakeDrive d(kTotal, 256);
  d.image = v.bytes;
  std::memset(d.block(kDirStart + 1), 0x5A, 256);  // the first file's data follows the directory
  ScriptedUi menu({ANSWER_YES});
  EXPECT_EQ(purge_command(), 0);
  EXPECT_EQ(directory_view(d.image, 8), "-A1 B C D E F G H");
  EXPECT_EQ(d.block(kDirStart + 1)[10], 0x5A);
  EXPECT_EQ(d.transfers('w').size(), 1u);
}

// Sixteen files over directory blocks 0 and 1, then C and a purged P in block 2 (another
// four-block group).
VolumeBuilder three_blocks() {
  VolumeBuilder v(kTotal, 14);
  for (int i = 0; i < 16; ++i) v.append("F" + std::to_string(i), 1);
  v.append("C", 1).append("P", 1, TYPE_NULL);
  return v;
}

TEST(Purge, FailedWriteCountsOnlyPurgesThatReachedTheDisk) {
  for (int failing_write : {0, 1}) {
    select("F*");
    VolumeBuilder v = three_blocks();
    FakeDrive d(kTotal, 256);
    d.image = v.bytes;
    ScriptedUi menu(std::vector<int>(16, ANSWER_YES));
    // The mount reads two blocks and the first directory group one transfer; then come the
    // writes of directory blocks 0 and 1.
    d.fail_at = 3 + failing_write;
    d.fail_code = failing_write == 0 ? ERR_WRITE_PROTECTED : ERR_WRITE;
    EXPECT_EQ(purge_command(), d.fail_code);
    std::string shown = failing_write == 0 ? "No file purged.\n\n" : "8 file(s) purged.\n\n";
    EXPECT_NE(menu.results.find(shown), std::string::npos) << menu.results;
    std::string after = directory_view(d.image, 19);
    EXPECT_EQ(after.substr(0, 3), failing_write == 0 ? "F0 " : "-F0") << after;
    EXPECT_NE(after.find(" F8 "), std::string::npos) << after;  // block 1 as it was
    EXPECT_TRUE(after.ends_with(" C -P |")) << after;           // the end marker stays
  }
}

TEST(Purge, ReadErrorLeavesTheEndMarkerAlone) {
  select("F1*");
  VolumeBuilder v = three_blocks();
  FakeDrive d(kTotal, 256);
  d.image = v.bytes;
  ScriptedUi menu(std::vector<int>(16, ANSWER_YES));
  // Mount (2), group 0 (1), writes of blocks 0 and 1, then the read of group 1 fails.
  d.fail_at = 5;
  EXPECT_EQ(purge_command(), ERR_READ);
  ASSERT_EQ(d.log.size(), 6u);
  EXPECT_EQ(d.log[5], (FakeTransfer{'r', 4, 4}));
  EXPECT_TRUE(menu.results.ends_with("\n7 file(s) purged.\n\n")) << menu.results;
  // F15, the last live file the walk saw, is purged; a marker after it would hide C.
  EXPECT_TRUE(directory_view(d.image, 19).ends_with(" -F15 C -P |")) << directory_view(d.image, 19);
}

TEST(Purge, EscStopsTheWalk) {
  struct Case {
    const char* what;
    std::vector<int> answers;
    const char* after;
    const char* shown;
  } cases[] = {
      // Esc at the question: the purges confirmed before it are written and counted.
      {"at the question",
       {ANSWER_YES, ANSWER_ESC},
       "-A B C -P |",
       "Purging: A\n1 file(s) purged.\n\n"},
      // Esc seen before the next file: the block in hand is dropped with its purges.
      {"before a file", {ANSWER_YES_THEN_ESC}, "A B C -P |", "Purging: A\nNo file purged.\n\n"},
  };
  for (const auto& c : cases) {
    select("*");
    VolumeBuilder v = volume("A B C -P");
    FakeDrive d(kTotal, 256);
    d.image = v.bytes;
    ScriptedUi menu(c.answers);
    EXPECT_EQ(purge_command(), 0) << c.what;  // run_handler makes it -41
    EXPECT_EQ(g_abort, ABORT_USER) << c.what;
    EXPECT_EQ(directory_view(d.image, 5), c.after) << c.what;
    EXPECT_EQ(menu.results, c.shown) << c.what;
  }
}

TEST(Purge, LastFileMode) {
  struct Case {
    const char* files;
    int answer;
    const char* after;
    const char* shown;
    size_t questions;
  } cases[] = {
      {"A B -P C -Q", ANSWER_YES, "A B -P | | |", "Purging: C\n1 file(s) purged.\n\n", 1},
      {"A B -P C -Q", ANSWER_NO, "A B -P C | |", "No file purged.\n\n", 1},
      {"-P -Q", ANSWER_YES, "-P -Q | | | |", "No file purged.\n\n", 0},
  };
  for (const auto& c : cases) {
    select(nullptr);
    VolumeBuilder v = volume(c.files);
    FakeDrive d(kTotal, 256);
    d.image = v.bytes;
    ScriptedUi menu({c.answer});
    g_run.purge_last_file = 1;
    EXPECT_EQ(purge_command(), 0) << c.files;
    g_run.purge_last_file = 0;
    EXPECT_EQ(directory_view(d.image, 6), c.after) << c.files;
    EXPECT_EQ(menu.results, c.shown) << c.files;
    EXPECT_EQ(menu.questions.size(), c.questions) << c.files;
  }
}

TEST(Purge, RefusesHfsDisks) {
  select("*");
  VolumeBuilder v = volume("A B");
  put_be32(v.block(kHfsBlock), kHfsMarkPos, kHfsMark);
  FakeDrive d(kTotal, 256);
  d.image = v.bytes;
  ScriptedUi menu;
  EXPECT_EQ(purge_command(), ERR_HFS);
  EXPECT_TRUE(d.transfers('w').empty());
}

}  // namespace

}  // namespace zor
