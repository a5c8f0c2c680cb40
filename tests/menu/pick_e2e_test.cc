// The list picker and the hex viewer reached from zortool's own forms, in a real terminal.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

std::string image_with_files(const TempDir& dir, int files) {
  VolumeBuilder v(1056, 4, "PICK1 ");
  for (int i = 1; i <= files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d", i);
    v.append(name, 1);
  }
  std::string path = dir.file("a.img");
  write_file(path, std::string(v.bytes.begin(), v.bytes.end()));
  return path;
}

TEST(PickerInForms, F6ListsTheDiskAndThePickFillsTheNameAndCopyAs) {
  TempDir dir;
  std::string image = image_with_files(dir, 3);
  TmuxSession t({ZORTOOL_PATH},
                {{"ZORTOOLRC", "/dev/null"},
                 {"ZOR_A", image},
                 {"ZOR_B", ""},
                 {"ZOR_EXP1", ""},
                 {"ZOR_EXP2", ""}},
                dir.path());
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
