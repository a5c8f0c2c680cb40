// zortool's menu in a real terminal (tmux): the main menu, a catalog with its pages, a DOS-to-ZOR
// copy, a purge with its question, and Esc out with the terminal put back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "menu/menu_session.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

// A command on drive A: on the command line, for checking what the menu did.
std::string command_line(const std::string& image, std::vector<std::string> args) {
  // Runs the program separately on the same image file, so the result is judged by what reached
  // the disk and not by what the menu displayed. The tests call it after the menu has exited.
  return zortool_on_a(image, std::move(args)).out;
}

std::string command_line_catalog(const std::string& image) {
  return command_line(image, {"ZORCAT", "A:"});
}

// Runs the real program in a tmux pane on a fresh image. Keys are sent without waiting for a
// repaint, so each test waits for text that belongs to the next screen before it sends keys meant
// for that screen.
class MenuScreen : public ::testing::Test {
 protected:
  // Files are named F01, F02 and so on, and the main menu opens with item 0 highlighted, so n
  // Downs and Enter open item n.
  void start(int files) {
    image_ = image_of_files(dir_, "MENU1 ", files);
    tmux_ = std::make_unique<TmuxSession>(std::vector<std::string>{ZORTOOL_PATH},
                                          drive_a_env(image_), dir_.path());
    ASSERT_TRUE(tmux_->ok());
    expect_text("MAIN MENU");
  }
  // Polls until the text appears or the time is up, and prints the last screen on failure. The
  // ASSERT returns from this helper only; the calling test carries on. Text that is already on the
  // screen matches at once, so wait for something the previous screen lacks.
  void expect_text(const std::string& text, int seconds = 10) {
    std::string screen;
    ASSERT_TRUE(tmux_->wait_for(text, seconds, &screen)) << "waiting for " << text << ":\n"
                                                         << screen;
  }
  TempDir dir_;
  std::string image_;
  // Declared last and so destroyed first, before the directory the program was started in.
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(MenuScreen, MainMenuPaintsMovesAndLeavesWithEsc) {
  start(1);
  std::vector<std::string> rows = tmux_->rows();
  EXPECT_EQ(rows[0], "Quorvane ZOR Utilities for the PC  Version A.00.03");
  EXPECT_EQ(rows[3], std::string(35, ' ') + "MAIN MENU");
  // The cell array's 0xCD arrives in the terminal as U+2550, which takes several bytes in UTF-8,
  // so the line is built by appending and not with std::string(80, c).
  EXPECT_EQ(rows[4], [] {
    std::string line;
    for (int i = 0; i < 80; ++i) line += "\u2550";
    return line;
  }());
  EXPECT_EQ(rows[5], "   ZOR to DOS Copy");
  EXPECT_EQ(rows[6], "           Copy ZOR file(s) or an entire ZOR disk to a DOS disk/directory.");
  // Item n is on row 5 + 2n with its description on the row below, so the last one, item 7, is on
  // rows 19 and 20.
  EXPECT_EQ(rows[19], "   ZOR Initialize");
  EXPECT_EQ(rows[20], "           Initialize disk in QV ZOR format.");
  EXPECT_EQ(rows[22],
            "Move the highlight to the desired function using the cursor keys or a mouse.");
  EXPECT_EQ(rows[24], "Press [Alt]-[D] to execute a DOS command within this program.");

  // The highlight (black on light grey) is on item 0; Down moves it, a click on item 3 too.
  // Items that are not highlighted are green on black.
  const char* names[] = {" ZOR to DOS Copy", " DOS to ZOR Copy", " ZOR Catalog", " ZOR Purge File"};
  // rows(true) keeps the colour sequences. The name must follow black on light grey directly, so
  // the text alone, in other colours, does not match. Only items 0 to 3 have an entry in names.
  auto highlighted = [&](int item) {
    std::string row = tmux_->rows(true)[static_cast<std::size_t>(5 + 2 * item)];
    return row.find(std::string("\x1b[30m\x1b[47m") + names[item]) != std::string::npos;
  };
  auto plain = [&](int item) {
    std::string row = tmux_->rows(true)[static_cast<std::size_t>(5 + 2 * item)];
    return row.find(std::string("\x1b[32m\x1b[40m") + names[item]) != std::string::npos;
  };
  EXPECT_TRUE(highlighted(0)) << join_rows(tmux_->rows(true));
  EXPECT_TRUE(plain(1));
  tmux_->keys({"Down"});
  // The repaint arrives some time after the key, so the colours are polled for and not read once.
  EXPECT_TRUE(tmux_->wait_until([&] { return highlighted(1); }));
  EXPECT_TRUE(plain(0));
  // Column 5, row 11, both counted from 0: 5 + 2 * 3 is the row of item 3.
  tmux_->click(5, 11);
  EXPECT_TRUE(tmux_->wait_until([&] { return highlighted(3); })) << join_rows(tmux_->rows(true));
  EXPECT_TRUE(plain(1));

  // The program runs on the terminal's alternate screen with the cursor hidden; both must be
  // undone after Esc, which is checked below.
  EXPECT_EQ(tmux_->pane_value("#{alternate_on}"), "1");
  EXPECT_EQ(tmux_->pane_value("#{cursor_flag}"), "0");
  tmux_->keys({"Escape"});
  EXPECT_EQ(tmux_->wait_exit(), 0);
  // The terminal is back: the full screen is gone and the cursor shows.
  std::string after = join_rows(tmux_->rows());
  EXPECT_EQ(after.find("MAIN MENU"), std::string::npos) << after;
  EXPECT_EQ(tmux_->pane_value("#{alternate_on}"), "0");
  EXPECT_EQ(tmux_->pane_value("#{cursor_flag}"), "1");
}

TEST_F(MenuScreen, CatalogPagesWithMore) {
  // A page holds 12 files, on rows 9 to 20, so 15 files make one full page and a second one of
  // three.
  start(15);
  tmux_->keys({"Down", "Down", "Enter"});
  expect_text("Show deleted files:");
  // F5 starts the command from the form; at MORE the same key goes on to the next page.
  tmux_->keys({"F5"});
  expect_text("MORE");
  std::vector<std::string> rows = tmux_->rows();
  EXPECT_EQ(rows[5], "A:");
  EXPECT_EQ(rows[6], "VOLUME LABEL: MENU1");
  EXPECT_EQ(rows[7].substr(0, 9), "FILE NAME");
  EXPECT_EQ(rows[9].substr(0, 3), "F01");
  EXPECT_EQ(rows[20].substr(0, 3), "F12");
  EXPECT_EQ(join_rows(rows).find("F13"), std::string::npos);
  tmux_->keys({"F5"});
  expect_text("Utility completed successfully.");
  rows = tmux_->rows();
  EXPECT_EQ(rows[9].substr(0, 3), "F13");
  EXPECT_EQ(rows[11].substr(0, 3), "F15");
  // Row 12 held F04 on the first page, so a blank here shows that the old page was cleared before
  // the shorter one was drawn.
  EXPECT_EQ(rows[12], "");
  expect_text("CONTINUE");
  // The first F8 goes from the result back to the form, the second from the form to the main menu.
  // Esc ends the program from there.
  tmux_->keys({"F8"});
  expect_text("Show deleted files:");
  tmux_->keys({"F8"});
  expect_text("MAIN MENU");
  tmux_->keys({"Escape"});
  EXPECT_EQ(tmux_->wait_exit(), 0);
}

TEST_F(MenuScreen, DosToZorCopyShowsItsLinesAndResult) {
  TempDir source;
  write_file(source.file("notes.txt"), "line one\r\nline two\r\n");
  start(1);
  tmux_->keys({"Down", "Enter"});
  expect_text("How to use ZOR disk:");
  // The directory and the file name are separate fields; Enter ends the first edit and moves down
  // to the second.
  tmux_->type(source.path());
  tmux_->keys({"Enter"});
  tmux_->type("notes.txt");
  tmux_->keys({"F5"});
  expect_text("Please make sure source and destination disks are in drives.");
  tmux_->keys({"Enter"});
  expect_text("Utility completed successfully.");
  std::string screen = join_rows(tmux_->rows());
  // The dot is dropped from the DOS name: notes.txt becomes the eight characters notestxt.
  EXPECT_NE(screen.find("ZOR file name is notestxt"), std::string::npos) << screen;
  EXPECT_NE(screen.find("1 file(s) have been copied."), std::string::npos) << screen;
  tmux_->keys({"F8"});
  expect_text("How to use ZOR disk:");
  tmux_->keys({"F8"});
  expect_text("MAIN MENU");
  tmux_->keys({"Escape"});
  EXPECT_EQ(tmux_->wait_exit(), 0);
  EXPECT_NE(command_line_catalog(image_).find("notestxt"), std::string::npos);
}

TEST_F(MenuScreen, PurgeAsksBeforeEachFile) {
  start(3);
  tmux_->keys({"Down", "Down", "Down", "Enter"});
  expect_text("last file on disk");
  tmux_->keys({"Down"});
  // The pattern matches F01, F02 and F03, so three questions follow. Answering NO to the first and
  // YES to the second shows that a NO skips one file without ending the run.
  tmux_->type("F0?");
  tmux_->keys({"F5"});
  expect_text("OK to purge file: F01?");
  // F5 means NO at a question, although it started the command on the form; F4 means YES.
  tmux_->keys({"F5"});  // NO
  expect_text("OK to purge file: F02?");
  tmux_->keys({"F4"});  // YES
  expect_text("OK to purge file: F03?");
  tmux_->keys({"F5"});
  expect_text("Utility completed successfully.");
  std::string screen = join_rows(tmux_->rows());
  EXPECT_NE(screen.find("Purging: F02"), std::string::npos) << screen;
  EXPECT_NE(screen.find("1 file(s) purged."), std::string::npos) << screen;
  tmux_->keys({"F8"});
  expect_text("File(s) to be deleted");
  tmux_->keys({"F8"});
  expect_text("MAIN MENU");
  tmux_->keys({"Escape"});
  EXPECT_EQ(tmux_->wait_exit(), 0);
  std::string catalog = command_line_catalog(image_);
  EXPECT_NE(catalog.find("F01"), std::string::npos);
  EXPECT_EQ(catalog.find("F02"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("F03"), std::string::npos);
}

TEST_F(MenuScreen, StatusReportGoesToTheOutputFile) {
  start(2);
  tmux_->keys({"Down", "Down", "Down", "Down", "Down", "Enter"});
  expect_text("Output device:");
  tmux_->keys({"Down", "F2"});  // back from the screen to "File"
  // The default name is relative, so the report lands in the program's working directory, which is
  // dir_.
  expect_text("Output file name: zortool.out");
  tmux_->keys({"F5"});
  expect_text("Utility completed successfully.");
  tmux_->keys({"F8"});
  expect_text("Output device:");
  tmux_->keys({"F8"});
  expect_text("MAIN MENU");
  tmux_->keys({"Escape"});
  EXPECT_EQ(tmux_->wait_exit(), 0);
  // The report is the command line's, without the three identification lines.
  std::string expected = command_line(image_, {"ZORSTATUS", "A:"});
  // Each pass removes one line with its newline. If no newline were left, npos + 1 would wrap to 0
  // and nothing would be erased.
  for (int i = 0; i < 3; ++i) expected.erase(0, expected.find('\n') + 1);
  EXPECT_EQ(read_file(dir_.file("zortool.out")), expected);
}

TEST_F(MenuScreen, PurgeOfTheLastFileByDefault) {
  start(3);
  tmux_->keys({"Down", "Down", "Down", "Enter"});
  expect_text("last file on disk");
  // The file field is left untouched, so its default applies: the last of the three files, F03.
  tmux_->keys({"F5"});
  expect_text("OK to purge file: F03?");
  tmux_->keys({"F4"});
  expect_text("Utility completed successfully.");
  tmux_->keys({"F8"});
  expect_text("ZOR Purge File");
  tmux_->keys({"F8"});
  expect_text("MAIN MENU");
  tmux_->keys({"Escape"});
  EXPECT_EQ(tmux_->wait_exit(), 0);
  std::string catalog = command_line_catalog(image_);
  EXPECT_NE(catalog.find("F02"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("F03"), std::string::npos) << catalog;
}

TEST_F(MenuScreen, ZeroDiskAsksFirst) {
  start(2);
  tmux_->keys({"Down", "Down", "Down", "Down", "Enter"});
  expect_text("New Volume label:");
  tmux_->keys({"Down", "Down"});
  tmux_->type("NEW1");
  // Taken before the command starts, to be compared with the image after the answer NO.
  std::string before = read_file(image_);
  tmux_->keys({"F5"});
  expect_text("Do you want to proceed? YES/NO");
  EXPECT_TRUE(tmux_->wait_for("Warning: you will lose all data on the ZOR disk in drive A:!"));
  tmux_->keys({"F5"});  // NO: nothing is written
  // This message also follows a NO, so it does not tell whether anything was written; only the
  // comparison of the image does.
  expect_text("Utility completed successfully.");
  tmux_->keys({"F8"});
  expect_text("New Volume label:");
  // Compared inside EXPECT_TRUE so that a failure does not print two whole disk images.
  EXPECT_TRUE(read_file(image_) == before) << "the disk changed after NO";
  // The label is not typed again: the form still holds NEW1 from the refused run, and the catalog
  // at the end must show it.
  tmux_->keys({"F5"});
  expect_text("Do you want to proceed? YES/NO");
  tmux_->keys({"F4"});
  expect_text("Utility completed successfully.");
  tmux_->keys({"F8"});
  expect_text("New Volume label:");
  tmux_->keys({"F8"});
  expect_text("MAIN MENU");
  tmux_->keys({"Escape"});
  EXPECT_EQ(tmux_->wait_exit(), 0);
  std::string catalog = command_line_catalog(image_);
  EXPECT_EQ(catalog.find("F01"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("VOLUME LABEL: NEW1"), std::string::npos) << catalog;
}

}  // namespace

}  // namespace zor
