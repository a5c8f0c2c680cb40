// ZORINIT from the menu's screen in a real terminal: the image it makes reads back through
// ZORSTATUS exactly as the image of the same command-line run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_session.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace zor {

namespace {

TEST(ZorinitFromTheMenu, MakesTheImageTheCommandLineMakes) {
  TempDir dir;
  std::string menu_image = dir.file("menu.imd");
  {
    // The block ends the session, and with it the tmux server, before the image is read from the
    // command line.
    TmuxSession t({ZORTOOL_PATH}, drive_a_env(menu_image), dir.path());
    ASSERT_TRUE(t.ok());
    std::string last;
    ASSERT_TRUE(t.wait_for("MAIN MENU", 10, &last)) << last;
    // Enter alone would open the copy form, so Up moves to ZORINIT first.
    t.keys({"Up", "Enter"});
    ASSERT_TRUE(t.wait_for("ZOR drive name:", 10, &last)) << last;
    // 3 1/2" double sided, 1024-byte sectors, directory 184 entries, label E2E_1.
    t.keys({"Down", "F1", "F1", "Down", "F1", "Down", "Down", "F1", "Down"});
    t.type("E2E_1");
    // The capacity and the file count show that the form took the choices before formatting
    // starts.
    ASSERT_TRUE(t.wait_for("(disk capacity =   770 KB)", 10, &last)) << last;
    ASSERT_TRUE(t.wait_for(" 184 files", 10, &last)) << last;
    // The first F5 only brings up the warning; the second one confirms it and formats.
    t.keys({"F5"});
    ASSERT_TRUE(
        t.wait_for("Warning: formatting will erase all data from the disk in drive A:", 10, &last))
        << last;
    t.keys({"F5"});
    ASSERT_TRUE(t.wait_for("Formatting completed", 30, &last)) << last;
    EXPECT_NE(t.row(23).find("RETRY"), std::string::npos) << t.row(23);
    t.keys({"F8"});
    ASSERT_TRUE(t.wait_for("Volume label: E2E_1", 10, &last)) << last;
    t.keys({"F8"});
    ASSERT_TRUE(t.wait_for("MAIN MENU", 10, &last)) << last;
    t.keys({"Escape"});
    // The program has to end by itself here, since leaving the block would kill it.
    ASSERT_EQ(t.wait_exit(), 0);
  }
  std::string line_image = dir.file("line.imd");
  // The switches repeat the choices made in the form, including the 184 entries and the label.
  ASSERT_EQ(
      zortool_on_a(line_image, {"ZORINIT", "A:", "/M3", "/S3", "/D184", "/VE2E_1"}, "\nn\n").status,
      0);
  ProgramResult from_menu = zortool_on_a(menu_image, {"ZORSTATUS", "A:"});
  ProgramResult from_line = zortool_on_a(line_image, {"ZORSTATUS", "A:"});
  EXPECT_EQ(from_menu.status, 0) << from_menu.err;
  // The label and size are checked first, because two equally wrong reports would also compare
  // equal. Both images are read as drive A:, so the reports can match in full.
  EXPECT_NE(from_menu.out.find("[Volume label] E2E_1"), std::string::npos) << from_menu.out;
  EXPECT_NE(from_menu.out.find("space for 184 files"), std::string::npos) << from_menu.out;
  EXPECT_EQ(from_menu.out, from_line.out);
}

}  // namespace

}  // namespace zor
