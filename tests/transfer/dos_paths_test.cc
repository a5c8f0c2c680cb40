// What a DOS path argument names, against a small folder tree made for each case:
//   dir/  dir/file.txt  file.txt  fifo
#include "transfer/dos_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "support/temp_dir.h"
#include "volume/names.h"

namespace zor {

namespace {

// Host names longer than a DOS pattern can be: any Linux name is a valid folder or file.
const std::string kLongFolder(60, 'd');
// 74 characters with the extension and no wildcard, so as a source it must resolve to one existing
// file.
const std::string kLongFile = std::string(70, 'f') + ".txt";

// Each test runs with the temporary folder as its current directory, so relative paths such as
// "dir" resolve inside it. The tests share process-wide state (g_run, g_abort, g_message_path and
// the current directory), which SetUp puts back to a known start.
class DosPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_options();
    g_abort = ABORT_NONE;
    g_message_path.clear();
    ASSERT_EQ(mkdir(dir_.file(kLongFolder).c_str(), 0777), 0);
    write_file(dir_.file(kLongFile), "x");
    ASSERT_EQ(mkdir(dir_.file("dir").c_str(), 0777), 0);
    write_file(dir_.file("dir/file.txt"), "x");
    write_file(dir_.file("file.txt"), "x");
    ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0666), 0);
    // getcwd returns the buffer on success and null on failure, so comparing pointers is the
    // success check. It has to run before the chdir below, or TearDown would return to the
    // temporary folder.
    ASSERT_EQ(getcwd(saved_cwd_, sizeof saved_cwd_), saved_cwd_);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  // Runs before dir_ is destroyed, so the process has left the folder by then.
  void TearDown() override { EXPECT_EQ(chdir(saved_cwd_), 0); }

  // The ZOR side of a ZOR-to-DOS copy: one named file, or a pattern.
  void copying(const char* zor_name) {
    // While this stays unset, resolve_dos_destination treats the copy as the whole disk.
    g_run.zor_name_given = 1;
    ASSERT_EQ(compile_pattern(g_run.zor_pattern, zor_name), 0);
  }

  // Takes a host path with forward slashes, relative to the temporary folder. A missing name and a
  // plain file both give false.
  bool is_directory(const std::string& name) {
    struct stat st {};
    return stat(dir_.file(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  TempDir dir_;
  char saved_cwd_[4096];
};

// Where the copy goes: into a directory (D) or one file (F), and the fields that say where.
struct Where {
  int result;
  // 0 also marks a wildcard source: its result is 0, yet neither flag is set.
  char into;  // 'D', 'F' or 0 (an error)
  const char* dos_dir;
  const char* dos_name;
};

void expect_where(const Where& w, const char* path) {
  SCOPED_TRACE(path ? path : "(none)");
  EXPECT_EQ(g_run.dos_is_directory, w.into == 'D');
  EXPECT_EQ(g_run.dos_single_file, w.into == 'F');
  // After an error the directory and name are not compared. Wildcard sources leave here too, and
  // the Sources test checks them itself.
  if (w.into == 0) return;
  EXPECT_EQ(g_run.dos_dir, w.dos_dir);
  EXPECT_EQ(g_run.dos_name, w.dos_name);
}

TEST_F(DosPaths, DestinationsThatExist) {
  struct Case {
    std::optional<std::string_view> path;
    Where where;
  };
  // Must outlive the loop: its table row holds a view of this string and a pointer into it.
  std::string absolute = "C:" + dir_.path() + "\\dir";
  // An existing directory keeps the whole path as typed in dos_dir, trailing separator included,
  // while dos_name gets the last component: "dir" gives "dir" and "dir", "dir\" gives "dir\" and
  // "". An existing file is split instead, so "c:dir\file.txt" gives "c:dir" and "file.txt". A
  // wildcard or a malformed set such as "[a-]" gives -1.
  for (const Case& c : {
           Case{std::nullopt, {0, 'D', ".", ""}},
           Case{"dir", {0, 'D', "dir", "dir"}},
           Case{"dir\\", {0, 'D', "dir\\", ""}},
           Case{"dir/", {0, 'D', "dir/", ""}},
           Case{"C:", {0, 'D', "C:", ""}},
           Case{absolute, {0, 'D', absolute.c_str(), "dir"}},
           Case{"file.txt", {0, 'F', ".", "file.txt"}},
           Case{"c:dir\\file.txt", {0, 'F', "c:dir", "file.txt"}},
           Case{"fifo", {ERR_DOS_ACCESS, 0, "", ""}},
           Case{kLongFolder, {0, 'D', kLongFolder.c_str(), kLongFolder.c_str()}},
           Case{"out*", {-1, 0, "", ""}},
           Case{"dir\\[a-]", {-1, 0, "", ""}},
       }) {
    reset_run_options();
    const char* shown = c.path ? std::string(*c.path).c_str() : nullptr;
    EXPECT_EQ(resolve_dos_destination(c.path), c.where.result) << (shown ? shown : "");
    expect_where(c.where, c.path ? std::string(*c.path).c_str() : nullptr);
  }
}

// With a ZOR name that has no wildcard, a missing last component is taken as the new file's name,
// and no directory is made for it.
TEST_F(DosPaths, NewDestinationForOneNamedFile) {
  copying("ONE");
  EXPECT_EQ(resolve_dos_destination("new.txt"), 0);
  expect_where({0, 'F', ".", "new.txt"}, "new.txt");
  EXPECT_FALSE(is_directory("new.txt"));

  copying("ONE");
  EXPECT_EQ(resolve_dos_destination("dir\\new.txt"), 0);
  expect_where({0, 'F', "dir", "new.txt"}, "dir\\new.txt");
}

TEST_F(DosPaths, NewDestinationForManyFilesIsMadeADirectory) {
  EXPECT_EQ(resolve_dos_destination("new"), 0);  // the whole disk
  expect_where({0, 'D', "new", "new"}, "new");
  EXPECT_TRUE(is_directory("new"));

  // The parent "dir" exists, so with a wildcard the missing last component becomes the directory.
  copying("DATA*");
  EXPECT_EQ(resolve_dos_destination("dir\\sub"), 0);
  expect_where({0, 'D', "dir\\sub", "sub"}, "dir\\sub");
  EXPECT_TRUE(is_directory("dir/sub"));

  EXPECT_EQ(resolve_dos_destination("made\\"), 0);  // a trailing separator names a directory
  expect_where({0, 'D', "made", ""}, "made\\");
  EXPECT_TRUE(is_directory("made"));
}

// Differs from "dir\sub" above in that the parent is missing too. Only the parent is made, and the
// last component becomes a file name even though DATA* can match many files.
TEST_F(DosPaths, AMissingParentIsMadeForTheNamedFile) {
  copying("DATA*");
  EXPECT_EQ(resolve_dos_destination("parent/all.txt"), 0);
  expect_where({0, 'F', "parent", "all.txt"}, "parent/all.txt");
  EXPECT_TRUE(is_directory("parent"));
  EXPECT_FALSE(is_directory("parent/all.txt"));
}

TEST_F(DosPaths, DestinationsThatCannotBeUsed) {
  EXPECT_EQ(resolve_dos_destination("file.txt\\x"), ERR_DOS_PATH_MISSING);
  EXPECT_EQ(g_message_path, "file.txt");
  // Only one missing level can be made: "one\two" needs "one" first, so the call fails and leaves
  // nothing behind.
  EXPECT_EQ(resolve_dos_destination("one\\two\\x"), ERR_DOS_MKDIR);
  EXPECT_FALSE(is_directory("one"));
}

TEST_F(DosPaths, APathThatCannotBeExaminedIsAnAccessError) {
  // Following the link fails with a loop error rather than "not found", so this path must not be
  // reported as missing.
  ASSERT_EQ(symlink("loop", dir_.file("loop").c_str()), 0);  // a link to itself
  EXPECT_EQ(resolve_dos_destination("loop\\x"), ERR_DOS_ACCESS);
  EXPECT_EQ(resolve_dos_source("loop\\x"), ERR_DOS_ACCESS);
  // Changed last, because the expectations above depend on the value left by reset_run_options.
  g_run.command_line = 0;  // the menu reports it as an unusable path
  EXPECT_EQ(resolve_dos_destination("loop\\x"), -1);
  EXPECT_EQ(resolve_dos_source("loop\\x"), -1);
}

TEST_F(DosPaths, Sources) {
  struct Case {
    const char* path;
    Where where;
    const char* message_path;
  };
  // A missing file reports the path as given, but a bad directory reports only the directory part:
  // "nodir\*.TXT" gives "nodir". A plain file used as the directory, as in "file.txt\*", counts as
  // a missing path.
  for (const Case& c : {
           Case{"*.TXT", {0, 0, ".", "*.TXT"}, ""},
           Case{"dir\\f?le.*", {0, 0, "dir", "f?le.*"}, ""},
           Case{"dir", {0, 'D', "dir", "dir"}, ""},
           Case{"dir\\file.txt", {0, 'F', "dir", "file.txt"}, ""},
           Case{"file.txt", {0, 'F', ".", "file.txt"}, ""},
           Case{kLongFile.c_str(), {0, 'F', ".", kLongFile.c_str()}, ""},
           Case{"nothing.txt", {ERR_DOS_FILE_MISSING, 0, "", ""}, "nothing.txt"},
           Case{"nodir\\*.TXT", {ERR_DOS_PATH_MISSING, 0, "", ""}, "nodir"},
           Case{"file.txt\\*", {ERR_DOS_PATH_MISSING, 0, "", ""}, "file.txt"},
           Case{"fifo", {ERR_DOS_ACCESS, 0, "", ""}, ""},
           Case{"[a-]", {-1, 0, "", ""}, ""},
       }) {
    reset_run_options();
    // Rows that expect an empty message path would otherwise see the one left by an earlier
    // failure.
    g_message_path.clear();
    EXPECT_EQ(resolve_dos_source(c.path), c.where.result) << c.path;
    EXPECT_EQ(g_message_path, c.message_path) << c.path;
    expect_where(c.where, c.path);
    if (c.where.result == 0 && c.where.into == 0) {
      EXPECT_EQ(g_run.dos_dir, c.where.dos_dir) << c.path;
      EXPECT_EQ(g_run.dos_pattern.has_wildcard, 1) << c.path;
    }
  }
}

// The cut drops the separator but keeps a colon, and keeps the separator when it is the root:
// "C:\OUT\F.TXT" gives "C:\OUT", while "\X" gives "\" and "C:\" stays whole with an empty name.
TEST(SplitDosPath, CutsAtTheLastSeparatorOrColon) {
  struct Case {
    const char* path;
    bool has_directory;
    const char* directory;
    const char* name;
  };
  for (const Case& c :
       {Case{"X", false, "", "X"}, Case{"C:X", true, "C:", "X"}, Case{"C:\\", true, "C:\\", ""},
        Case{"\\X", true, "\\", "X"}, Case{"A\\B\\", true, "A\\B", ""},
        Case{"a/b\\c", true, "a/b", "c"}, Case{"C:\\OUT\\F.TXT", true, "C:\\OUT", "F.TXT"}}) {
    DosPathParts parts = split_dos_path(c.path);
    EXPECT_EQ(parts.has_directory, c.has_directory) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
}

}  // namespace

}  // namespace zor
