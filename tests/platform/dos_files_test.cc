// DOS paths as host paths.
#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zor {

namespace {

TEST(DosHostPath, SeparatorsAndDriveLetters) {
  struct Case {
    const char* dos;
    const char* host;
  };
  // A single letter and its colon are dropped, and what remains is relative unless it starts with
  // a separator: "c:out" becomes "out", while "C:" leaves nothing and becomes ".". EXP1: and 1:
  // are not drive letters, so they stay part of the name.
  for (const Case& c :
       {Case{"C:\\OUT\\F.TXT", "/OUT/F.TXT"}, Case{"c:out", "out"}, Case{"C:", "."}, Case{"", "."},
        Case{"a\\b/c", "a/b/c"}, Case{"\\", "/"}, Case{"EXP1:X", "EXP1:X"}, Case{"1:X", "1:X"}}) {
    EXPECT_EQ(dos_host_path(c.dos), c.host) << c.dos;
  }
}

TEST(DosFile, ReadsWholeChunksUntilTheEndAndSeeksBack) {
  TempDir dir;
  std::string bytes(20000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  write_file(dir.file("data.bin"), bytes);
  DosFile file;
  ASSERT_EQ(file.open_read(dir.file("data.bin")), 0);
  EXPECT_EQ(file.size(), 20000);
  std::vector<uint8_t> chunk(8192);
  std::string back;
  // Declared outside the loop so that its last value can be checked: 0 is the end of the file, and
  // a failed read would show as another value.
  long n;
  std::vector<long> counts;
  while ((n = file.read(chunk.data(), chunk.size())) > 0) {
    counts.push_back(n);
    back.append(reinterpret_cast<const char*>(chunk.data()), static_cast<std::size_t>(n));
  }
  EXPECT_EQ(n, 0);
  // Only the last chunk is short: 8192 + 8192 + 3616 = 20000.
  EXPECT_EQ(counts, (std::vector<long>{8192, 8192, 3616}));
  EXPECT_EQ(back, bytes);
  ASSERT_EQ(file.seek(512), 0);
  ASSERT_EQ(file.read(chunk.data(), 4), 4);
  EXPECT_EQ(chunk[0], static_cast<uint8_t>(512 * 7));
  file.close();
  EXPECT_EQ(file.read(chunk.data(), 4), DOS_ERROR_BAD_HANDLE);
}

TEST(DosFile, FailuresComeBackAsDosErrorClasses) {
  TempDir dir;
  write_file(dir.file("plain"), "x");
  DosFile file;
  EXPECT_EQ(file.open_read(dir.file("missing")), DOS_ERROR_FILE_NOT_FOUND);
  // The file exists but is used as a folder, so the path is reported missing and not the file.
  EXPECT_EQ(file.open_read(dir.file("plain") + "\\inside"), DOS_ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(file.is_open());
  struct Case {
    int host;
    DosFileError dos;
  };
  // A used-up quota counts as a full disk, and an I/O error comes back as the general class.
  for (const Case& c : {Case{EACCES, DOS_ERROR_ACCESS_DENIED}, Case{EROFS, DOS_ERROR_WRITE_PROTECT},
                        Case{ENOSPC, DOS_ERROR_DISK_FULL}, Case{EDQUOT, DOS_ERROR_DISK_FULL},
                        Case{EBADF, DOS_ERROR_BAD_HANDLE}, Case{EIO, DOS_ERROR_GENERAL}})
    EXPECT_EQ(dos_error_from_errno(c.host), c.dos) << c.host;
}

}  // namespace

}  // namespace zor
