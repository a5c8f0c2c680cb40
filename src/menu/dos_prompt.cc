// The spare block and the DOS command prompt (see dos_prompt.h).
#include "menu/dos_prompt.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "menu/list_picker.h"
#include "menu/screen.h"
#include "platform/console.h"

namespace zor {

// Runs one shell command from inside the full-screen menu and then puts the screen back.
// reserve_spare_memory has to succeed first, because dos_command_prompt saves the screen in that
// block and returns at once without it. The prompt edits g_dos_command, passes the trimmed line to
// run_shell_line, which forks and waits, and then goes back to g_menu_directory. g_dos_prompt_open
// keeps a second prompt from opening inside the first and overwriting the saved screen.
char g_dos_command[80];
std::string g_menu_directory = ".";

namespace {

constexpr std::size_t kSpareBytes = 12288;
// The screen copy must fit below this offset. The list of 512 entries of 16 bytes takes the other
// 8192 bytes: 4096 + 8192 = 12288, the whole block.
constexpr std::size_t kListOffset = 4096;
uint8_t* g_spare = nullptr;

constexpr const char* kPressAnyKey = "-- Press any key to continue -- ";
constexpr const char* kHelp =
    "Type a DOS command. To run the command, press [EXECUTE DOS CMD] or the [Enter]\n"
    "key. To cancel the command, press [CANCEL DOS CMD] or the [Esc] key.";
constexpr int kPromptRow = 18;
constexpr int kPromptCol = 15;
constexpr int kPromptLength = 63;

void show_help(const char* text) {
  bios_scroll_up(20, 0, 22, kVideoCols - 1, 0, ATTR_SOFT_KEY_BOX);
  put_text(20, 0, ATTR_SOFT_KEY_BOX, text);
}

}  // namespace

bool reserve_spare_memory() {
  if (g_spare) return true;
  g_spare = new (std::nothrow) uint8_t[kSpareBytes];
  if (g_spare) return true;
  console_write(1, "Warning: there is not enough memory to make DOS calls.\n");
  console_write(1, kPressAnyKey);
  console_read_key();
  return false;
}

void release_spare_memory() {
  delete[] g_spare;
  // Cleared because the other functions take a non-null pointer as proof that the block exists.
  g_spare = nullptr;
}

bool spare_memory_available() { return g_spare != nullptr; }
VideoCell* spare_screen() { return reinterpret_cast<VideoCell*>(g_spare); }
char* spare_list() { return g_spare ? reinterpret_cast<char*>(g_spare + kListOffset) : nullptr; }

std::string run_shell_line(const std::string& line) {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  // Flushed before the fork so that output still buffered here appears ahead of the command's own.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return "The DOS command could not be started.";
  if (pid == 0) {
    // The line is the shell's one argument: it is never pasted into another command.
    signal(SIGINT, SIG_DFL);
    // Ignored signals stay ignored across exec, so the defaults are restored for the command to be
    // stoppable.
    signal(SIGTERM, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    execl(shell, shell, "-c", line.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied from
    // the menu process.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "The DOS command could not be started.";
  }
  // A shell also returns 127 for an unknown command; only when the shell itself cannot be executed
  // is this reported as a failure to start.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && access(shell, X_OK) != 0)
    return std::string("The DOS command could not be started: no shell ") + shell + ".";
  if (WIFSIGNALED(status))
    return "The DOS command was stopped by signal " + std::to_string(WTERMSIG(status)) + ".";
  return std::string();
}

void dos_command_prompt() {
  if (!g_spare || g_dos_prompt_open) return;
  g_dos_prompt_open = true;
  mouse_hide();
  int cursor_row = 0;
  int cursor_col = 0;
  bios_read_cursor(&cursor_row, &cursor_col);
  int shown_set = shown_soft_key_set();
  save_rect(0, 0, kVideoRows, kVideoCols, spare_screen());
  if (menu_mouse_present()) mouse_show();

  draw_box(17, 1, 1, 76, attr_popup());
  put_text(kPromptRow, 2, attr_popup(), "DOS command: ");
  show_help(kHelp);
  // Pads the kept line with blanks to 79 characters, so the editor finds no NUL inside its field.
  for (std::size_t i = strnlen(g_dos_command, 79); i < 79; ++i) g_dos_command[i] = ' ';
  g_dos_command[79] = '\0';
  show_soft_keys(18);
  EditField field{kPromptRow,   kPromptCol,         g_dos_command, kPromptLength,
                  attr_popup(), FILTER_DOS_COMMAND, std::nullopt};
  int key = edit_line(0, field);
  std::string line =
      trim_trailing_blanks(std::string_view(g_dos_command, strnlen(g_dos_command, kPromptLength)));
  // Any other key skips the run, but the typed text stays in g_dos_command for the next prompt.
  if (key == KEY_F5 && !line.empty()) {
    mouse_hide();
    video_suspend();
    std::string failure = run_shell_line(line);
    if (!failure.empty()) console_write(1, failure + "\n");
    if (chdir(g_menu_directory.c_str()) != 0) {
      // The folder has gone: the menu stays where the command left it.
    }
    console_write(1, kPressAnyKey);
    console_resume();
    console_read_key();
    video_resume();
    mark_list_stale();
  }
  g_dos_prompt_open = false;
  restore_rect(0, 0, kVideoRows, kVideoCols, spare_screen());
  set_shown_soft_key_set(shown_set);  // its labels came back with the screen
  bios_set_cursor(cursor_row, cursor_col);
  if (menu_mouse_present()) mouse_show();
  video_flush();
}

}  // namespace zor
