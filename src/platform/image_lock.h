// Advisory locks on disk images and drive devices, so that two programs never work on one
// medium at the same time: shared for commands that only read it, exclusive for those that
// write. The lock is flock(2) on the file itself, held from before the medium is read until
// after its changes are saved.
//
// An image is saved by renaming a new file over it, so a program that waited for the lock may
// find it holds the lock of a file that is no longer the image: it then locks the new one.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace zor {

class ImageLock {
 public:
  enum Result {
    kLocked,  // held
    kNoFile,  // the path names nothing yet (a blank disk): there is nothing to lock
    kBusy,    // another program kept a conflicting lock for the whole wait; *message says so
    kFailed,  // the file cannot be opened or the file system takes no locks; *message says why
  };

  ImageLock() = default;
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;
  ~ImageLock() { release(); }

  // Locks the file `path` names (through symbolic links), waiting up to `wait_ms` milliseconds
  // while another program holds a lock that conflicts; `on_wait` is called once when the wait
  // begins. A lock already held is given up first.
  Result acquire(const std::string& path, bool exclusive, int wait_ms,
                 const std::function<void()>& on_wait, std::string* message);
  // True while a lock is held on the file `path` names now.
  bool holds(const std::string& path) const;
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace zor
