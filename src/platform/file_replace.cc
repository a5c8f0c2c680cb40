// Temporary file and rename, with the fsyncs that make the rename safe.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/disk_hooks.h"

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool make_temp_beside(const std::string& path, std::string* temp, std::string* error) {
  std::string::size_type slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string name = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                     "." + base + ".XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  int fd = mkstemp(buffer.data());
  if (fd < 0) {
    *error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  *temp = buffer.data();
  return true;
}

void discard_temp(const std::string& temp) { unlink(temp.c_str()); }

namespace {

bool fsync_path(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool replace_with_temp(const std::string& temp, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& what) {
    *error = what;
    discard_temp(temp);
    return false;
  };
  if (!fsync_path(temp, O_RDONLY)) return fail("cannot flush " + temp + ": " + std::strerror(errno));
  struct stat st{};
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (chmod(temp.c_str(), mode) != 0) return fail("cannot set the permissions of " + temp + ": " + std::strerror(errno));
  if (disk_fault_refuses_save()) return fail("the image could not be replaced (injected fault)");
  if (rename(temp.c_str(), path.c_str()) != 0) {
    return fail("cannot rename " + temp + " to " + path + ": " + std::strerror(errno));
  }
  fsync_path(folder_of(path), O_RDONLY | O_DIRECTORY);
  return true;
}
