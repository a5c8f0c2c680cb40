// Benchmark: 100 files of 2-12 KB onto a fresh 1,474,560-byte flat image and all of them off again
// into an empty folder, zortool (DOS2ZOR dir A: IMAGE, ZOR2DOS A: dir IMAGE) side by side with
// mtools (mcopy on a FAT image made by mformat -C -f 1440). The runs are interleaved; the table
// gives the medians of the wall times, their ratio and the peak resident memory of each program
// (GNU time's %M, time being the program's only parent, so the figure is the program's own).
// mcopy leaves its data in the page cache; zortool puts it on the disk before it reports
// success. Each timed run starts with nothing waiting to be written. The column "mtools+sync" adds
// what the data costs to get there after mcopy: sync(1) of the image (onto the volume) or of the
// folder's file system (off the volume).
//   copy_benchmark [RUNS] [FOLDER]      (5 runs; the folder defaults to the system's temporary one)
// ZORTOOL names another zortool to measure (an older build, say).
// Every run's copies are checked: the files that come off hold what went on.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/bench_run.h"
#include "support/temp_dir.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100;
constexpr uint32_t kFlatBytes = 1474560;  // 80 cylinders, 2 heads, 18 sectors of 512 bytes
constexpr uint32_t kVolumeBlocks = 5544;  // the 77 data cylinders of the medium

// Wall time of one run in milliseconds; exits the benchmark when the command fails. A copy
// (`settled`) starts on a synced file system (not timed), so its flushes write its own data only,
// not what the set-up or the other tool's runs left in the cache.
double timed(const BenchRun& c, bool settled = true) {
  if (settled) sync();
  BenchResult r = bench_run(c);
  if (r.status != 0) {
    std::fprintf(stderr, "copy_benchmark: %s %s failed (status %d)\n", c.program.c_str(),
                 c.args.empty() ? "" : c.args[0].c_str(), r.status);
    std::exit(1);
  }
  return r.wall_ms;
}

// Peak resident memory in kB of one run of `c`; -1 when it failed.
long peak_kb(BenchRun c) {
  c.measure_peak = true;
  BenchResult r = bench_run(c);
  return r.status == 0 ? r.peak_kb : -1;
}

void reset_folder(const std::string& path) {
  fs::remove_all(path);
  fs::create_directories(path);
}

// The contents of the files of a folder, sorted: names change on the way (8.3 and 10-letter
// names), the data must not.
std::vector<std::string> contents_of(const std::string& folder) {
  std::vector<std::string> all;
  for (const auto& e : fs::directory_iterator(folder)) all.push_back(read_file(e.path().string()));
  std::sort(all.begin(), all.end());
  return all;
}

void check_same(const std::vector<std::string>& sources, const std::string& folder,
                const char* who) {
  if (contents_of(folder) != sources) {
    std::fprintf(stderr, "copy_benchmark: the files %s copied off differ from the sources\n", who);
    std::exit(1);
  }
}

}  // namespace

}  // namespace zor

