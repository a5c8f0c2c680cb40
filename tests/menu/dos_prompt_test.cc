// The DOS command prompt in process: the line runs through the shell, the screen comes back cell
// for cell, a cancelled line is kept for next time, and a shell that fails is said so.
#include "menu/dos_prompt.h"

#include <cstdlib>
#include <cstring>

#include "menu/list_picker.h"
#include "platform/dos_find.h"
#include "screen_fixture.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

class DosPrompt : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    ASSERT_TRUE(reserve_spare_memory());
    std::memset(g_dos_command, ' ', sizeof g_dos_command);
    g_dos_prompt = dos_command_prompt;
    clear_screen(attr_normal());
    put_text(3, 30, attr_normal(), "MAIN MENU");
    put_text(5, 2, ATTR_MENU_ITEM, " ZOR to DOS Copy ");
    show_soft_keys(15);
    g_list.stale = false;
  }
  std::vector<VideoCell> cells() {
    return std::vector<VideoCell>(&g_video[0][0], &g_video[0][0] + kVideoRows * kVideoCols);
  }
  TempDir dir_;
};

TEST_F(DosPrompt, RunsTheLineAndPutsTheScreenBack) {
  std::vector<VideoCell> before = cells();
  std::string file = dir_.file("FILE");
  // Alt-D, the command, Enter, a key after it ran, then the key the screen gets.
  console_script_input(
      "\x1b"
      "decho hello > '" +
      file + "'\rxz");
  EXPECT_EQ(read_key(), 'z');
  EXPECT_EQ(read_file(file), "hello\n");
  EXPECT_TRUE(cells() == before);
  EXPECT_EQ(shown_soft_key_set(), 15);
  EXPECT_TRUE(g_list.stale);
  EXPECT_FALSE(g_dos_prompt_open);
}

TEST_F(DosPrompt, ACancelledLineStaysForTheNextTime) {
  std::vector<VideoCell> before = cells();
  // (Esc followed by a letter would be Alt and the letter, so "!" comes after it.)
  console_script_input(
      "\x1b"
      "dtouch never" +
      std::string(kEsc) + "!");
  EXPECT_EQ(read_key(), '!');
  EXPECT_TRUE(cells() == before);
  EXPECT_FALSE(g_list.stale);
  EXPECT_EQ(std::string(g_dos_command, 11), "touch never");
  // Opened again, the old text is there to run: Enter runs it as it stands.
  std::string file = dir_.file("again");
  std::string line = "touch '" + file + "'";
  std::memcpy(g_dos_command, line.data(), line.size());
  console_script_input(
      "\x1b"
      "d\rxq");
  EXPECT_EQ(read_key(), 'q');
  EXPECT_TRUE(dos_file_state(file).exists);
}

TEST(ShellLine, FailuresAreSaid) {
  EXPECT_EQ(run_shell_line("exit 3"), "");  // the command's own status is not looked at
  EXPECT_EQ(run_shell_line("kill -9 $$"), "The DOS command was stopped by signal 9.");
  const char* old = std::getenv("SHELL");
  std::string saved = old ? old : "";
  setenv("SHELL", "/nonexistent/sh", 1);
  EXPECT_EQ(run_shell_line("true"),
            "The DOS command could not be started: no shell /nonexistent/sh.");
  if (old) {
    setenv("SHELL", saved.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
}

}  // namespace

}  // namespace zor
