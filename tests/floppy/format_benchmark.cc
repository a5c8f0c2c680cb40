// Benchmark: a full ZORINIT of a 3 1/2-inch high-density disk into an IMD image, as a user runs
// it. Prints the CPU time zortool took and what happened to the image's folder meanwhile, which
// shows the image written once, at the end, through a temporary file renamed over it.
//   format_benchmark [path to zortool]
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/bench_run.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

// Runs zortool ZORINIT A: `options` with A: mapped to `image` and "\nn\n" as the keys.
BenchResult run_zorinit(const std::string& zortool, const std::string& dir,
                        const std::string& image, const std::vector<std::string>& options) {
  std::string keys = dir + "/keys";
  write_file(keys, "\nn\n");
  BenchRun run{.program = zortool, .args = {"ZORINIT", "A:"}, .env = {{"ZOR_A", image}}};
  run.args.insert(run.args.end(), options.begin(), options.end());
  run.stdin_path = keys;
  return bench_run(run);
}

// The events of the folder since the watch began, one line per event.
std::vector<std::string> folder_events(int fd) {
  std::vector<std::string> lines;
  alignas(inotify_event) char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (char* p = buffer; p < buffer + n;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      std::string name = e->len ? e->name : "";
      const char* what = (e->mask & IN_CREATE)        ? "created"
                         : (e->mask & IN_MOVED_TO)    ? "renamed to"
                         : (e->mask & IN_CLOSE_WRITE) ? "closed after writing"
                                                      : "written";
      if (lines.empty() || lines.back() != std::string(what) + " " + name)
        lines.push_back(std::string(what) + " " + name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  return lines;
}

}  // namespace

}  // namespace zor

int main(int argc, char** argv) {
  using namespace zor;
  std::string zortool = argc > 1 ? argv[1] : ZORTOOL_PATH;
  TempDir dir;
  std::string image = dir.file("hd.imd");
  for (const char* when : {"new image", "existing image"}) {
    int fd = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(fd, dir.path().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
    struct stat before {};
    bool existed = stat(image.c_str(), &before) == 0;
    BenchResult m = run_zorinit(zortool, dir.path(), image, {"/M4", "/S1"});
    struct stat after {};
    stat(image.c_str(), &after);
    std::printf(
        "ZORINIT A: /M4 /S1 into an IMD image (%s): status %d, CPU %.1f ms, elapsed %.1f ms, "
        "image %lld bytes%s\n",
        when, m.status, m.cpu_ms, m.wall_ms, static_cast<long long>(after.st_size),
        existed && before.st_ino != after.st_ino ? ", replaced (new inode)" : "");
    for (const std::string& line : folder_events(fd))
      if (line.find("keys") == std::string::npos) std::printf("  %s\n", line.c_str());
    close(fd);
  }
  return 0;
}
