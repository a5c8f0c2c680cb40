// Writes reach the image so that a failure never leaves a half-written one: flat images in place
// sector by sector, libdsk images through a temporary file renamed at shutdown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bios_disk.h"
#include "platform/disk_hooks.h"
#include "support/disk_images.h"
#include "support/temp_dir.h"
#include "support/tiny_file_system.h"

namespace zor {

namespace {

// A file of `bytes` bytes with nothing allocated.
int truncate_new(const std::string& path, off_t bytes) {
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) return -1;
  int r = ftruncate(fd, bytes);
  close(fd);
  return r;
}

class WriteSafety : public ::testing::Test {
 protected:
  void TearDown() override {
    disk_service_shutdown();
    disk_fault_clear();
    dos_set_disk_table_vector(bios_own_disk_table());
  }

  void start(const std::string& path, bool readonly = false) {
    DriveMap map;
    map.drive[0].path = path;
    map.drive[0].readonly = readonly;
    std::string error;
    ASSERT_EQ(disk_service_start_with(map, &error), 0) << error;
    dos_set_disk_table_vector(table_);  // the service starts with the BIOS's own table
    disk_set_media_type(0, 1);
  }

  // Writes sectors 0..count-1 of cylinder 0, head 0 with the byte `value`; returns the AX values.
  std::vector<int> write_sectors(int count, uint8_t value) {
    std::vector<uint8_t> data(256, value);
    std::vector<int> ax;
    for (int s = 0; s < count; ++s) ax.push_back(bios_disk_write(0, 0, 0, s, 1, data.data()));
    return ax;
  }

  std::vector<std::string> folder_entries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename());
    return names;
  }

  uint8_t table_[11] = {0xDF, 0x02, 0x25, 1, 16, 24, 0xFF, 0x2C, 0xFF, 0x0F, 0x08};
  TempDir dir;
};

TEST_F(WriteSafety, FlatImageTakesEachSectorInPlaceUpToAFailingWrite) {
  const std::string path = dir.file("a.img");
  write_image(make_disk(zor_layout(1, 1)), path, "flat");
  start(path);
  DiskFault fault;
  fault.function = DISK_WRITE;
  fault.nth = 3;
  fault.from_then_on = true;
  disk_fault_add(fault);
  EXPECT_EQ(write_sectors(4, 0x11), (std::vector<int>{0x0001, 0x0001, 0x2000, 0x2000}));
  // Before any shutdown: the file already holds the two sectors that were written, and only them.
  std::string content = read_file(path);
  ASSERT_EQ(content.size(), 270336u);
  EXPECT_EQ(content.substr(0, 512), std::string(512, 0x11));
  EXPECT_EQ(content.substr(512, 512), std::string(512, '\xE5'));
}

// Within one request of the floppy driver the file takes a run of consecutive sectors at once:
// at the end of the request, or when a sector elsewhere comes first. The calls and their answers
// are those of the same writes outside a request.
TEST_F(WriteSafety, FlatImageTakesARequestsRunOfSectorsAtItsEnd) {
  const std::string path = dir.file("a.img");
  const std::string blank(270336, '\xE5');
  write_image(make_disk(zor_layout(1, 1)), path, "flat");
  ASSERT_EQ(read_file(path), blank);
  auto write = [](int sector, uint8_t value) {
    std::vector<uint8_t> data(256, value);
    return bios_disk_write(0, 0, 0, sector, 1, data.data());
  };
  auto sectors = [&](int first, int count) {
    return read_file(path).substr(first * 256, count * 256);
  };
  start(path);
  disk_trace_start();
  bios_disk_request_begin(0);
  EXPECT_EQ(write(0, 0x11), 0x0001);
  EXPECT_EQ(write(1, 0x22), 0x0001);
  EXPECT_EQ(sectors(0, 2), blank.substr(0, 512)) << "the run waits";
  EXPECT_EQ(write(5, 0x33), 0x0001);
  EXPECT_EQ(sectors(0, 2), std::string(256, 0x11) + std::string(256, 0x22))
      << "out before sector 5";
  EXPECT_EQ(write(6, 0x44), 0x0001);
  EXPECT_EQ(sectors(5, 2), blank.substr(0, 512));
  EXPECT_EQ(bios_disk_request_end(0), DISK_OK);
  EXPECT_EQ(sectors(5, 2), std::string(256, 0x33) + std::string(256, 0x44));
  std::vector<std::string> in_request = disk_trace_lines();

  disk_service_shutdown();
  write_image(make_disk(zor_layout(1, 1)), path, "flat");
  start(path);
  disk_trace_start();
  for (auto [sector, value] : {std::pair{0, 0x11}, {1, 0x22}, {5, 0x33}, {6, 0x44}})
    write(sector, static_cast<uint8_t>(value));
  EXPECT_EQ(disk_trace_lines(), in_request);
  EXPECT_EQ(sectors(5, 1), std::string(256, 0x33)) << "outside a request each sector goes at once";
  disk_trace_stop();
}

