/*
 * Host-side plumbing built on POSIX calls: descriptors 0 and 1 are redirected, input bytes become
 * argument strings, and host files live in one temporary folder per process. A harness writes into
 * that folder and empties it between inputs, so the folder itself stays while its contents go.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void quiet_standard_streams() {
  int null = open("/dev/null", O_RDWR);
  if (null < 0) return;
  dup2(null, 0);
  dup2(null, 1);
  close(null);
}

std::vector<std::string> arguments(const uint8_t* data, std::size_t size, std::size_t most) {
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size && args.size() < most; ++i) {
    if (data[i] == '\n') {
      args.push_back(current);
      current.clear();
    } else if (current.size() < 200) {
      current += static_cast<char>(data[i]);
    }
  }
  // A last line without a newline still counts unless it is empty: "A\n\nB" gives "A", "" and "B",
  // but "A\n" gives just "A".
  if (!current.empty() && args.size() < most) args.push_back(current);
  return args;
}

std::vector<std::string_view> views(const std::vector<std::string>& strings) {
  // The views point into the caller's strings, so `strings` must outlive them unchanged.
  return std::vector<std::string_view>(strings.begin(), strings.end());
}

const std::string& scratch_folder() {
  static const std::string folder = [] {
    struct stat st {};
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string name = base + "/zorkit-fuzz-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    return name;
  }();
  return folder;
}

void empty_folder(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    // A failed unlink is taken to mean a subfolder, which must be emptied before rmdir can remove
    // it.
    if (unlink(path.c_str()) != 0) {
      empty_folder(path);
      rmdir(path.c_str());
    }
  }
  closedir(d);
}

bool write_file(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz
