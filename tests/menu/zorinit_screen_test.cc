// The initialisation screen against the cell array: its layout, the field keys and clicks, the
// warning, a run on an in-memory drive with its progress and result, STOP FORMAT between
// tracks, and the external drive search. "Alt-D" in a script takes a snapshot of the screen.
#include "menu/zorinit_screen.h"

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "menu/menu.h"
#include "menu/menu_console.h"
#include "screen_fixture.h"
#include "volume/drive_driver.h"
#include "volume/drive_table.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

const std::string kLook =
    "\x1b"
    "d";
// Keys after P come once the screen waits for them (a run and its warning drop keys typed ahead).
const std::string P(1, kScriptPause);
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF7 = "\x1b[18~";

struct Snapshot {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attrs;
};
std::vector<Snapshot> g_snaps;

void take_snapshot() {
  Snapshot s;
  for (int r = 0; r < kVideoRows; ++r) {
    s.rows.push_back(row_text(r));
    std::vector<uint8_t> a;
    for (int c = 0; c < kVideoCols; ++c) a.push_back(g_video[r][c].attr);
    s.attrs.push_back(a);
  }
  g_snaps.push_back(s);
}

std::string keys_of(const Snapshot& s) { return s.rows[23] + "|" + s.rows[24]; }
bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}
std::string repeat(const char* key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}
// Whether row `row` of `s` shows `text` from column `col`.
bool at(const Snapshot& s, int row, int col, const std::string& text) {
  return s.rows[static_cast<std::size_t>(row)].compare(static_cast<std::size_t>(col), text.size(),
                                                       text) == 0;
}
// The value columns of the six fields (rows 5 to 10 from column 26), cut to `width`.
std::string value(const Snapshot& s, int field, std::size_t width) {
  return s.rows[static_cast<std::size_t>(5 + field)].substr(26, width);
}

// An in-memory PC drive whose format walks `tracks` tracks, polling for a stop before each and
// showing a dot; `stop_at` feeds F8 (then `after_stop`) to the keyboard before that track.
struct FakeFormat {
  static inline std::vector<FormatRequest> requests;
  static inline int tracks = 8;
  static inline int stop_at = -1;
  static inline std::string after_stop;
  static inline int result = FORMAT_OK;
  static inline int fail_track = 0;
  static inline int done = 0;  // tracks formatted in the last run
  static int format(void*, const FormatRequest& r, const FormatDialogue& d, int* failing) {
    requests.push_back(r);
    for (done = 0; done < tracks; ++done) {
      if (done == stop_at) console_script_input(std::string(kF8) + after_stop);
      if (d.abort_requested()) return FORMAT_ABORTED;
      d.show_progress(done, ".");
    }
    take_snapshot();  // the progress row as the run left it
    d.creating_directory();
    *failing = fail_track;
    return result;
  }
};
constexpr DriveDriver kFakePc{.format = FakeFormat::format, .drive_count = [](void*) { return 1; }};

// One external drive found by the scan, removable.
struct FakeBus {
  static int find(void*, int32_t address, int unit) { return address == 700 && unit == 0 ? 0 : -1; }
  static int scan(void*) {
    set_drive_display_name(pc_drive_count(), "700,0:");
    return 1;
  }
  static bool summary(void*, int, ExternalDriveSummary* out) {
    out->removable = true;
    return true;
  }
};
constexpr DriveDriver kFakeBus{
    .find = FakeBus::find, .scan = FakeBus::scan, .summary = FakeBus::summary};

class ZorinitScreen : public MenuScreen {
 protected:
  ZorinitScreen() : pc_(DRIVE_PC, &kFakePc), bus_(DRIVE_EXTERNAL, &kFakeBus) {}
  void SetUp() override {
    MenuScreen::SetUp();
    reset_drive_table();
    start_session(session_);
    session_.drive_count = 1;
    install_menu_console();
    g_run.command = CMD_MENU;
    g_dos_prompt = take_snapshot;
    g_snaps.clear();
    FakeFormat::requests.clear();
    FakeFormat::stop_at = -1;
    FakeFormat::result = FORMAT_OK;
    FakeFormat::fail_track = 0;
  }
  void TearDown() override {
    remove_menu_console();
    MenuScreen::TearDown();
  }
  // The screen with `keys`, then F8 (back to the main menu).
  void run(const std::string& keys) {
    console_script_input(keys + kF8);
    zorinit_screen(session_);
  }
  DriveDriverScope pc_, bus_;
  MenuSession session_;
};

TEST_F(ZorinitScreen, LayoutHelpAndSoftKeys) {
  run(kLook + kUp + kLook);
  ASSERT_EQ(g_snaps.size(), 2u);
  const Snapshot& s = g_snaps[0];
  EXPECT_EQ(s.rows[3].substr(31, 17), " ZOR Initialize  ");
  const char* expected[] = {
      " ZOR drive name:  A:     ",
      "      Disk type:  5 1/4\" flexible     ",
      "    Sector size:   256 bytes   (disk capacity =   264 KB)   ",
      "     Interleave:  2",
      " Directory size:  112 files",
      "   Volume label: QVZOR ",
  };
  for (int f = 0; f < 6; ++f)
    EXPECT_EQ(s.rows[static_cast<std::size_t>(5 + f)].substr(9, std::string(expected[f]).size()),
              expected[f]);
  EXPECT_EQ(s.rows[11], std::string(80, '\xCD'));
  // Field 0 active in the highlight, the others in 0x0F; its help on row 20.
  EXPECT_EQ(s.attrs[5][26], 0x70);
  EXPECT_EQ(s.attrs[6][26], 0x0F);
  EXPECT_EQ(s.rows[20].substr(1, 54), "Flexible disk drive in which disk will be initialized.");
  EXPECT_EQ(s.attrs[20][1], 0x70);
  // Set 9 with the drive search on a PC drive; set 10 on the label (Up wraps there).
  EXPECT_TRUE(has(keys_of(s), "NEXT") && has(keys_of(s), "CHOICE") && has(keys_of(s), "CONFIG"));
  const Snapshot& label = g_snaps[1];
  EXPECT_EQ(label.attrs[10][26], 0x70);
  EXPECT_FALSE(has(keys_of(label), "CHOICE"));
  EXPECT_FALSE(has(keys_of(label), "CONFIG"));
  EXPECT_TRUE(has(label.rows[20], "Up to six alphanumeric characters"));
}

