// A real small file system for the tests of a full or read-only disk: a tmpfs mounted on a
// folder, unmounted at the end. Mounting needs the right to; mounted() tells whether it worked.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>

#include <string>

namespace zor {

class TinyFileSystem {
 public:
  TinyFileSystem(const std::string& path, const char* options) : path_(path) {
    mkdir(path.c_str(), 0777);
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
  }
  ~TinyFileSystem() {
    if (mounted_) umount(path_.c_str());
  }
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  void make_read_only() { mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr); }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace zor
