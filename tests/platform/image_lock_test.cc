// The image lock: shared locks together, exclusive alone, a bounded wait, and a lock that follows
// the image when the program it waited for replaced the file.
#include "platform/image_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include "support/temp_dir.h"

namespace zor {

namespace {

using namespace std::chrono_literals;

ImageLock::Result take(ImageLock& lock, const std::string& path, bool exclusive, int wait_ms = 0) {
  std::string message;
  return lock.acquire(path, exclusive, wait_ms, nullptr, &message);
}

TEST(ImageLock, SharedLocksGoTogetherAnExclusiveOneGoesAlone) {
  TempDir dir;
  const std::string path = dir.file("a.imd");
  write_file(path, "image");
  ImageLock first, second, writer;
  EXPECT_EQ(take(first, path, false), ImageLock::kLocked);
  EXPECT_EQ(take(second, path, false), ImageLock::kLocked);
  std::string message;
  bool waited = false;
  EXPECT_EQ(writer.acquire(
                path, true, 100, [&] { waited = true; }, &message),
            ImageLock::kBusy);
  EXPECT_TRUE(waited);
  EXPECT_EQ(message, path + " is in use by another program; try again when it has finished");
  first.release();
  second.release();
  EXPECT_EQ(take(writer, path, true), ImageLock::kLocked);
  EXPECT_TRUE(writer.holds(path));
  EXPECT_EQ(take(first, path, false), ImageLock::kBusy);
  // A path that names nothing yet has nothing to lock.
  EXPECT_EQ(take(first, dir.file("new.imd"), true), ImageLock::kNoFile);
}

TEST(ImageLock, AWaiterWhoseImageWasReplacedLocksTheNewFile) {
  TempDir dir;
  const std::string path = dir.file("a.imd");
  write_file(path, "old");
  ImageLock saver;
  ASSERT_EQ(take(saver, path, true), ImageLock::kLocked);

  // A second program waits on the old file...
  std::promise<void> waiting;
  ImageLock waiter;
  auto result = std::async(std::launch::async, [&] {
    std::string message;
    return waiter.acquire(
        path, true, 10000, [&] { waiting.set_value(); }, &message);
  });
  waiting.get_future().wait();
  // ...the first replaces the image and ends, while a third has locked the new file.
  write_file(dir.file("new"), "new");
  ASSERT_EQ(std::rename(dir.file("new").c_str(), path.c_str()), 0);
  int third = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(third, LOCK_EX | LOCK_NB), 0);
  saver.release();
  EXPECT_EQ(result.wait_for(300ms), std::future_status::timeout) << "went ahead beside the third";
  close(third);
  EXPECT_EQ(result.get(), ImageLock::kLocked);
  EXPECT_TRUE(waiter.holds(path));
}

}  // namespace

}  // namespace zor
