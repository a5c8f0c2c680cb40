// Benchmark: peak memory of zortool ZOR2DOS and zor2dos copying one file of 100 KB, 1 MB and
// 1.5 MB (the whole data area of the largest PC medium, 6160 blocks), as an image and as text.
// The figure should not grow with the file: the copy streams 32 blocks at a time.
//   zor2dos_benchmark
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "transfer/zor_disk.h"

namespace zor {

namespace {

struct Measured {
  long max_rss_kb = 0;
  double ms = 0;
  int status = -1;
};

Measured run(const std::string& program, const TempDir& dir, const std::string& image,
             const std::vector<std::string>& args) {
  auto start = std::chrono::steady_clock::now();
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr) ||
        !freopen("/dev/null", "r", stdin))
      _exit(126);
    setenv("ZORTOOLRC", "/dev/null", 1);
    setenv("ZOR_A", image.c_str(), 1);
    for (const char* name : {"ZOR_B", "ZOR_EXP1", "ZOR_EXP2", "ZOR_DOS_FAULT", "ZOR_DISK_FAULT"})
      unsetenv(name);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Measured m;
  rusage usage{};
  wait4(pid, &m.status, 0, &usage);
  m.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  m.max_rss_kb = usage.ru_maxrss;
  return m;
}

}  // namespace

}  // namespace zor

int main() {
  using namespace zor;
  constexpr uint32_t kLargestMedium = 6160;  // 10 x 1024-byte sectors per track, both sides
  constexpr uint32_t kDataBlocks = kLargestMedium - 2 - 14;
  struct Size {
    const char* name;
    uint32_t bytes;
  } sizes[] = {{"100 KB", 100 * 1024}, {"1 MB", 1024 * 1024}, {"1.5 MB", kDataBlocks * 256}};
  std::printf("%-8s %-22s %12s %10s\n", "file", "copy", "peak RSS kB", "ms");
  for (const Size& size : sizes) {
    TempDir dir;
    std::string data(size.bytes, '\0');
    for (uint32_t i = 0; i < size.bytes; ++i)
      data[i] = (i % 61 == 60) ? '\n' : static_cast<char>('a' + i % 26);
    ZorDisk disk(kLargestMedium);
    disk.file("BIG", TYPE_NORIX, data, size.bytes);
    disk.save(dir.file("a.img"));
    struct Copy {
      const char* what;
      const char* program;
      std::vector<std::string> args;
    } copies[] = {
        {"zortool image", ZORTOOL_PATH, {"ZOR2DOS", "A:", "img", "IMAGE"}},
        {"zortool NORIX text", ZORTOOL_PATH, {"ZOR2DOS", "A:", "text"}},
        {"zor2dos NORIX text", ZOR2DOS_PATH, {"A:", "z2d"}},
    };
    for (const Copy& c : copies) {
      Measured m = run(c.program, dir, dir.file("a.img"), c.args);
      if (m.status != 0) {
        std::printf("%s failed with status %d\n", c.what, m.status);
        return 1;
      }
      std::printf("%-8s %-22s %12ld %10.1f\n", size.name, c.what, m.max_rss_kb, m.ms);
    }
  }
  return 0;
}
