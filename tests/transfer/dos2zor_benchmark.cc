// Benchmark: peak resident memory of zortool DOS2ZOR copying a 1 KB, a 1 MB and a 1.5 MB file
// onto the largest volume a PC drive holds (a flat 3 1/2-inch high-density image with 1024-byte
// sectors, 6160 blocks), as an image and as text. The memory must not grow with the file.
//   dos2zor_benchmark
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bench_run.h"
#include "support/temp_dir.h"
#include "volume/test_media.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

const MediumKind kMedium{4, 3};

// Writes the source file and an empty volume.
void prepare(const std::string& image, const std::string& file, std::size_t size) {
  // Lines of text that stay the same size when converted (CR LF kept), so the text copy fits too.
  std::string content;
  while (content.size() < size) content += "The quick brown fox jumps over the lazy dog\r\n";
  content.resize(size);
  write_file(file, content);
  write_medium(VolumeBuilder(kMedium.total_blocks(), 2, "BENCH ").bytes, kMedium, "flat", image);
}

}  // namespace

}  // namespace zor

int main() {
  using namespace zor;
  TempDir dir;
  const std::string image = dir.file("hd.img");
  std::printf("DOS2ZOR onto a flat %s image (%u blocks): peak resident memory of zortool\n",
              kMedium.name().c_str(), kMedium.total_blocks());
  for (std::size_t size : {std::size_t{1024}, std::size_t{1024 * 1024}, std::size_t{1536 * 1024}}) {
    for (const char* mode : {"IMAGE", "NORX"}) {
      BenchResult r = bench_run_with_peak({.program = ZORTOOL_PATH,
                                           .args = {"DOS2ZOR", "FILE.TXT", "A:", mode},
                                           .env = {{"ZOR_A", image}},
                                           .cwd = dir.path()},
                                          [&] { prepare(image, dir.file("FILE.TXT"), size); });
      if (r.status != 0) {
        std::fprintf(stderr, "DOS2ZOR %s of %zu bytes failed with status %d\n", mode, size,
                     r.status);
        return 1;
      }
      std::printf("  %8zu bytes %-5s  peak %6ld KiB  cpu %.3f s\n", size, mode, r.peak_kb,
                  r.cpu_ms / 1000.0);
    }
  }
  return 0;
}
