// flock(2) with a bounded wait and the check that the locked file is still the one the path names.
#include "platform/image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace zor {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void ImageLock::release() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor of the open file drops its lock
  fd_ = -1;
}

bool ImageLock::holds(const std::string& path) const {
  struct stat now {};
  return fd_ >= 0 && stat(path.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
}

ImageLock::Result ImageLock::acquire(const std::string& path, bool exclusive, int wait_ms,
                                     const std::function<void()>& on_wait, std::string* message) {
  release();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  bool waiting = false;
  for (;;) {
    // O_NONBLOCK: a drive device opens without waiting for a disk.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT) return kNoFile;
      *message = "cannot open " + path + ": " + std::strerror(errno);
      return kFailed;
    }
    int r;
    while ((r = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB)) != 0 &&
           errno == EWOULDBLOCK) {
      if (std::chrono::steady_clock::now() >= deadline) {
        close(fd);
        *message = path + " is in use by another program; try again when it has finished";
        return kBusy;
      }
      if (!waiting && on_wait) on_wait();
      waiting = true;
      std::this_thread::sleep_for(kPollInterval);
    }
    if (r != 0) {
      *message = "cannot lock " + path + ": " + std::strerror(errno);
      close(fd);
      return kFailed;
    }
    struct stat locked {};
    struct stat named {};
    if (fstat(fd, &locked) == 0 && stat(path.c_str(), &named) == 0 && same_file(locked, named)) {
      fd_ = fd;
      device_ = locked.st_dev;
      inode_ = locked.st_ino;
      return kLocked;
    }
    // The program that held the lock replaced the image (or removed it): lock what is there now.
    close(fd);
  }
}

}  // namespace zor
