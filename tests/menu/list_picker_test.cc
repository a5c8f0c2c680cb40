// The list picker over a host directory: its pages for short and long lists, the keys at the
// edges, clicks, and what a pick hands back.
#include "menu/list_picker.h"

#include <sys/stat.h>

#include <cstring>

#include "menu/dos_prompt.h"
#include "screen_fixture.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

class ListPicker : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    ASSERT_TRUE(reserve_spare_memory());
    mark_list_stale();
    clear_screen(attr_normal());
  }
  // A directory of n entries: ".." and the files F000, F001, ...
  ListRequest files(int n) {
    for (int i = 0; i < n - 1; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d", i);
      write_file(dir_.file(name), "x");
    }
    return ListRequest{true, 0, dir_.path()};
  }
  // The entry shown at page slot k (15 characters).
  std::string slot(int k) { return row_text(8 + k % 13).substr(9 + (k / 13) * 16, 15); }
  uint8_t slot_attr(int k) { return g_video[8 + k % 13][9 + (k / 13) * 16].attr; }
  TempDir dir_;
};

TEST_F(ListPicker, PagesForShortAndLongLists) {
  for (int n : {1, 13, 14, 65, 512}) {
    TempDir d;
    // ".." and n - 1 files (40 more than fit for the longest list).
    for (int i = 0; i < n - 1 + (n == 512 ? 40 : 0); ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d", i);
      write_file(d.file(name), "x");
    }
    mark_list_stale();
    clear_screen(attr_normal());
    console_script_input(std::string(kF4) + kF8);
    EXPECT_EQ(list_picker(ListRequest{true, 0, d.path()}), -1);
    EXPECT_EQ(g_list.count, n) << "at most 512 are listed";
    EXPECT_EQ(slot(0), "[..]           ") << n;
    EXPECT_EQ(slot_attr(0), reverse_attr(attr_popup())) << n;
    int shown = std::min(n, 52);
    char last[16];
    std::snprintf(last, sizeof last, "F%03d", shown - 2);
    if (n > 1) {
      EXPECT_EQ(slot(shown - 1).substr(0, 4), last) << n;
    }
    if (shown < 52) {
      EXPECT_EQ(slot(shown), std::string(15, ' ')) << n;
    }
    EXPECT_EQ(slot_attr(1), attr_popup()) << n;
  }
  // The frame: title, arrows, separators; the soft keys in the pop-up's colours.
  EXPECT_EQ(row_text(7).substr(8, 65)[0], '\x18');
  EXPECT_NE(row_text(7).find(" LIST DOS "), std::string::npos);
  EXPECT_EQ(row_text(14)[8], '\x1B');
  EXPECT_EQ(row_text(14)[72], '\x1A');
  EXPECT_EQ(row_text(10)[24], '\xB3');
  EXPECT_EQ(row_text(21)[40], '\xCF');
  EXPECT_EQ(row_text(7)[24], '\xD1');
  EXPECT_EQ(row_text(23).substr(31, 8), " SELECT ");
  EXPECT_EQ(g_video[23][31].attr, reverse_attr(attr_popup()));
}

TEST_F(ListPicker, KeysAtTheEdgesAndThePageMovingByAColumn) {
  ListRequest r = files(53);
  struct Case {
    std::string keys;
    int picked;
    int first;
  };
  const Case cases[] = {
      {std::string(kUp), 12, 0},  // top of a column to its bottom
      {std::string(kDown) + kDown + kUp, 1, 0},
      {std::string(kRight) + kRight + kRight, 39, 0},
      // Right from the fourth column: the last entry, alone at the top of the new last column.
      {std::string(kRight) + kRight + kRight + kRight, 52, 13},
      {std::string(kRight) + kRight + kRight + kRight + kDown, 52,
       13},  // last: to its column's top
      {std::string(kRight) + kRight + kRight + kRight + kLeft + kLeft + kLeft + kLeft, 0, 0},
      {std::string(kLeft), 0, 0},  // beeps and stays
      {std::string(kRight) + kRight + kRight + kRight + kUp, 52, 13},
      {"\r", 0, 0},
  };
  for (const Case& c : cases) {
    std::string keys = std::string(kF4) + c.keys + kF4;
    console_script_input(keys);
    EXPECT_EQ(list_picker(r), c.picked) << c.keys.size();
    EXPECT_EQ(g_list.first, c.first) << c.keys.size();
  }
  // After scrolling, slot 39 (the last column's top) shows entry 52 and the rest is blank.
  console_script_input(std::string(kF4) + kRight + kRight + kRight + kRight + kF8);
  list_picker(r);
  EXPECT_EQ(slot(39).substr(0, 4), "F051");  // entry 52
  EXPECT_EQ(slot(40), std::string(15, ' '));
  EXPECT_EQ(slot(0).substr(0, 4), "F012");  // entry 13
}