// A run the host refuses at the end of its request (a sparse image on a full disk): the request
// ends in a failure, and the save reports that the image lacks what was written.
TEST_F(WriteSafety, ARunTheHostRefusesFailsItsRequestAndTheSave) {
  TinyFileSystem fs(dir.file("tiny"), "size=16k");
  if (!fs.mounted()) GTEST_SKIP() << "mounting a tmpfs needs privileges this run does not have";
  const std::string path = dir.file("tiny/a.img");
  ASSERT_EQ(truncate_new(path, 270336), 0);  // all holes: every write needs a new page
  std::string filler(16 * 1024, 'x');
  write_file(dir.file("tiny/filler"), filler);  // the disk filled up, as far as it goes
  start(path);
  bios_disk_request_begin(0);
  std::vector<uint8_t> data(256, 0x55);
  for (int s = 0; s < 16; ++s) EXPECT_EQ(bios_disk_write(0, 0, 0, s, 1, data.data()), 0x0001);
  EXPECT_EQ(bios_disk_request_end(0), DISK_CONTROLLER_FAILURE);
  disk_service_shutdown();
  EXPECT_TRUE(disk_service_save_failed());
}

// A track formatted to a layout no flat image holds cannot be saved; the message says whether
// the file took writes in its own layout before.
TEST_F(WriteSafety, FlatImageThatCannotTakeANewLayoutSaysWhatItHolds) {
  for (bool write_first : {false, true}) {
    SCOPED_TRACE(write_first ? "a sector written first" : "only the format");
    const std::string path = dir.file("a.img");
    write_image(make_disk(zor_layout(1, 1)), path, "flat");
    const std::string original = read_file(path);
    start(path);
    if (write_first) {
      EXPECT_EQ(write_sectors(1, 0x77), (std::vector<int>{0x0001}));
    }
    uint8_t table[11] = {0xDF, 0x02, 0x25, 2, 9, 24, 0xFF, 0x2C, 0xFF, 0x0F, 0x08};  // 9 x 512
    dos_set_disk_table_vector(table);
    std::vector<uint8_t> ids;
    for (uint8_t n = 1; n <= 9; ++n) ids.insert(ids.end(), {5, 0, n, 2});
    EXPECT_EQ(bios_disk_format(0, 5, 0, 9, ids.data()) >> 8, 0);
    testing::internal::CaptureStderr();
    disk_service_shutdown();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(disk_service_save_failed());
    EXPECT_NE(said.find(write_first
                            ? "the file holds what was written in its own layout, the rest is lost"
                            : "the file is left as it was"),
              std::string::npos)
        << said;
    EXPECT_EQ(read_file(path) == original, !write_first);
  }
}

TEST_F(WriteSafety, LibdskImageChangesOnlyAtShutdownThroughARename) {
  const std::string path = dir.file("a.imd");
  write_image(make_disk(zor_layout(1, 1)), path, "imd");
  const std::string original = read_file(path);
  start(path);
  EXPECT_EQ(write_sectors(2, 0x22), (std::vector<int>{0x0001, 0x0001}));
  EXPECT_EQ(read_file(path), original) << "untouched until the command ends";
  disk_service_shutdown();
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"a.imd"});
  TestDisk saved = read_image(path);
  EXPECT_EQ(saved.sector(0, 0, 1)->data, std::vector<uint8_t>(256, 0x22));
  EXPECT_EQ(saved.sector(0, 0, 2)->data, std::vector<uint8_t>(256, 0xE5));
}

