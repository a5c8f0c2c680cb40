// The menu's DOS command prompt and list picker on a real terminal (tmux).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace zor {

namespace {

const std::string kProbe = ZOR_MENU_PROBE;

TEST(MenuTerminal, AltDRunsACommandAndTheScreenComesBackCellForCell) {
  TempDir work;
  TmuxSession t("cd '" + work.path() + "' && '" + kProbe + "'; echo status=$?; sleep 60");
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("CONTINUE")) << t.screen();
  std::string before = t.screen(true);
  t.keys({"M-d"});
  ASSERT_TRUE(t.wait_for("DOS command:")) << t.screen();
  EXPECT_TRUE(t.wait_for("EXECUTE"));
  t.type("echo hello > FILE");
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("-- Press any key to continue --")) << t.screen();
  EXPECT_EQ(t.pane_value("#{alternate_on}"), "0");  // the command had a normal terminal
  t.keys({"x"});
  ASSERT_TRUE(t.wait_gone("Press any key")) << t.screen();
  ASSERT_TRUE(t.wait_for("CONTINUE"));
  EXPECT_EQ(t.screen(true), before);
  EXPECT_EQ(read_file(work.file("FILE")), "hello\n");
  // The menu still reads keys, and Esc leaves with the terminal put back.
  t.keys({"F1"});
  EXPECT_TRUE(t.wait_for("key 3B00")) << t.screen();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for("status=0")) << t.screen();
  EXPECT_NE(t.screen().find("menu probe ended"), std::string::npos);
  EXPECT_EQ(t.pane_value("#{alternate_on}"), "0");
}

TEST(MenuTerminal, ThePickerListsTheDirectoryAndAClickPicks) {
  TempDir work;
  write_file(work.file("ALPHA.TXT"), "a");
  write_file(work.file("BETA.TXT"), "b");
  TmuxSession t("cd '" + work.path() + "' && '" + kProbe + "'; echo status=$?; sleep 60");
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("CONTINUE")) << t.screen();
  t.keys({"F6"});
  ASSERT_TRUE(t.wait_for("A maximum of 512 files can be listed.")) << t.screen();
  t.keys({"F4"});
  ASSERT_TRUE(t.wait_for("ALPHA.TXT")) << t.screen();
  EXPECT_NE(t.screen().find(" LIST DOS "), std::string::npos);
  // BETA.TXT is entry 2: row 10, column 9 (SGR counts from 1). Two clicks: select, then pick.
  t.bytes("\x1b[<0;12;11M\x1b[<0;12;11m");
  t.bytes("\x1b[<0;12;11M\x1b[<0;12;11m");
  EXPECT_TRUE(t.wait_for("picked BETA.TXT")) << t.screen();
  EXPECT_EQ(t.screen().find("LIST DOS"), std::string::npos);  // the screen under it is back
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for("status=0")) << t.screen();
}

TEST(MenuTerminal, ATerminalThatClosesEndsTheMenuWithoutSpinning) {
  TempDir work;
  std::string rc = work.file("rc");
  // The shell ignores the hangup so that it can note how the menu ended.
  TmuxSession t("trap '' HUP; cd '" + work.path() + "' && '" + kProbe + "'; echo $? > '" + rc +
                "'");
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("CONTINUE")) << t.screen();
  t.keys({"F6"});  // the picker's question waits for F4, F6 or F8 only
  ASSERT_TRUE(t.wait_for("A maximum of 512 files"));
  t.close_terminal();
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = !read_file(rc).empty();
    if (!ended) usleep(20000);
  }
  EXPECT_TRUE(ended) << "the menu is still running after its terminal closed";
}

}  // namespace

}  // namespace zor