TEST_F(ListPicker, AClickSelectsAndASecondClickPicks) {
  ListRequest r = files(20);
  // Slot 14 is column 1, row 9 (screen column 25); a click on the frame's top moves up.
  console_script_input(std::string(kF4) + click(26, 9) + click(26, 9));
  EXPECT_EQ(list_picker(r), 14);
  console_script_input(std::string(kF4) + click(10, 10) + click(30, 7) + kF4);
  EXPECT_EQ(list_picker(r), 1);
  // A click past the last entry is nothing; the soft key SELECT picks.
  console_script_input(std::string(kF4) + click(60, 8) + click(33, 24));
  EXPECT_EQ(list_picker(r), 0);
}

TEST_F(ListPicker, TheListIsReadAgainOnlyWhenNeeded) {
  ListRequest r = files(3);
  console_script_input(std::string(kF4) + kF8);
  list_picker(r);
  EXPECT_EQ(g_list.count, 3);
  write_file(dir_.file("F099"), "x");
  console_script_input(std::string(kF4) + kF8);  // SAME DISK: the list kept
  list_picker(r);
  EXPECT_EQ(g_list.count, 3);
  console_script_input(std::string(kF6) + kF8);  // NEW DISK: read again
  list_picker(r);
  EXPECT_EQ(g_list.count, 4);
}

TEST_F(ListPicker, DosEntriesFoldersInBracketsAndErrors) {
  mkdir(dir_.file("SUB").c_str(), 0755);
  write_file(dir_.file("A.TXT"), "x");
  write_file(dir_.file(".hidden"), "x");
  std::vector<std::string> rows;
  ASSERT_TRUE(list_dos_directory(dir_.path(), 512, &rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "[..]            ");
  EXPECT_EQ(rows[1], "A.TXT           ");
  EXPECT_EQ(rows[2], "[SUB]           ");
  console_script_input(std::string(kF4) + kDown + kDown + kF4);
  EXPECT_EQ(list_picker(ListRequest{true, 0, dir_.path()}), 2);
  EXPECT_TRUE(list_entry_is_directory(2));
  EXPECT_EQ(list_entry_name(2), "SUB");

  char field[12];
  std::memcpy(field, "C:\\DATA     ", 12);
  EXPECT_TRUE(append_dos_directory(field, 12, ".."));
  EXPECT_EQ(std::string(field, 12), "C:\\DATA\\..  ");
  std::memcpy(field, "C:          ", 12);
  EXPECT_TRUE(append_dos_directory(field, 12, "SUB"));
  EXPECT_EQ(std::string(field, 12), "C:SUB       ");
  EXPECT_FALSE(append_dos_directory(field, 12, "LONGERNAME"));
  EXPECT_EQ(std::string(field, 12), "C:SUB       ");
  // A host folder written with "/" goes on with "/".
  std::memcpy(field, "/tmp/d      ", 12);
  EXPECT_TRUE(append_dos_directory(field, 12, "SUB"));
  EXPECT_EQ(std::string(field, 12), "/tmp/d/SUB  ");

  mark_list_stale();
  console_script_input(std::string(kF4) + "x");
  EXPECT_EQ(list_picker(ListRequest{true, 0, dir_.file("missing")}), -1);
  EXPECT_EQ(row_text(8).substr(9, 50), "Can't access directory. Press any key to continue.");
}

}  // namespace

}  // namespace zor
