// The list picker and the hex viewer reached from zortool's own forms, in a real terminal.
#include <gtest/gtest.h>

#include "menu/menu_session.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace zor {

namespace {

TEST(PickerInForms, F6ListsTheDiskAndThePickFillsTheNameAndCopyAs) {
  TempDir dir;
  std::string image = image_of_files(dir, "PICK1 ", 3);
  TmuxSession t({ZORTOOL_PATH}, drive_a_env(image), dir.path());
  ASSERT_TRUE(t.ok());
  std::string screen;
  ASSERT_TRUE(t.wait_for("MAIN MENU", 10, &screen)) << screen;
  t.keys({"Enter"});  // ZOR to DOS Copy
  ASSERT_TRUE(t.wait_for("ZOR to DOS Copy", 10, &screen)) << screen;
  t.keys({"Down"});  // the ZOR file name field offers the list
  ASSERT_TRUE(t.wait_for("LIST DIR", 10, &screen)) << screen;
  t.keys({"F6"});
  ASSERT_TRUE(t.wait_for("A maximum of 512 files can be listed.", 10, &screen)) << screen;
  t.keys({"F4"});
  ASSERT_TRUE(t.wait_for(" LIST ZOR ", 10, &screen)) << screen;
  ASSERT_TRUE(t.wait_for("F03", 10, &screen)) << screen;
  t.keys({"Down", "F4"});
  ASSERT_TRUE(t.wait_until([&] { return t.row(7).find("LIST ZOR") == std::string::npos; }));
  // Field 1 holds the picked name, and "Copy as:" (field 3) the DOS name made of it.
  EXPECT_NE(t.row(6).find("F02"), std::string::npos) << join_rows(t.rows());
  EXPECT_NE(t.row(8).find("F02"), std::string::npos) << join_rows(t.rows());
  t.keys({"F8"});
  ASSERT_TRUE(t.wait_for("MAIN MENU", 10, &screen)) << screen;
  t.keys({"Escape"});
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace

}  // namespace zor
