// Benchmark: peak resident memory of zortool DOS2ZOR copying a 1 KB, a 1 MB and a 1.5 MB file
// onto the largest volume a PC drive holds (a flat 3 1/2-inch high-density image with 1024-byte
// sectors, 6160 blocks), as an image and as text. The memory must not grow with the file.
//   dos2zor_benchmark
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "volume/test_media.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

const MediumKind kMedium{4, 3};

struct Run {
  int status = -1;
  long max_rss_kb = 0;
  double seconds = 0;
};

// Runs zortool with drive A: on `image`, output thrown away; its status, peak memory and time.
Run run_zortool(const std::string& image, const std::string& folder,
                const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("ZORTOOLRC", "/dev/null", 1);
    setenv("ZOR_A", image.c_str(), 1);
    for (const char* name : {"ZOR_B", "ZOR_EXP1", "ZOR_EXP2", "ZOR_DISK_FAULT", "ZOR_DISK_TRACE"})
      unsetenv(name);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(ZORTOOL_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZORTOOL_PATH, argv.data());
    _exit(127);
  }
  Run run;
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.max_rss_kb = usage.ru_maxrss;
  run.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return run;
}

// Writes the source file and an empty volume, in a child process of its own: a child forked to
// run zortool counts the memory of its parent in its peak until the exec, so the parent must not
// have held the fixtures.
void prepare(const std::string& image, const std::string& file, std::size_t size) {
  pid_t pid = fork();
  if (pid != 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return;
  }
  // Lines of text that stay the same size when converted (CR LF kept), so the text copy fits too.
  std::string content;
  while (content.size() < size) content += "The quick brown fox jumps over the lazy dog\r\n";
  content.resize(size);
  write_file(file, content);
  write_medium(VolumeBuilder(kMedium.total_blocks(), 2, "BENCH ").bytes, kMedium, "flat", image);
  _exit(0);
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
      prepare(image, dir.file("FILE.TXT"), size);
      Run r = run_zortool(image, dir.path(), {"DOS2ZOR", "FILE.TXT", "A:", mode});
      if (r.status != 0) {
        std::fprintf(stderr, "DOS2ZOR %s of %zu bytes failed with status %d\n", mode, size,
                     r.status);
        return 1;
      }
      std::printf("  %8zu bytes %-5s  peak %6ld KiB  cpu %.3f s\n", size, mode, r.max_rss_kb,
                  r.seconds);
    }
  }
  return 0;
}