int main(int argc, char** argv) {
  using namespace zor;
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string base = argc > 2 ? argv[2] : "";
  TempDir temp;
  std::string root = base.empty() ? temp.path() : base + "/copy_benchmark";
  if (!base.empty()) reset_folder(root);
  std::string sources = root + "/src";
  reset_folder(sources);

  // The files: 2-12 KB of text lines, each file different.
  std::mt19937 random(15);
  std::vector<std::string> source_data;
  for (int i = 0; i < kFiles; ++i) {
    std::size_t size = 2048 + random() % (10 * 1024 + 1);
    std::string data;
    while (data.size() < size)
      data += "line " + std::to_string(random()) + " of file " + std::to_string(i) + "\n";
    data.resize(size);
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    write_file(sources + "/" + name, data);
    source_data.push_back(data);
  }
  std::sort(source_data.begin(), source_data.end());

  // The empty volumes, made once and copied for every run.
  std::string zor_blank = root + "/blank.img";
  VolumeBuilder volume(kVolumeBlocks);
  std::string bytes(volume.bytes.begin(), volume.bytes.end());
  bytes.resize(kFlatBytes, '\0');
  write_file(zor_blank, bytes);
  std::string fat_blank = root + "/blank-fat.img";
  if (bench_run({.program = "mformat", .args = {"-C", "-f", "1440", "-i", fat_blank, "::"}})
          .status != 0) {
    std::fprintf(stderr, "copy_benchmark: mformat failed (is mtools installed?)\n");
    return 1;
  }

  std::string zor_image = root + "/zor.img";
  std::string fat_image = root + "/fat.img";
  std::string out = root + "/out";
  std::vector<std::pair<std::string, std::string>> zor_env = {{"ZOR_A", zor_image}};
  std::vector<std::pair<std::string, std::string>> fat_env = {{"MTOOLSRC", "/dev/null"},
                                                              {"MTOOLS_SKIP_CHECK", "1"}};
  const char* other = std::getenv("ZORTOOL");
  const std::string zortool = other && *other ? other : ZORTOOL_PATH;
  BenchRun zor_on{
      .program = zortool, .args = {"DOS2ZOR", "src", "A:", "IMAGE"}, .env = zor_env, .cwd = root};
  BenchRun zor_off{
      .program = zortool, .args = {"ZOR2DOS", "A:", "out", "IMAGE"}, .env = zor_env, .cwd = root};
  std::vector<std::string> fat_sources;
  for (const auto& e : fs::directory_iterator(sources)) fat_sources.push_back(e.path().string());
  std::sort(fat_sources.begin(), fat_sources.end());
  std::vector<std::string> on_args = {"-i", fat_image};
  on_args.insert(on_args.end(), fat_sources.begin(), fat_sources.end());
  on_args.push_back("::");
  BenchRun fat_on{.program = "mcopy", .args = on_args, .env = fat_env, .cwd = root};
  BenchRun fat_off{
      .program = "mcopy", .args = {"-i", fat_image, "::*", "out/"}, .env = fat_env, .cwd = root};

  std::map<std::string, std::vector<double>> ms;
  std::map<std::string, long> peak;
  auto note_peak = [&](const std::string& key, long kb) { peak[key] = std::max(peak[key], kb); };
  for (int run = 0; run < runs; ++run) {
    // Alternate which tool goes first, so neither always meets a warmer cache.
    for (int turn = 0; turn < 2; ++turn) {
      bool zor = (run + turn) % 2 == 0;
      const std::string& blank = zor ? zor_blank : fat_blank;
      const std::string& image = zor ? zor_image : fat_image;
      const BenchRun& on = zor ? zor_on : fat_on;
      const BenchRun& off = zor ? zor_off : fat_off;
      std::string who = zor ? "zortool" : "mtools";
      fs::copy_file(blank, image, fs::copy_options::overwrite_existing);
      ms[who + " on"].push_back(timed(on));
      if (!zor)
        ms["synced on"].push_back(ms[who + " on"].back() +
                                  timed({.program = "sync", .args = {image}, .cwd = root}, false));
      reset_folder(out);
      ms[who + " off"].push_back(timed(off));
      if (!zor)
        ms["synced off"].push_back(
            ms[who + " off"].back() +
            timed({.program = "sync", .args = {"-f", out}, .cwd = root}, false));
      check_same(source_data, out, who.c_str());
      // The memory runs repeat the same copies under GNU time.
      fs::copy_file(blank, image, fs::copy_options::overwrite_existing);
      note_peak(who + " on", peak_kb(on));
      reset_folder(out);
      note_peak(who + " off", peak_kb(off));
    }
  }

  std::printf("%d files of 2-12 KB, %d interleaved runs, medians; folder %s; %s\n", kFiles, runs,
              root.c_str(), zortool.c_str());
  std::printf("%-9s %11s %10s %6s %17s %6s %16s %15s\n", "copy", "zortool ms", "mtools ms", "ratio",
              "mtools+sync ms", "ratio", "zortool peak kB", "mtools peak kB");
  double zor_total = 0, fat_total = 0, synced_total = 0;
  for (const char* dir : {"on", "off"}) {
    double z = median(ms[std::string("zortool ") + dir]);
    double f = median(ms[std::string("mtools ") + dir]);
    double synced = median(ms[std::string("synced ") + dir]);
    zor_total += z;
    fat_total += f;
    synced_total += synced;
    std::printf("%-9s %11.1f %10.1f %6.2f %17.1f %6.2f %16ld %15ld\n", dir, z, f, z / f, synced,
                z / synced, peak[std::string("zortool ") + dir],
                peak[std::string("mtools ") + dir]);
  }
  std::printf("%-9s %11.1f %10.1f %6.2f %17.1f %6.2f\n", "together", zor_total, fat_total,
              zor_total / fat_total, synced_total, zor_total / synced_total);
  return 0;
}
