// The DOS directory search and path rules on the host file system.
#include "platform/dos_find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zor {

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(DosWildcard, MatchesWithoutRegardToCase) {
  // A pattern must cover the whole name, so "*.raw" refuses "prog.raw.bak". A final ".*" also
  // accepts a name without a dot, as DOS does. In "a*b*c" the stars take "XX" and "YYb".
  const MatchCase cases[] = {
      {"*.raw", "prog.RAW", true}, {"PROG.RAW", "prog.raw", true}, {"p?og.*", "PROG.txt", true},
      {"*.*", "noext", true},      {"prog.*", "prog", true},       {"*.raw", "prog.raw.bak", false},
      {"?", "ab", false},          {"a*b*c", "aXXbYYbc", true},    {"a*b*c", "aXXbYYbd", false},
      {"*", ".hidden", true},      {"prog", "prog.raw", false},    {"*.p41", "x.P41", true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosFullPath, IsAbsoluteAndNormalised) {
  std::string full;
  ASSERT_TRUE(dos_full_path("/a//b/./c/../d/", &full));
  EXPECT_EQ(full, "/a/b/d");
  ASSERT_TRUE(dos_full_path("C:\\a\\b\\..\\c", &full));
  EXPECT_EQ(full, "/a/c");
  // Going up from the root stays at the root.
  ASSERT_TRUE(dos_full_path("/..", &full));
  EXPECT_EQ(full, "/");
  ASSERT_TRUE(dos_full_path("x.raw", &full));
  // The full result depends on the current directory, so only its start and its file name are
  // checked.
  EXPECT_EQ(full.front(), '/');
  EXPECT_EQ(dos_path_file_name(full), "x.raw");
  EXPECT_FALSE(dos_full_path("", &full));
  // The trailing slash is kept, so a file name can be appended directly; a bare name has no
  // directory part.
  EXPECT_EQ(dos_path_directory("/a/b/c"), "/a/b/");
  EXPECT_EQ(dos_path_directory("c"), "");
}

TEST(DosFind, ListsRegularFilesInNameOrderAndLeavesHiddenOnes) {
  TempDir dir;
  for (const char* n : {"b.raw", "A.RAW", "c.txt", ".h.raw"}) write_file(dir.file(n), "x");
  ASSERT_EQ(mkdir(dir.file("d.raw").c_str(), 0755), 0);
  std::vector<DosFoundFile> found;
  ASSERT_TRUE(dos_find_files(dir.path(), "*.raw", &found));
  ASSERT_EQ(found.size(), 3u);
  // The dot sorts before letters, so the hidden file comes first. The folder d.raw matches the
  // pattern but is not a regular file.
  EXPECT_EQ(found[0].name, ".h.raw");
  EXPECT_TRUE(found[0].hidden);
  EXPECT_EQ(found[1].name, "A.RAW");
  EXPECT_EQ(found[2].name, "b.raw");
  EXPECT_EQ(dos_find_normal_files(dir.file("*.raw")), (std::vector<std::string>{"A.RAW", "b.raw"}));
  // Hidden files are left out unless the pattern itself starts with a dot.
  EXPECT_EQ(dos_find_normal_files(dir.file(".h.*")), (std::vector<std::string>{".h.raw"}));
  // A missing folder is a failure, not an empty list.
  EXPECT_FALSE(dos_find_files(dir.file("missing"), "*", &found));
  EXPECT_TRUE(dos_same_file(dir.file("b.raw"), dir.path() + "/./b.raw"));
  EXPECT_FALSE(dos_same_file(dir.file("b.raw"), dir.file("A.RAW")));
}

}  // namespace

}  // namespace zor
