// Bytes the menu writes to its terminal: the first paint of the main menu, one highlight move,
// and one catalog page. Run by hand: build/tests/menu/menu_benchmark. It prints its figures
// (goals: a highlight move under 200 bytes, the first paint under 8 KB).
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

int g_master = -1;

// Reads what the program writes until it has been quiet for `quiet_ms`; the bytes read.
std::string drain(int quiet_ms) {
  std::string out;
  char buf[8192];
  for (;;) {
    pollfd p{g_master, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return out;
    ssize_t n = read(g_master, buf, sizeof buf);
    if (n <= 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

std::size_t step(const char* keys, const char* what) {
  if (keys && write(g_master, keys, std::char_traits<char>::length(keys)) < 0) return 0;
  std::size_t bytes = drain(300).size();
  std::printf("%-28s %7zu bytes\n", what, bytes);
  std::fflush(stdout);
  return bytes;
}

}  // namespace

}  // namespace zor

int main() {
  using namespace zor;
  TempDir dir;
  VolumeBuilder v(1056, 4, "BENCH ");
  for (int i = 1; i <= 30; ++i) v.append("FILE" + std::to_string(i), 1);
  write_file(dir.file("a.img"), std::string(v.bytes.begin(), v.bytes.end()));

  winsize size{25, 80, 0, 0};
  pid_t child = forkpty(&g_master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("ZORTOOLRC", "/dev/null", 1);
    setenv("ZOR_A", dir.file("a.img").c_str(), 1);
    setenv("ZOR_NOMOUSE", "1", 1);
    execl(ZORTOOL_PATH, "zortool", static_cast<char*>(nullptr));
    _exit(127);
  }
  step(nullptr, "first paint of the main menu");
  step("\x1b[B", "one highlight move");
  step("\x1b[B\r", "(catalog form opened)");
  step("\x1b[15~", "one catalog page");
  step("\x1b[15~", "(second page)");
  step("\x1b[19~", "(CONTINUE)");
  step("\x1b[19~", "(back to the main menu)");
  step("\x1b", "(out)");
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) {
    std::printf("zortool did not leave with Esc\n");
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
  }
  return 0;
}
