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
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100;
constexpr uint32_t kFlatBytes = 1474560;  // 80 cylinders, 2 heads, 18 sectors of 512 bytes
constexpr uint32_t kVolumeBlocks = 5544;  // the 77 data cylinders of the medium

struct Command {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
  std::string cwd;
};

// Runs `c` with no input and its output thrown away; its exit status (-1 when it did not exit).
int spawn(const Command& c, const std::vector<std::string>& prefix = {}) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (const auto& [name, value] : c.env) setenv(name.c_str(), value.c_str(), 1);
    if (!c.cwd.empty() && chdir(c.cwd.c_str()) != 0) _exit(126);
    std::vector<std::string> words = prefix;
    words.push_back(c.program);
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Wall time of one run in milliseconds; exits the benchmark when the command fails. The file
// system is synced first (not timed), so a run's flushes write its own data only, not what the
// set-up or the other tool's runs left in the cache.
double timed(const Command& c) {
  sync();
  auto start = std::chrono::steady_clock::now();
  int status = spawn(c);
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) {
    std::fprintf(stderr, "copy_benchmark: %s %s failed (status %d)\n", c.program.c_str(),
                 c.args.empty() ? "" : c.args[0].c_str(), status);
    std::exit(1);
  }
  return ms;
}

// Peak resident memory in kB of one run, measured by GNU time as the program's parent.
long peak_kb(const Command& c, const std::string& scratch) {
  std::string out = scratch + "/time.out";
  if (spawn(c, {"/usr/bin/time", "-f", "%M", "-o", out}) != 0) return -1;
  return std::atol(read_file(out).c_str());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
  if (spawn({"mformat", {"-C", "-f", "1440", "-i", fat_blank, "::"}, {}, ""}) != 0) {
    std::fprintf(stderr, "copy_benchmark: mformat failed (is mtools installed?)\n");
    return 1;
  }

  std::string zor_image = root + "/zor.img";
  std::string fat_image = root + "/fat.img";
  std::string out = root + "/out";
  std::vector<std::pair<std::string, std::string>> zor_env = {{"ZORTOOLRC", "/dev/null"},
                                                              {"ZOR_A", zor_image},
                                                              {"ZOR_DISK_FAULT", ""},
                                                              {"ZOR_DOS_FAULT", ""},
                                                              {"ZOR_DISK_TRACE", ""}};
  std::vector<std::pair<std::string, std::string>> fat_env = {{"MTOOLSRC", "/dev/null"},
                                                              {"MTOOLS_SKIP_CHECK", "1"}};
  const char* other = std::getenv("ZORTOOL");
  const std::string zortool = other && *other ? other : ZORTOOL_PATH;
  Command zor_on{zortool, {"DOS2ZOR", "src", "A:", "IMAGE"}, zor_env, root};
  Command zor_off{zortool, {"ZOR2DOS", "A:", "out", "IMAGE"}, zor_env, root};
  std::vector<std::string> fat_sources;
  for (const auto& e : fs::directory_iterator(sources)) fat_sources.push_back(e.path().string());
  std::sort(fat_sources.begin(), fat_sources.end());
  std::vector<std::string> on_args = {"-i", fat_image};
  on_args.insert(on_args.end(), fat_sources.begin(), fat_sources.end());
  on_args.push_back("::");
  Command fat_on{"mcopy", on_args, fat_env, root};
  Command fat_off{"mcopy", {"-i", fat_image, "::*", "out/"}, fat_env, root};

  std::map<std::string, std::vector<double>> ms;
  std::map<std::string, long> peak;
  auto note_peak = [&](const std::string& key, long kb) { peak[key] = std::max(peak[key], kb); };
  for (int run = 0; run < runs; ++run) {
    // Alternate which tool goes first, so neither always meets a warmer cache.
    for (int turn = 0; turn < 2; ++turn) {
      bool zor = (run + turn) % 2 == 0;
      const std::string& blank = zor ? zor_blank : fat_blank;
      const std::string& image = zor ? zor_image : fat_image;
      const Command& on = zor ? zor_on : fat_on;
      const Command& off = zor ? zor_off : fat_off;
      std::string who = zor ? "zortool" : "mtools";
      fs::copy_file(blank, image, fs::copy_options::overwrite_existing);
      ms[who + " on"].push_back(timed(on));
      if (!zor)
        ms["synced on"].push_back(ms[who + " on"].back() + timed({"sync", {image}, {}, root}));
      reset_folder(out);
      ms[who + " off"].push_back(timed(off));
      if (!zor)
        ms["synced off"].push_back(ms[who + " off"].back() +
                                   timed({"sync", {"-f", out}, {}, root}));
      check_same(source_data, out, who.c_str());
      // The memory runs repeat the same copies under GNU time.
      fs::copy_file(blank, image, fs::copy_options::overwrite_existing);
      note_peak(who + " on", peak_kb(on, root));
      reset_folder(out);
      note_peak(who + " off", peak_kb(off, root));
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
