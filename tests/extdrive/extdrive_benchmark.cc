// Benchmark, run by hand: ZOR2DOS of a 32 MB file from an external fixed-disk image (through
// the TD70 driver, the KORBUS library and the emulated chip) next to cp of the same bytes, with
// the peak memory of each from /usr/bin/time -f %M.
//   extdrive_benchmark [runs] [--callgrind[=PROFILE]]
// With --callgrind the ZOR2DOS run is repeated once under valgrind's callgrind, and the
// instructions it executed are printed per byte copied (a figure that a loaded machine does not
// disturb); =PROFILE keeps the profile for callgrind_annotate.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bench_run.h"
#include "transfer/zor_disk.h"

namespace zor {

namespace {

// Runs `args` in `dir` under GNU time for its peak memory; standard output goes to /dev/null,
// standard error to dir/messages.
BenchResult run(const TempDir& dir, const std::vector<std::string>& args, bool peak = true) {
  BenchRun r{.program = args[0],
             .args = {args.begin() + 1, args.end()},
             .env = {{"ZORTOOLRC", dir.file("rc")}},
             .cwd = dir.path()};
  r.stderr_path = dir.file("messages");
  r.measure_peak = peak;
  return bench_run(r);
}

// The instruction total of a callgrind profile (its "totals:" line), or -1.
long long callgrind_total(const std::string& profile) {
  std::ifstream in(profile);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("totals: ", 0) == 0) return std::atoll(line.c_str() + 8);
  return -1;
}

}  // namespace

}  // namespace zor

int main(int argc, char** argv) {
  using namespace zor;
  int runs = 3;
  bool callgrind = false;
  std::string keep_profile;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--callgrind", 0) == 0) {
      callgrind = true;
      if (a.size() > 12 && a[11] == '=') keep_profile = std::filesystem::absolute(a.substr(12));
    } else {
      runs = std::max(1, std::atoi(a.c_str()));
    }
  }
  constexpr uint32_t kFileBytes = 32 * 1024 * 1024;
  constexpr uint32_t kDiskBlocks = kFileBytes / 256 + 4096;  // a 33 MB fixed disk
  TempDir dir;
  std::string data(kFileBytes, '\0');
  for (uint32_t i = 0; i < kFileBytes; ++i) data[i] = static_cast<char>(i * 2654435761u >> 24);
  ZorDisk disk(kDiskBlocks);
  disk.file("BIG", TYPE_NORIX, data, 0x20200100);
  disk.save(dir.file("fixed.img"));
  write_file(dir.file("big.bin"), data);
  write_file(dir.file("rc"), "drive 700: file=fixed.img\n");
  std::filesystem::create_directories(dir.file("out"));

  struct Copy {
    const char* what;
    std::vector<std::string> args;
    const char* result;
  } copies[] = {
      {"zortool ZOR2DOS 700:BIG", {ZORTOOL_PATH, "ZOR2DOS", "700:BIG", "out", "IMAGE"}, "out/BIG"},
      {"cp", {"/bin/cp", "big.bin", "copy.bin"}, "copy.bin"},
  };
  std::printf("%-26s %10s %10s %12s\n", "copy of 32 MB", "best ms", "median ms", "peak RSS kB");
  double best[2] = {};
  for (int c = 0; c < 2; ++c) {
    std::vector<double> times;
    long peak = 0;
    for (int r = 0; r < runs; ++r) {
      std::remove(dir.file(copies[c].result).c_str());
      BenchResult m = run(dir, copies[c].args);
      if (m.status != 0) {
        std::printf("%s failed with status %d\n", copies[c].what, m.status);
        return 1;
      }
      times.push_back(m.wall_ms);
      peak = std::max(peak, m.peak_kb);
    }
    std::string copied = read_file(dir.file(copies[c].result));
    if (copied.substr(0, kFileBytes) != data) {
      std::printf("%s: the copy (%zu bytes) differs from the file\n%s", copies[c].what,
                  copied.size(), read_file(dir.file("messages")).c_str());
      return 1;
    }
    best[c] = *std::min_element(times.begin(), times.end());
    std::printf("%-26s %10.1f %10.1f %12ld\n", copies[c].what, best[c], median(times), peak);
  }
  std::printf("ratio (best zortool / best cp): %.1f; goal: within 10x, peak under 8192 kB\n",
              best[0] / best[1]);
  if (callgrind) {
    std::string profile = dir.file("callgrind.out");
    std::remove(dir.file(copies[0].result).c_str());
    std::vector<std::string> args = {"/usr/bin/valgrind", "--tool=callgrind",
                                     "--callgrind-out-file=" + profile};
    args.insert(args.end(), copies[0].args.begin(), copies[0].args.end());
    BenchResult m = run(dir, args, false);
    long long total = callgrind_total(profile);
    if (m.status != 0 || total < 0) {
      std::printf("callgrind run failed with status %d\n", m.status);
      return 1;
    }
    std::printf("zortool ZOR2DOS under callgrind: %lld instructions, %.1f per byte copied\n", total,
                static_cast<double>(total) / kFileBytes);
    if (!keep_profile.empty())
      std::filesystem::copy_file(profile, keep_profile,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  return 0;
}
