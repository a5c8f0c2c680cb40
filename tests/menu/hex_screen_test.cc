// The menu's hex dump viewer and block editor over an in-memory disk: pages, soft keys, edits in
// both columns, undo, refused and confirmed writes. "Alt-D" in a script takes a snapshot of the
// screen at that point (the DOS prompt hook), so a test sees the screen mid-dump.
#include "menu/hex_screen.h"

#include <algorithm>
#include <vector>

#include "core/error_codes.h"
#include "maint/hex_dump.h"
#include "screen_fixture.h"
#include "support/scripted_ui.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

const std::string kLook =
    "\x1b"
    "d";

struct Snapshot {
  std::vector<std::string> rows;  // all 25
  std::vector<uint8_t> row22_attrs;
};
std::vector<Snapshot> g_snaps;

void take_snapshot() {
  Snapshot s;
  for (int r = 0; r < kVideoRows; ++r) s.rows.push_back(row_text(r));
  for (int c = 0; c < kVideoCols; ++c) s.row22_attrs.push_back(g_video[22][c].attr);
  g_snaps.push_back(s);
}

// The soft-key labels on show, rows 23 and 24 joined.
std::string keys_of(const Snapshot& s) { return s.rows[23] + "|" + s.rows[24]; }
bool shows(const Snapshot& s, const std::string& text) {
  for (const std::string& r : s.rows)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

FakeDrive* g_drive = nullptr;
int g_fail_writes_from_block = -1;  // 0: every write from the first block shown on fails with -13

int watched_block(void* self, DumpBlock& b) {
  if (g_fail_writes_from_block >= 0) {
    g_drive->fail_at = static_cast<int>(g_drive->log.size());  // the next transfer on
    g_drive->fail_after = true;
    g_drive->fail_code = ERR_WRITE_PROTECTED;
  }
  return menu_dump_block(self, b);
}

class HexScreen : public MenuScreen {
 protected:
  HexScreen() : drive_(64, 256) {
    for (uint32_t b = 0; b < 64; ++b)
      for (int i = 0; i < 256; ++i) drive_.block(b)[i] = static_cast<uint8_t>(b + i);
    VolumeBuilder v(64, 4);
    std::copy(v.bytes.begin(), v.bytes.begin() + 256, drive_.image.begin());
    g_drive = &drive_;
  }
  void SetUp() override {
    MenuScreen::SetUp();
    ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
    ui_.set_dump_view(menu_dump_heading, watched_block);
    g_run.command_line = 0;
    g_dos_prompt = take_snapshot;
    g_snaps.clear();
    g_fail_writes_from_block = -1;
    clear_screen(attr_normal());
    before_ = drive_.image;
  }
  int dump(uint32_t first, uint32_t count, const std::string& keys) {
    console_script_input(keys);
    menu_dump_heading(nullptr, "[ZOR disk in drive A:]");
    return dump_range(first, count);
  }
  // The bytes of the image that differ from before, as (offset, new value).
  std::vector<std::pair<std::size_t, uint8_t>> changes() const {
    std::vector<std::pair<std::size_t, uint8_t>> out;
    for (std::size_t i = 0; i < before_.size(); ++i)
      if (drive_.image[i] != before_[i]) out.emplace_back(i, drive_.image[i]);
    return out;
  }
  std::size_t writes() const { return drive_.transfers('w').size(); }

  FakeDrive drive_;
  ScriptedUi ui_;
  std::vector<uint8_t> before_;
};

TEST_F(HexScreen, ViewerPagesWithTheEdgeKeys) {
  EXPECT_EQ(dump(10, 3, kLook + kF6 + kF5 + kLook + kF5 + kLook + kF5 + kF6 + kLook + kF8), 0);
  ASSERT_EQ(g_snaps.size(), 4u);
  // First block: NEXT, no PREV; the lines on rows 6 to 21 with offsets from the range's start.
  EXPECT_NE(keys_of(g_snaps[0]).find("NEXT"), std::string::npos);
  EXPECT_EQ(keys_of(g_snaps[0]).find("PREV"), std::string::npos);
  EXPECT_EQ(g_snaps[0].rows[5].substr(0, 22), "[ZOR disk in drive A:]");
  EXPECT_EQ(g_snaps[0].rows[6].substr(0, 20), "000000: 0a 0b 0c 0d ");
  EXPECT_EQ(g_snaps[0].rows[21].substr(0, 12), "0000f0: fa f");
  // Middle block: both; last block: PREV only, and F5 there does nothing.
  EXPECT_EQ(g_snaps[1].rows[6].substr(0, 12), "000100: 0b 0");
  EXPECT_NE(keys_of(g_snaps[1]).find("NEXT"), std::string::npos);
  EXPECT_NE(keys_of(g_snaps[1]).find("PREV"), std::string::npos);
  EXPECT_EQ(g_snaps[2].rows[6].substr(0, 12), "000200: 0c 0");
  EXPECT_EQ(keys_of(g_snaps[2]).find("NEXT"), std::string::npos);
  EXPECT_NE(keys_of(g_snaps[2]).find("HEX DUMP"), std::string::npos);
  EXPECT_EQ(g_snaps[3].rows[6].substr(0, 12), "000100: 0b 0");
  // F8 leaves at once: no CONTINUE wait follows.
  EXPECT_EQ(g_abort, ABORT_QUIET);
  EXPECT_EQ(writes(), 0u);
}

TEST_F(HexScreen, EditsInBothColumnsAndAConfirmedWriteChangesExactlyThoseBytes) {
  // "41" over byte 0; a click on the character of byte 2 (column 57 + 2) and "Z" there.
  std::string keys = std::string(kF4) + kLook + "41" + kLook + click(59, 6) + "Z" + kLook + kF1 +
                     kLook + kF1 + kLook + kF8;
  EXPECT_EQ(dump(20, 2, keys), 0);
  ASSERT_EQ(g_snaps.size(), 5u);
  EXPECT_TRUE(shows(g_snaps[0], "To change data, type over in hex"));
  EXPECT_NE(keys_of(g_snaps[0]).find("UNDO"), std::string::npos);
  EXPECT_EQ(g_snaps[1].rows[6].substr(0, 13), "000000: 41 15");
  EXPECT_EQ(g_snaps[1].rows[6][57], 'A');  // the character column follows the hex digits
  EXPECT_EQ(g_snaps[1].rows[22], std::string(80, ' '));  // the hint went with the first key
  EXPECT_EQ(g_snaps[2].rows[6].substr(0, 16), "000000: 41 15 5a");
  EXPECT_EQ(g_snaps[2].rows[6].substr(57, 3), "A.Z");
  // F1 asks first; nothing is written before the answer.
  EXPECT_TRUE(shows(g_snaps[3], "Are you sure you want to change this disk block?"));
  EXPECT_NE(keys_of(g_snaps[3]).find("OK to"), std::string::npos);
  EXPECT_NE(keys_of(g_snaps[3]).find("DON'T"), std::string::npos);
  EXPECT_EQ(g_snaps[4].rows[22], std::string(80, ' '));
  std::size_t at = 20 * 256;
  EXPECT_EQ(changes(), (std::vector<std::pair<std::size_t, uint8_t>>{{at, 0x41}, {at + 2, 'Z'}}));
  EXPECT_EQ(writes(), 1u);
  EXPECT_EQ(g_abort, ABORT_QUIET);
}

TEST_F(HexScreen, AWriteProtectedDiskKeepsItsBytesAndSaysSo) {
  g_fail_writes_from_block = 0;
  std::string keys = std::string(kF4) + "ff" + kF1 + kF1 + kLook + kDown + kLook + kF8;
  EXPECT_EQ(dump(5, 1, keys), 0);
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_EQ(g_snaps[0].rows[22].substr(0, 61),
            "Destination disk is write-protected. Unprotect it and re-try.");
  EXPECT_EQ(g_snaps[0].row22_attrs[0], ATTR_ERROR);
  EXPECT_EQ(g_snaps[1].rows[22], std::string(80, ' '));       // gone with the next key
  EXPECT_EQ(g_snaps[1].rows[6].substr(0, 10), "000000: ff");  // the edit stays on the screen
  EXPECT_TRUE(changes().empty());
  EXPECT_GE(g_beeps, 1);
}

TEST_F(HexScreen, UndoPutsTheWrittenBlockBack) {
  std::string keys = std::string(kF4) + "41" + kF1 + kF1 + kLook + kF4 + kLook + kF8;
  EXPECT_EQ(dump(7, 1, keys), 0);
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_EQ(g_snaps[0].rows[6].substr(0, 10), "000000: 41");
  EXPECT_EQ(g_snaps[1].rows[6].substr(0, 10), "000000: 07");
  EXPECT_EQ(writes(), 2u);  // the edit, then the entry copy
  EXPECT_TRUE(changes().empty());
}

TEST_F(HexScreen, TypingTheOldValueBackWritesNothingAndAsksNothing) {
  // Byte 0 of block 3 is 03: "41", back two digits, "03".
  std::string keys =
      std::string(kF4) + "41" + kLeft + kLeft + "03" + kF1 + kLook + kF5 + kLook + kF8;
  EXPECT_EQ(dump(3, 2, keys), 0);
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_FALSE(shows(g_snaps[0], "Are you sure"));
  EXPECT_NE(keys_of(g_snaps[0]).find("WRITE"), std::string::npos);
  EXPECT_EQ(g_snaps[1].rows[6].substr(0, 10), "000100: 04");  // F5 went on without a question
  EXPECT_EQ(writes(), 0u);
}

TEST_F(HexScreen, LeavingWithUnwrittenEditsAsksAndNoDropsThem) {
  std::string keys = std::string(kF4) + "9" + kF5 + kLook + kF8 + kLook + kF8;
  EXPECT_EQ(dump(3, 2, keys), 0);
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_TRUE(shows(g_snaps[0], "You have edited this block but have not updated the changes"));
  EXPECT_EQ(g_snaps[1].rows[6].substr(0, 10), "000100: 04");
  EXPECT_EQ(writes(), 0u);
}

TEST_F(HexScreen, InputThatEndsLeavesTheEditorWithoutWriting) {
  EXPECT_EQ(dump(3, 2, std::string(kF4) + "41"), 0);  // no F8: the keys just stop
  EXPECT_EQ(writes(), 0u);
  EXPECT_TRUE(changes().empty());
  EXPECT_NE(g_abort, ABORT_NONE);
}

TEST_F(HexScreen, CursorMovesOverTheBlockAndWraps) {
  // End: row 15, last character; typing there wraps to the first character of row 0.
  std::string keys = std::string(kF4) + kEnd + "xy" + kLook + kF8;
  EXPECT_EQ(dump(1, 1, keys), 0);
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_EQ(g_snaps[0].rows[21].substr(53, 2), "78");  // byte 255 is 'x'
  EXPECT_EQ(g_snaps[0].rows[21][72], 'x');
  EXPECT_EQ(g_snaps[0].rows[6][57], 'y');  // byte 0 is 'y'
  EXPECT_EQ(g_snaps[0].rows[6].substr(8, 2), "79");
  int row = 0;
  int col = 0;
  bios_read_cursor(&row, &col);
  EXPECT_GE(row, 25);  // parked after the editor
}

}  // namespace

}  // namespace zor
