// Drive names as the user types them, and the external-drive side of the table.
#include "volume/drive_table.h"

#include <gtest/gtest.h>

#include <string>

#include "volume/drive_driver.h"
#include "volume/fake_drive.h"

namespace zor {

namespace {

struct NameCase {
  const char* text;
  int pc_drives;
  int result;
};

class DriveNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DriveNames, GiveTheDriveIndexOrAnError) {
  // The count has to be in force before the name is parsed, because the same text gives different
  // results: EXP1 is absent with 2 PC drives and index 2 with 3.
  PcDriveCount pc(GetParam().pc_drives);
  EXPECT_EQ(parse_drive_name(GetParam().text, 0), GetParam().result) << GetParam().text;
}

// A and B take indexes 0 and 1, and EXP1 and EXP2 follow as 2 and 3, so EXP2 needs a count of 4. A
// well-formed name with no drive behind it is DRIVE_ABSENT, while a text of the wrong form, such
// as B without its colon, is DRIVE_INVALID.
INSTANTIATE_TEST_SUITE_P(
    Names, DriveNames,
    ::testing::Values(NameCase{"A:", 2, 0}, NameCase{"b:", 2, 1}, NameCase{"A:FILE*", 2, 0},
                      NameCase{"B", 2, DRIVE_INVALID}, NameCase{"C:", 2, DRIVE_INVALID},
                      NameCase{"", 2, DRIVE_INVALID}, NameCase{"B:", 1, DRIVE_ABSENT},
                      NameCase{"EXP1", 2, DRIVE_ABSENT}, NameCase{"exp1", 3, 2},
                      NameCase{"EXP2:X", 4, 3}, NameCase{"EXP3:", 4, DRIVE_INVALID},
                      NameCase{"700", 2, DRIVE_ABSENT}, NameCase{"700_1:FILE", 2, DRIVE_ABSENT},
                      NameCase{"700,x", 2, DRIVE_INVALID}, NameCase{"x700", 2, DRIVE_INVALID}));

TEST(DriveAddress, Forms) {
  struct Case {
    const char* text;
    int result;
    DriveAddress address;
  };
  // Comma and underscore both separate fields, a colon ends the address, and an empty or left-out
  // unit or volume reads as 0, so 700,,3 is unit 0, volume 3. The first field must be there, and a
  // fourth is refused.
  for (const Case& c :
       {Case{"700", 0, {700, 0, 0}}, Case{"700_1", 0, {700, 1, 0}},
        Case{"1203,2,3:NAME", 0, {1203, 2, 3}}, Case{"700,", 0, {700, 0, 0}},
        Case{"700,,3", 0, {700, 0, 3}}, Case{"700__", 0, {700, 0, 0}}, Case{"700,x", -1, {}},
        Case{"700;", -1, {}}, Case{"700,1,2,3", -1, {}}, Case{",1", -1, {}}}) {
    // Starting from -1 shows up a field that a successful read leaves unwritten, since the
    // expected value would then be 0 or more.
    DriveAddress got{-1, -1, -1};
    EXPECT_EQ(read_drive_address(c.text, &got), c.result) << c.text;
    if (c.result != 0) continue;
    EXPECT_EQ(got.address, c.address.address) << c.text;
    EXPECT_EQ(got.unit, c.address.unit) << c.text;
    EXPECT_EQ(got.volume, c.address.volume) << c.text;
  }
}

// A bus with one drive already in slot 1 (700, unit 1) and one more that answers a probe (705).
struct FakeBus {
  // Static because the callbacks ignore their self pointer. The values last as long as the
  // process, so the check for -1 below has to come before the first probe.
  static inline DriveAddress probed{};
  static inline int probed_slot = -1;
  static int find(void*, int32_t address, int unit) { return address == 700 && unit == 1 ? 1 : -1; }
  static int probe(void*, const DriveAddress& drive, int slot) {
    probed = drive;
    probed_slot = slot;
    return drive.address == 705 ? 1 : 0;
  }
};
constexpr DriveDriver kFakeBus{.find = FakeBus::find, .probe = FakeBus::probe};

TEST(ExternalNames, ExternalDrivesFollowThePcDrives) {
  PcDriveCount pc(2);
  DriveDriverScope bus(DRIVE_EXTERNAL, &kFakeBus);
  // External indexes start after the PC drives: 2 PC drives plus slot 1 give 3, and slot 3 below
  // gives 5.
  EXPECT_EQ(parse_drive_name("700,1:X", 0), 3);  // found in slot 1, not probed
  EXPECT_EQ(FakeBus::probed_slot, -1);
  EXPECT_EQ(parse_drive_name("705_2,7", 3), 5);  // probed into the slot asked for
  EXPECT_EQ(FakeBus::probed_slot, 3);
  EXPECT_EQ(FakeBus::probed.unit, 2);
  EXPECT_EQ(FakeBus::probed.volume, 7);
  EXPECT_EQ(parse_drive_name("706", 0), DRIVE_ABSENT);  // nobody answers
}

TEST(DisplayNames, PcDrivesByIndexExternalSlotsEmptyUntilRecorded) {
  PcDriveCount pc(3);
  reset_drive_table();
  EXPECT_STREQ(drive_display_name(0), "A:");
  EXPECT_STREQ(drive_display_name(2), "EXP1:");
  EXPECT_STREQ(drive_display_name(3), "");  // the first external slot
  set_drive_display_name(3, " 700,0: ");
  EXPECT_STREQ(drive_display_name(3), " 700,0: ");
  EXPECT_STREQ(drive_display_name(kMaxDrives), "");
}

}  // namespace

}  // namespace zor
