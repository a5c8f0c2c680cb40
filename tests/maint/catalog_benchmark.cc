// Benchmark: zortool ZORCAT on a flat 3 1/2-inch high-density image whose 1024-entry directory is
// full, against the same image with an empty directory. Prints the time per entry; the goal is
// well under a millisecond.
//   catalog_benchmark [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/bench_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "volume/test_media.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

constexpr int kEntries = 1024;

// The fastest of `runs` runs of ZORCAT A: on `image`, in milliseconds.
double best_run_ms(const std::string& image, int runs, std::size_t want_lines) {
  DriveEnvironment e = drive_environment({{"ZOR_A", image}});
  BenchRun run{
      .program = ZORTOOL_PATH, .args = {"ZORCAT", "A:"}, .env = e.env, .unset_env = e.unset};
  TempDir out;
  run.stdout_path = out.file("out");
  run.stderr_path = out.file("err");
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    BenchResult r = bench_run(run);
    if (r.status != 0 || split_lines(read_file(run.stdout_path)).size() != want_lines) {
      std::fprintf(stderr, "catalog failed (status %d): %s\n", r.status,
                   read_file(run.stderr_path).c_str());
      std::exit(1);
    }
    best = std::min(best, r.wall_ms);
  }
  return best;
}

}  // namespace

}  // namespace zor

int main(int argc, char** argv) {
  using namespace zor;
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const MediumKind medium{4, 1};
  TempDir dir;
  VolumeBuilder full(medium.total_blocks(), kEntries / 8, "BENCH ");
  for (int i = 0; i < kEntries; ++i) full.append("FILE" + std::to_string(i), 2);
  write_medium(full.bytes, medium, "flat", dir.file("full.img"));
  write_medium(VolumeBuilder(medium.total_blocks(), kEntries / 8, "BENCH ").bytes, medium, "flat",
               dir.file("empty.img"));

  // Standard output: the identification (3 lines), the heading (4) and one line per entry.
  double empty_ms = best_run_ms(dir.file("empty.img"), runs, 7);
  double full_ms = best_run_ms(dir.file("full.img"), runs, 7 + kEntries);
  double per_entry_us = (full_ms - empty_ms) * 1000.0 / kEntries;
  std::printf("ZORCAT of a full %d-entry directory on a flat %s image (best of %d runs)\n",
              kEntries, medium.name().c_str(), runs);
  std::printf("  whole run %.2f ms, empty directory %.2f ms\n", full_ms, empty_ms);
  std::printf("  %.2f us per entry (%.2f us per entry counting the whole run)\n", per_entry_us,
              full_ms * 1000.0 / kEntries);
  return 0;
}
