// Two programs on one image: each command locks its image for its whole run, shared when it only
// reads and exclusive when it writes, waits a while for a conflicting lock, and then gives up
// with a message naming the image. Writers that wait for each other lose nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

#include "transfer/zor_disk.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

// A lock another program holds on a file, here taken by the test.
class HeldLock {
 public:
  HeldLock(const std::string& path, int operation) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, operation | LOCK_NB), 0);
  }
  ~HeldLock() { close(fd_); }

 private:
  int fd_;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ConcurrentUse : public ::testing::Test {
 protected:
  void SetUp() override { ZorDisk().file("KEEP", TYPE_NORIX, "kept\n", 5).save(image()); }
  std::string image() const { return dir.file("a.img"); }
  ProgramResult zortool(std::vector<std::string> args, const std::string& wait_ms = "300") {
    return run_zortool(dir, image(), std::move(args), {{"ZOR_LOCK_WAIT_MS", wait_ms}});
  }
  TempDir dir;
};

TEST_F(ConcurrentUse, AConflictingLockIsWaitedForThenRefusedByName) {
  const std::string before = read_file(image());
  write_file(dir.file("NEW.TXT"), "new\n");
  const std::string busy =
      "A: " + image() + " is in use by another program; try again when it has finished";
  {
    // A writer elsewhere: readers and writers both give up after the wait.
    HeldLock writer(image(), LOCK_EX);
    for (std::vector<std::string> args : {std::vector<std::string>{"ZORCAT", "A:"},
                                          {"DOS2ZOR", "NEW.TXT", "A:"},
                                          {"ZOR2DOS", "A:", "out"}}) {
      SCOPED_TRACE(args[0]);
      ProgramResult r = zortool(args);
      EXPECT_EQ(r.status, 255);
      EXPECT_TRUE(
          contains(r.err, "A: " + image() + " is in use by another program; waiting for it\n"))
          << r.err;
      EXPECT_TRUE(contains(r.err, busy + "\n")) << r.err;
      EXPECT_FALSE(contains(r.out, "file(s) have been copied")) << r.out;
    }
    ProgramResult z = run_zor2dos(dir, image(), {"A:", "out2"}, {{"ZOR_LOCK_WAIT_MS", "300"}});
    EXPECT_EQ(z.status, 255);
    EXPECT_TRUE(contains(z.err, busy)) << z.err;
  }
  {
    // Readers elsewhere: another reader goes ahead, a writer gives up.
    HeldLock reader(image(), LOCK_SH);
    EXPECT_EQ(zortool({"ZORCAT", "A:"}).status, 0);
    EXPECT_EQ(zortool({"ZOR2DOS", "A:", "out"}).status, 0);
    ProgramResult w = zortool({"DOS2ZOR", "NEW.TXT", "A:"});
    EXPECT_EQ(w.status, 255);
    EXPECT_TRUE(contains(w.err, busy)) << w.err;
  }
  EXPECT_EQ(read_file(image()), before);
  // Free again: the writer goes ahead.
  EXPECT_EQ(zortool({"DOS2ZOR", "NEW.TXT", "A:"}).status, 0);
}

// Three DOS2ZOR runs on one image at once, each copying a folder of files: each waits for the
// one before, and every file of all three is on the image afterwards, byte for byte. (Three, as
// an image replaced by a new file leaves the second writer holding the lock of the old file: a
// third must not take the new one meanwhile.)
void three_writers(TempDir& dir, const std::string& image) {
  const int kFiles = 30;
  const std::vector<std::string> folders = {"a", "b", "c"};
  auto source = [&](const std::string& folder, int i) {
    return dir.file(folder + "/" + folder + std::to_string(i));
  };
  for (const std::string& folder : folders) {
    ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0777), 0);
    for (int i = 0; i < kFiles; ++i)
      write_file(source(folder, i),
                 std::string(300 + 37 * i, static_cast<char>('a' + i % 26)) + "\n");
  }
  std::vector<std::pair<std::string, std::string>> env = {{"ZOR_LOCK_WAIT_MS", "20000"}};
  std::vector<std::future<ProgramResult>> runs;
  for (const std::string& folder : folders)
    runs.push_back(std::async(std::launch::async, [&, folder] {
      return run_zortool(dir, image, {"DOS2ZOR", folder, "A:", "IMAGE"}, env);
    }));
  for (auto& run : runs) {
    ProgramResult r = run.get();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(r.out, std::to_string(kFiles) + " file(s) have been copied.")) << r.out;
  }
  ProgramResult back = run_zortool(dir, image, {"ZOR2DOS", "A:", "back", "IMAGE"});
  ASSERT_EQ(back.status, 0) << back.err;
  for (const std::string& folder : folders) {
    for (int i = 0; i < kFiles; ++i) {
      std::string name = std::string(1, static_cast<char>(folder[0] - 32)) + std::to_string(i);
      std::string original = read_file(source(folder, i));
      // IMAGE copies whole blocks: the file's bytes, then the rest of its last block.
      EXPECT_EQ(read_file(dir.file("back/" + name)).substr(0, original.size()), original) << name;
    }
  }
}

TEST_F(ConcurrentUse, WritersOnAFlatImageLoseNothing) { three_writers(dir, image()); }

TEST_F(ConcurrentUse, WritersOnAnImdImageLoseNothing) {
  // The IMD image is replaced by a new file at the end of each run.
  const std::string imd = dir.file("a.imd");
  ProgramResult init = run_zortool(dir, imd, {"ZORINIT", "A:", "/M3", "/D112"}, {}, "\nn\n");
  ASSERT_EQ(init.status, 0) << init.err;
  three_writers(dir, imd);
}

}  // namespace

namespace {

// An external drive's image takes the same lock for the command that uses it.
TEST(ConcurrentUseExternal, AnExternalImageIsLockedLikeAPcImage) {
  TempDir dir;
  const std::string image = dir.file("ext.img");
  const std::vector<std::pair<std::string, std::string>> env = {{"ZOR_KORBUS", "700=" + image},
                                                                {"ZOR_LOCK_WAIT_MS", "300"}};
  ProgramResult init = run_zortool(dir, "", {"ZORINIT", "700:", "/M3", "/D112"}, env, "\nn\n");
  ASSERT_EQ(init.status, 0) << init.err;
  write_file(dir.file("NEW.TXT"), "new\n");
  const std::string busy = image + " is in use by another program; try again when it has finished";
  {
    HeldLock writer(image, LOCK_EX);
    ProgramResult r = run_zortool(dir, "", {"ZORCAT", "700:"}, env);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(contains(r.err, busy)) << r.err;
  }
  {
    HeldLock reader(image, LOCK_SH);
    EXPECT_EQ(run_zortool(dir, "", {"ZORCAT", "700:"}, env).status, 0);
    const std::string before = read_file(image);
    ProgramResult w = run_zortool(dir, "", {"DOS2ZOR", "NEW.TXT", "700:"}, env);
    EXPECT_EQ(w.status, 255);
    EXPECT_TRUE(contains(w.err, busy)) << w.err;
    EXPECT_EQ(read_file(image), before);
  }
  EXPECT_EQ(run_zortool(dir, "", {"DOS2ZOR", "NEW.TXT", "700:"}, env).status, 0);
}

}  // namespace

}  // namespace zor