TEST_F(ZorinitScreen, FieldKeysStepWrapAndRestore) {
  struct Case {
    std::string keys;
    int field;
    std::string shown;
  } cases[] = {
      // Disk type: back from 1 wraps to 4; 1024-byte sectors there; forward from 4 gives type
      // 1 with 256-byte sectors, interleave 2 and 112 entries.
      {std::string(kDown) + kF2, 1, " 3 1/2\" high density "},
      {std::string(kDown) + kF2 + kDown + kF1, 2, " 1024 bytes   (disk capacity =  1540 KB)"},
      {std::string(kDown) + kF2 + kDown + kF1 + kUp + kF1 + kDown, 2,
       "  256 bytes   (disk capacity =   264 KB)"},
      {std::string(kDown) + kF2 + kDown + kDown + kDown + kF2 + kF4 + kF4 + kF4 + kF1 + "\r\r\r", 4,
       " 112 files"},
      // A 5 1/4-inch disk keeps 256-byte sectors.
      {std::string(kDown) + kDown + kF1, 2, "  256 bytes   (disk capacity =   264 KB)"},
      // Interleave: 2 down to 1, then wraps to 15; from 15 up wraps to 1.
      {std::string(kDown) + kDown + kDown + kF2 + kF2, 3, "15"},
      {std::string(kDown) + kDown + kDown + kF2 + kF2 + kF1, 3, " 1"},
      {std::string(kDown) + kDown + kDown + kF1 + kF7, 3, " 2"},
      // Directory: by 8; below 8 wraps to 1024, above 1024 to 8.
      {std::string(kUp) + kLeft + kF1, 4, " 120 files"},
      {std::string(kUp) + kUp + repeat(kF2, 14), 4, "1024 files"},
      {std::string(kUp) + kUp + repeat(kF2, 14) + kF1, 4, "   8 files"},
      // Clicks: another field is selected, the active one steps (left forward, right back).
      {click(30, 6) + click(30, 6), 1, " 3 1/2\" single sided "},
      {click(30, 6) + click(30, 6, 2), 1, " 3 1/2\" high density "},
      // The label: a letter replaces the default; a label emptied gets it back; F1 beeps there.
      {std::string(kUp) + "MyDisk", 5, "MyDisk"},
      {std::string(kUp) + "A\b" + kDown, 5, "QVZOR "},
      {std::string(kUp) + "9" + kF1, 5, "QVZOR "},
      {std::string(kUp) + "_AB" + kDown + kUp + kF7, 5, "QVZOR "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    g_snaps.clear();
    run(c.keys + kLook);
    ASSERT_EQ(g_snaps.size(), 1u);
    EXPECT_EQ(value(g_snaps[0], c.field, c.shown.size()), c.shown);
  }
  // F1 on the label and a digit there both beep.
  g_beeps = 0;
  run(std::string(kUp) + kF1 + "9");
  EXPECT_EQ(g_beeps, 2);
}

TEST_F(ZorinitScreen, WarningLeftWithF8FormatsNothing) {
  run(kF5 + P + kLook + kF8 + P + kLook + kF8);
  ASSERT_EQ(g_snaps.size(), 2u);
  const Snapshot& w = g_snaps[0];
  EXPECT_TRUE(at(w, 20, 1, "Warning: formatting will erase all data from the disk in drive A:"));
  EXPECT_EQ(w.attrs[20][1], ATTR_ERROR);
  EXPECT_TRUE(
      at(w, 21, 1, "Insert a disk in drive -- press [F5] to start or press [F8] to abort."));
  EXPECT_TRUE(has(keys_of(w), "START") && has(keys_of(w), "STOP") && has(keys_of(w), "FORMAT"));
  EXPECT_TRUE(at(w, 8, 0, "Drive:           A:        Disk type:       5 1/4\" flexible"));
  EXPECT_TRUE(at(w, 10, 0, "Directory size:  112       Volume label:    QVZOR "));
  // Leaving the warning is the user's stop, shown as the menu shows a result, with CONTINUE.
  const Snapshot& left = g_snaps[1];
  EXPECT_TRUE(at(left, 22, 0, "Utility terminated by user."));
  EXPECT_EQ(left.attrs[22][0], ATTR_ERROR);
  EXPECT_TRUE(has(keys_of(left), "CONTINUE"));
  EXPECT_TRUE(FakeFormat::requests.empty());
}

TEST_F(ZorinitScreen, RunShowsProgressResultAndRetriesWithF1) {
  // Type 3 with 1024-byte sectors and a label typed on field 5, whose F5 starts; two runs
  // (RETRY), then back to the screen.
  std::string keys = std::string(kDown) + kF1 + kF1 + kDown + kF1 + kUp + kUp + kUp + "MYDISK" +
                     kF5 + P + kF5 + P + kLook + kF1 + P + kF5 + P + kLook + kF8 + kLook;
  run(keys);
  ASSERT_EQ(FakeFormat::requests.size(), 2u);
  const FormatRequest& r = FakeFormat::requests[0];
  EXPECT_EQ(r.kind, 3);
  EXPECT_EQ(r.size_code, 3);
  EXPECT_EQ(r.interleave, 2);
  EXPECT_EQ(r.directory_entries, 176);
  EXPECT_EQ(std::string(r.label, 6), "MYDISK");
  // Snapshots: progress (from the fake), result, progress, result, the screen again.
  ASSERT_EQ(g_snaps.size(), 5u);
  EXPECT_TRUE(at(g_snaps[0], 21, 1, "   FORMATTING  DISK    ........ "));
  EXPECT_EQ(g_snaps[0].attrs[21][1], 0x70);
  EXPECT_TRUE(has(keys_of(g_snaps[0]), "STOP") && !has(keys_of(g_snaps[0]), "START"));
  EXPECT_TRUE(at(g_snaps[1], 21, 0, "     Formatting completed     "));
  EXPECT_TRUE(has(keys_of(g_snaps[1]), "RETRY") && has(keys_of(g_snaps[1]), "ZORINIT"));
  // Back on the screen with the remembered field active and the parameters kept.
  const Snapshot& back = g_snaps[4];
  EXPECT_EQ(back.attrs[10][26], 0x70);
  EXPECT_EQ(value(back, 5, 6), "MYDISK");
  EXPECT_EQ(value(back, 1, 21), " 3 1/2\" double sided ");
  EXPECT_FALSE(has(back.rows[22], "Utility"));  // no result line after a run
}

TEST_F(ZorinitScreen, F8StopsBetweenTracksAndFailuresShowTheirMessage) {
  FakeFormat::stop_at = 3;
  FakeFormat::after_stop = P + kLook + kF8;
  run(kF5 + P + kF5 + P);  // the F8 comes at track 3
  EXPECT_EQ(FakeFormat::done, 3);
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_TRUE(at(g_snaps[0], 21, 1, "User aborted formatting."));
  EXPECT_TRUE(has(keys_of(g_snaps[0]), "RETRY"));

  g_snaps.clear();
  FakeFormat::stop_at = -1;
  FakeFormat::result = FORMAT_TRACK_FAILED;
  FakeFormat::fail_track = 5;
  run(kF5 + P + kF5 + P + kLook + kF8);
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_TRUE(
      at(g_snaps[1], 21, 1, "Formatting error at track 5. Please use another disk or retry."));
}

TEST_F(ZorinitScreen, ExternalDriveSearchAndChoice) {
  run(kF6 + kLook + kF1 + kLook + kF6 + kF5 + P + kLook + kF8 + P + kF8);
  ASSERT_EQ(g_snaps.size(), 3u);
  EXPECT_TRUE(
      at(g_snaps[0], 20, 1, "Searching for external disk drives ....  1 drive units found."));
  EXPECT_EQ(session_.drive_count, 2);
  // The external drive: interleave 1, no CONFIG key, F6 beeps; its summary line.
  EXPECT_EQ(value(g_snaps[1], 0, 8), " 700,0: ");
  EXPECT_EQ(value(g_snaps[1], 3, 2), " 1");
  EXPECT_FALSE(has(keys_of(g_snaps[1]), "CONFIG"));
  EXPECT_TRUE(at(g_snaps[2], 11, 0, "External KORBUS removable disk."));
  EXPECT_GE(g_beeps, 1);
}

TEST(ZorinitSteps, DirectoryAndInterleaveLimits) {
  InitParameters p = init_parameter_defaults(true);
  p.directory_entries = 1024;
  step_init_field(&p, 4, 1, 1);
  EXPECT_EQ(p.directory_entries, 8);
  step_init_field(&p, 4, -1, 1);
  EXPECT_EQ(p.directory_entries, 1024);
  // Type 4: 32 sectors of 256 bytes, 10 of 1024; toggling keeps the interleave below them.
  p.disk_type = 4;
  p.interleave = 31;
  step_init_field(&p, 3, 1, 1);
  EXPECT_EQ(p.interleave, 1);
  p.interleave = 20;
  step_init_field(&p, 2, 1, 1);
  EXPECT_EQ(p.size_code, 3);
  EXPECT_EQ(p.interleave, 9);
  EXPECT_EQ(p.capacity_kb, 1540);
}

}  // namespace

}  // namespace zor
