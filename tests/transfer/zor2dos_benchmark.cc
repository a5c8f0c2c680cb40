// Benchmark: peak memory of zortool ZOR2DOS and zor2dos copying one file of 100 KB, 1 MB and
// 1.5 MB (the whole data area of the largest PC medium, 6160 blocks), as an image and as text.
// The figure should not grow with the file: the copy streams 32 blocks at a time.
//   zor2dos_benchmark
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bench_run.h"
#include "transfer/zor_disk.h"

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
      const char* folder;
    } copies[] = {
        {"zortool image", ZORTOOL_PATH, {"ZOR2DOS", "A:", "img", "IMAGE"}, "img"},
        {"zortool NORIX text", ZORTOOL_PATH, {"ZOR2DOS", "A:", "text"}, "text"},
        {"zor2dos NORIX text", ZOR2DOS_PATH, {"A:", "z2d"}, "z2d"},
    };
    for (const Copy& c : copies) {
      std::string made = dir.file(c.folder);
      BenchResult m = bench_run_with_peak({.program = c.program,
                                           .args = c.args,
                                           .env = {{"ZOR_A", dir.file("a.img")}},
                                           .cwd = dir.path()},
                                          [&] { std::filesystem::remove_all(made); });
      if (m.status != 0) {
        std::printf("%s failed with status %d\n", c.what, m.status);
        return 1;
      }
      std::printf("%-8s %-22s %12ld %10.1f\n", size.name, c.what, m.peak_kb, m.wall_ms);
    }
  }
  return 0;
}