// Where a libdsk image is saved: through a symbolic link into the file it names, into the one
// file of several hard links, and keeping owner, group and mode.
TEST_F(WriteSafety, LibdskImageIsSavedIntoTheFileThePathNames) {
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0777), 0);
  const std::string real = dir.file("real/a.imd");
  write_image(make_disk(zor_layout(1, 1)), real, "imd");
  const std::string link = dir.file("link.imd");
  ASSERT_EQ(symlink("real/a.imd", link.c_str()), 0);
  const std::string twin = dir.file("twin.imd");
  ASSERT_EQ(::link(real.c_str(), twin.c_str()), 0);
  const uid_t other_user = geteuid() == 0 ? 4321 : geteuid();  // only root gives files away
  const gid_t other_group = geteuid() == 0 ? 4321 : getegid();
  ASSERT_EQ(chown(real.c_str(), other_user, other_group), 0);
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(stat(real.c_str(), &before), 0);

  auto save_through = [&](const std::string& path, uint8_t value) {
    start(path);
    EXPECT_EQ(write_sectors(1, value), (std::vector<int>{0x0001}));
    disk_service_shutdown();
    EXPECT_EQ(read_image(real).sector(0, 0, 0)->data, std::vector<uint8_t>(256, value));
    EXPECT_EQ(read_file(twin), read_file(real)) << "the hard link holds the same content";
  };
  save_through(link, 0x33);
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  save_through(twin, 0x44);
  save_through(real, 0x55);
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, before.st_ino) << "a file of two names keeps its inode";
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(st.st_uid, other_user);
  EXPECT_EQ(st.st_gid, other_group);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // With one name left, the image is replaced by a new file, which takes owner, group and mode.
  ASSERT_EQ(unlink(twin.c_str()), 0);
  start(link);
  write_sectors(1, 0x66);
  disk_service_shutdown();
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, before.st_ino);
  EXPECT_EQ(st.st_uid, other_user);
  EXPECT_EQ(st.st_gid, other_group);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_image(real).sector(0, 0, 0)->data, std::vector<uint8_t>(256, 0x66));
  EXPECT_EQ(folder_entries().size(), 2u) << "real/ and link.imd, no temporary file";
}

// Temporary files an earlier save left when it was killed go once the image is locked for
// writing; what only looks like one, or one a live program holds locked, stays.
TEST_F(WriteSafety, StaleTemporaryFilesOfTheImageGoUnderTheLock) {
  const std::string path = dir.file("a.imd");
  write_image(make_disk(zor_layout(1, 1)), path, "imd");
  for (const char* name :
       {".a.imd.Xy12Zq", ".a.imd.held01", ".a.imd.bak", ".a.imd.Xy12Z", ".b.imd.Xy12Zq"})
    write_file(dir.file(name), "left over");
  ASSERT_EQ(symlink("a.imd", dir.file(".a.imd.link01").c_str()), 0);
  int held = open(dir.file(".a.imd.held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  start(path);
  EXPECT_EQ(bios_disk_read(0, 0, 0, 0, 1, std::vector<uint8_t>(256).data()), 0x0001);
  std::vector<std::string> names = folder_entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".a.imd.Xy12Z", ".a.imd.bak", ".a.imd.held01",
                                             ".a.imd.link01", ".b.imd.Xy12Zq", "a.imd"}));
  close(held);
}

TEST_F(WriteSafety, FailedSaveLeavesTheImageAsItWasAndNoTemporaryFile) {
  const std::string path = dir.file("a.ldbs");
  write_image(make_disk(zor_layout(1, 1)), path, "ldbs");
  const std::string original = read_file(path);
  start(path);
  DiskFault fault;
  fault.function = DISK_SAVE;
  disk_fault_add(fault);
  write_sectors(1, 0x33);
  ::testing::internal::CaptureStderr();
  disk_service_shutdown();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("A: the changes could not be saved"), std::string::npos) << err;
  EXPECT_EQ(read_file(path), original);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"a.ldbs"});
}

TEST_F(WriteSafety, ReadonlyMappingProtectsTheDisk) {
  for (const char* name : {"a.img", "a.imd"}) {
    const std::string path = dir.file(name);
    write_image(make_disk(zor_layout(1, 1)), path, std::string(name) == "a.img" ? "flat" : "imd");
    const std::string original = read_file(path);
    start(path, true);
    EXPECT_EQ(write_sectors(1, 0x44), std::vector<int>{0x0300}) << name;
    disk_service_shutdown();
    EXPECT_EQ(read_file(path), original) << name;
  }
}

TEST_F(WriteSafety, UnusableMappingsLeaveTheDriveEmptyWithAMessage) {
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    std::string path;
    const char* expected;
  } cases[] = {
      {dir.file("folder"), "is a folder, not a disk image"},
      {dir.file("no/such/x.imd"), "does not exist"},
  };
  for (const Case& c : cases) {
    start(c.path);
    ::testing::internal::CaptureStderr();
    uint8_t buffer[256];
    EXPECT_EQ(bios_disk_read(0, 0, 0, 0, 1, buffer), 0x8000) << c.path;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.path), std::string::npos) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    disk_service_shutdown();
  }
}

TEST_F(WriteSafety, BlankDiskCreatesNoFileUnlessFormatted) {
  const std::string path = dir.file("blank.imd");
  start(path);
  ::testing::internal::CaptureStderr();
  uint8_t buffer[256];
  EXPECT_EQ(bios_disk_read(0, 0, 0, 0, 1, buffer), 0x0200);
  EXPECT_EQ(bios_disk_write(0, 0, 0, 0, 1, buffer), 0x0200);
  disk_service_shutdown();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one hint line: " << err;
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

}  // namespace zor
