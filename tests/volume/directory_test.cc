// Directory operations on an in-memory drive: the walk's stop rules, the name search, finding
// room in holes or at the end, the end marker, purging and the file list.
#include "volume/directory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/error_codes.h"
#include "core/run_options.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

constexpr uint32_t kTotal = 1056;

// Each test builds a volume, mounts it here and then works through the directory calls. Those
// reach the drive through the mounted state, so drive_ has to stay alive for as long as they are
// used.
class Directory : public ::testing::Test {
 protected:
  void SetUp() override { reset_run_options(); }
  void TearDown() override { reset_run_options(); }

  // Mounts `v` on a fake drive with sectors of `sector_bytes`.
  void mount(const VolumeBuilder& v, uint16_t sector_bytes = 256) {
    // The old drive is destroyed before the new one is built. Assigning alone would build the new
    // one first, so two fake drives would exist at once.
    drive_.reset();
    drive_ = std::make_unique<FakeDrive>(static_cast<uint32_t>(v.bytes.size() / 256), sector_bytes);
    drive_->image = v.bytes;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  }
  // Eight 32-byte entries fill a block and the directory starts at block 2, so index 9 is block 3,
  // byte 32. The pointer goes into the medium itself and so shows what was really written, not
  // what is cached.
  uint8_t* entry(int index) { return drive_->block(2 + index / 8) + (index % 8) * 32; }

  std::unique_ptr<FakeDrive> drive_;
  // find_space's rules and its result, as a copy command holds them.
  SpaceRules rules_;
  Allocation space_;
};

// Collects the names as full fixed-width fields, including blanks and NULs. `result` receives the
// value that ended the walk: 0 at the end, a negative code after an error.
std::vector<std::string> walk_names(WalkRule rule, int* result = nullptr) {
  std::vector<std::string> names;
  DirWalk walk(rule);
  int r;
  while ((r = walk.next()) > 0) names.emplace_back(walk.entry().name, kNameBytes);
  if (result) *result = r;
  return names;
}

TEST_F(Directory, WalkStopRules) {
  struct Case {
    const char* what;
    void (*end)(uint8_t* e);
    // The third of four entries is altered, so 2 means the walk stopped there and 4 means it
    // passed over. A purged entry is delivered too, so callers must check the type themselves.
    size_t listing, status, search;  // entries each walk delivers
  } cases[] = {
      {"type 0xFFFF", [](uint8_t* e) { put_be16(e, 10, 0xFFFF); }, 2, 2, 2},
      {"name starting with NUL", [](uint8_t* e) { e[0] = 0; }, 2, 2, 4},
      {"name starting with 0xFF", [](uint8_t* e) { e[0] = 0xFF; }, 2, 4, 4},
      {"purged entry", [](uint8_t* e) { put_be16(e, 10, 0); }, 4, 4, 4},
  };
  for (const auto& c : cases) {
    VolumeBuilder v(kTotal, 1);
    v.append("A", 1).append("B", 1).append("C", 1).append("D", 1);
    c.end(v.entry(2));
    mount(v);
    EXPECT_EQ(walk_names(WALK_LISTING).size(), c.listing) << c.what;
    EXPECT_EQ(walk_names(WALK_STATUS).size(), c.status) << c.what;
    EXPECT_EQ(walk_names(WALK_SEARCH).size(), c.search) << c.what;
  }
}

TEST_F(Directory, WalkRunsThroughEveryBlockOfAFullDirectory) {
  VolumeBuilder v(kTotal, 3);
  // 24 entries fill 3 blocks of 8 and leave no slot for an end marker, so the walk must stop by
  // the directory's length.
  for (int i = 0; i < 24; ++i) v.append("F" + std::to_string(i), 1);
  mount(v);
  DirWalk walk(WALK_LISTING);
  int n = 0;
  while (walk.next() > 0) ++n;
  EXPECT_EQ(n, 24);
  // Calling next() again after the end is harmless and gives 0 once more.
  EXPECT_EQ(walk.next(), 0);
}

TEST_F(Directory, WalkReturnsReadErrors) {
  VolumeBuilder v(kTotal, 2);
  for (int i = 0; i < 9; ++i) v.append("F" + std::to_string(i), 1);
  mount(v);
  // Mounting left the directory cache empty, so the next transfer is the walk's first directory
  // read.
  drive_->fail_at = static_cast<int>(drive_->log.size());
  drive_->fail_code = ERR_NO_DISK;
  int r = 0;
  EXPECT_TRUE(walk_names(WALK_LISTING, &r).empty());
  EXPECT_EQ(r, ERR_NO_DISK);
}

TEST_F(Directory, FindNameCutsAtNulSkipsPurgedAndIgnoresLeadingNul) {
  VolumeBuilder v(kTotal, 2);
  v.append("GONE", 1).append("ZERO", 1).append("XX", 1).append("Prog", 1).append("later", 3);
  put_be16(v.entry(0), 10, 0);  // purged
  v.entry(1)[0] = 0;            // a name beginning with NUL does not end the search
  // The literal is ten bytes: A, B, a NUL and seven blanks. The search treats the name as ending
  // at the NUL, so it matches AB padded with blanks.
  std::memcpy(v.entry(2), "AB\0       ", 10);
  mount(v);
  FoundEntry f;
  EXPECT_EQ(find_name("AB        ", &f), 0);
  EXPECT_EQ(f.position, (DirPosition{0, 2}));
  EXPECT_EQ(find_name("later     ", &f), 0);
  // Data begins at block 4 behind a 2-block directory, and four one-block files come first, purged
  // or not, which puts this one at block 8.
  EXPECT_EQ(f.entry.start, 8u);
  EXPECT_EQ(f.entry.length, 3u);
  EXPECT_EQ(f.entry.type, TYPE_NORIX);
  EXPECT_EQ(std::string(f.entry.name, kNameBytes), "later     ");
  EXPECT_EQ(f.raw[0], 'l');
  EXPECT_EQ(find_name("GONE      ", &f), ERR_NOT_FOUND);
  EXPECT_EQ(find_name("prog      ", &f), ERR_NOT_FOUND) << "case matters";
  EXPECT_EQ(find_name("Prog      ", &f), 0);
}

TEST_F(Directory, FindNameStopsAtTheEndMarker) {
  VolumeBuilder v(kTotal, 2);
  v.append("ONE", 1).append("TWO", 1);
  // TWO is still intact in slot 1, but the marker in slot 0 hides it.
  put_be16(v.entry(0), 10, 0xFFFF);
  mount(v);
  FoundEntry f;
  EXPECT_EQ(find_name("TWO       ", &f), ERR_NOT_FOUND);
}

// ---------------------------------------------------------------------------------------------
// find_space and add_entry

struct SpaceCase {
  // `position` is the directory block and the slot in it, `start` the first data block of the room
  // found.
  const char* what;
  uint32_t need;
  int use_holes;
  DirPosition position;
  uint32_t start;
  bool in_hole;
};

// A(start 10, length 5), purged B, C(start 30, length 2), end.
VolumeBuilder hole_volume() {
  // B's own 3 blocks do not limit the hole: the room runs from B's start at 15 to C's start at 30,
  // which is 15 blocks.
  VolumeBuilder v(kTotal, 2);
  v.add({"A", TYPE_NORIX, 10, 5}).add({"B", TYPE_NULL, 15, 3}).add({"C", TYPE_NORIX, 30, 2});
  return v;
}

TEST_F(Directory, FindSpaceAppendsOrUsesTheFirstFittingHole) {
  SpaceCase cases[] = {
      {"15 blocks, no USEHOLE", 15, 0, {0, 3}, 32, false},
      {"15 blocks into the gap of 15", 15, 1, {0, 1}, 15, true},
      {"16 blocks do not fit the gap", 16, 1, {0, 3}, 32, false},
  };
  for (const auto& c : cases) {
    // Mounting afresh gives each case the same directory and an empty cache.
    mount(hole_volume());
    rules_.use_holes = c.use_holes != 0;
    ASSERT_EQ(find_space(c.need, rules_, &space_), 0) << c.what;
    EXPECT_EQ(space_.position, c.position) << c.what;
    EXPECT_EQ(space_.start, c.start) << c.what;
    EXPECT_EQ(space_.in_hole, c.in_hole) << c.what;
    // The space at the end is reported whether or not a hole was chosen: C ends at block 32,
    // leaving 1056 - 32 = 1024 blocks.
    EXPECT_EQ(space_.trailing_space, kTotal - 32) << c.what;
  }
}

TEST_F(Directory, FreshDirectoryTakesTheFirstSlotAfterTheDirectory) {
  mount(VolumeBuilder(kTotal, 14));
  ASSERT_EQ(find_space(1, rules_, &space_), 0);
  EXPECT_EQ(space_.position, (DirPosition{0, 0}));
  // The directory takes blocks 2..15, so with no files yet the data begins at block 16.
  EXPECT_EQ(space_.start, 16u);
  EXPECT_EQ(space_.trailing_space, kTotal - 16);
}

TEST_F(Directory, LaterRunsNeverCompeteAndStaleExtentsCountAfterTheHole) {
  // A(10,5), purged(15,2), B(20,2) gap 5; purged(22,1), C(40,1) gap 18; purged(41,99), D(50,1).
  VolumeBuilder v(kTotal, 2);
  v.add({"A", TYPE_NORIX, 10, 5}).add({"P1", TYPE_NULL, 15, 2}).add({"B", TYPE_NORIX, 20, 2});
  v.add({"P2", TYPE_NULL, 22, 1}).add({"C", TYPE_NORIX, 40, 1});
  v.add({"P3", TYPE_NULL, 41, 99}).add({"D", TYPE_NORIX, 50, 1});
  mount(v);
  rules_.use_holes = true;
  // The gap from 15 to 20 holds 5 blocks, enough for 4, so it is taken even though a larger one
  // follows.
  ASSERT_EQ(find_space(4, rules_, &space_), 0);
  EXPECT_EQ(space_.position, (DirPosition{0, 1}));
  EXPECT_EQ(space_.start, 15u);
  // 10 blocks do not fit in 5, so the search moves on to the gap from 22 to 40, which holds 18.
  ASSERT_EQ(find_space(10, rules_, &space_), 0);
  EXPECT_EQ(space_.position, (DirPosition{0, 3}));
  EXPECT_EQ(space_.start, 22u);
  EXPECT_EQ(space_.hole_size, 18);
  // P3 is purged and its recorded extent reaches block 140, but only live files count for the end:
  // D ends at 51.
  EXPECT_EQ(space_.trailing_space, kTotal - 51);
}

TEST_F(Directory, RunOfPurgedEntriesAtTheEndIsTheLastHole) {
  // A, purged B, purged C, end.
  for (int use_holes : {0, 1}) {
    VolumeBuilder v(kTotal, 2);
    v.add({"A", TYPE_NORIX, 16, 4}).add({"B", TYPE_NULL, 20, 3}).add({"C", TYPE_NULL, 23, 3});
    mount(v);
    rules_.use_holes = use_holes != 0;
    ASSERT_EQ(find_space(5, rules_, &space_), 0);
    // Both settings choose the same slot and block, since B and C are followed by no live file.
    // Only in_hole differs, and that decides what add_entry does with the slot after the new
    // entry.
    EXPECT_EQ(space_.position, (DirPosition{0, 1}));
    EXPECT_EQ(space_.start, 20u);
    EXPECT_EQ(space_.in_hole, use_holes == 1);

    DirEntry e;
    set_entry_name(&e, "NEW");
    e.type = TYPE_NORIX;
    e.start = space_.start;
    e.length = 5;
    uint8_t bytes[32];
    encode_dir_entry(e, bytes);
    ASSERT_EQ(add_entry(&space_, bytes), 0);
    EXPECT_EQ(std::memcmp(entry(1), bytes, 32), 0);
    // Without USEHOLE, C becomes the end of the directory; in a hole it stays a purged entry.
    EXPECT_EQ(get_be16(entry(2), 10), use_holes ? TYPE_NULL : TYPE_END) << use_holes;
    EXPECT_EQ(std::memcmp(entry(2), "C         ", 10), 0) << "only the type bytes change";
    // C's name and its start block 23 survive in both cases, which shows that the marker is not
    // written as a whole entry.
    EXPECT_EQ(get_be32(entry(2), 12), 23u);
  }
}

TEST_F(Directory, HoleThatStartsBeyondTheEndOfTheLastFileIsNotUsed) {
  // Files out of order: the hole after A (start 100) lies beyond the end of B (20..22). The new
  // file goes after the furthest file, X, not after B, where it would run into A at 90.
  VolumeBuilder v(kTotal, 2);
  v.add({"A", TYPE_NORIX, 90, 10}).add({"P", TYPE_NULL, 100, 5}).add({"X", TYPE_NORIX, 200, 1});
  v.add({"B", TYPE_NORIX, 20, 2});
  mount(v);
  rules_.use_holes = true;
  ASSERT_EQ(find_space(50, rules_, &space_), 0);
  // The hole from 100 to 200 has room for 50 blocks by size alone, so it is recorded as found but
  // then turned down. in_hole, not hole_found, tells whether it is used.
  EXPECT_TRUE(space_.hole_found);
  EXPECT_FALSE(space_.in_hole);
  EXPECT_EQ(space_.start, 201u);
  // The slot comes after the last entry listed, B, while the start block comes from X, the file
  // that ends furthest out. The two need not belong to the same file.
  EXPECT_EQ(space_.position, (DirPosition{0, 4}));
  EXPECT_EQ(space_.trailing_space, kTotal - 201);
}

// Entries need not be in block order, so the end of the used area is the highest end of any live
// file and never below the first block behind the directory. That gives 150 in the first case,
// although B ends at 15, and 4 in the second, although A ends at 1.
TEST_F(Directory, NewFileNeverLandsOnAFileListedOutOfOrder) {
  struct Case {
    const char* what;
    std::vector<TestFile> files;
    uint32_t need;
    int use_holes;
    uint32_t start;
    bool in_hole;
  } cases[] = {
      {"a later entry starts lower",
       {{"A", TYPE_PROG, 100, 50}, {"B", TYPE_PROG, 10, 5}},
       200,
       0,
       150,
       false},
      {"an entry inside the directory", {{"A", TYPE_PROG, 0, 1}}, 3, 0, 4, false},
      {"a later file inside the hole",
       {{"A", TYPE_NORIX, 10, 5},
        {"P", TYPE_NULL, 15, 3},
        {"C", TYPE_NORIX, 60, 10},
        {"D", TYPE_NORIX, 20, 5}},
       40,
       1,
       70,
       false},
      {"the hole up to that file still holds a small one",
       {{"A", TYPE_NORIX, 10, 5},
        {"P", TYPE_NULL, 15, 3},
        {"C", TYPE_NORIX, 60, 10},
        {"D", TYPE_NORIX, 20, 5}},
       5,
       1,
       15,
       true},
      {"a stale extent in the hole is free room",
       {{"A", TYPE_NORIX, 10, 5},
        {"P", TYPE_NULL, 15, 3},
        {"C", TYPE_NORIX, 60, 10},
        {"Q", TYPE_NULL, 20, 5}},
       40,
       1,
       15,
       true},
  };
  // In the hole cases the gap from 15 to 60 is 45 blocks. A live D at 20 cuts it to 5, so 40
  // blocks go behind C at 70 while 5 still fit; a purged Q at the same place cuts nothing, and 40
  // fit.
  for (const auto& c : cases) {
    VolumeBuilder v(kTotal, 2);
    for (const TestFile& f : c.files) v.add(f);
    mount(v);
    rules_.use_holes = c.use_holes != 0;
    ASSERT_EQ(find_space(c.need, rules_, &space_), 0) << c.what;
    EXPECT_EQ(space_.start, c.start) << c.what;
    EXPECT_EQ(space_.in_hole, c.in_hole) << c.what;
  }
}

TEST_F(Directory, EighthFileTakesTheLastSlotWithoutAMarkerAndTheNinthFindsNoRoom) {
  VolumeBuilder v(kTotal, 1);
  for (int i = 0; i < 7; ++i) v.append("F" + std::to_string(i), 1);
  mount(v);
  // The directory is block 2 alone, so block 3 is the first data block, where a marker written one
  // slot too far would land.
  std::vector<uint8_t> block1(drive_->block(3), drive_->block(3) + 256);
  ASSERT_EQ(find_space(1, rules_, &space_), 0);
  EXPECT_EQ(space_.position, (DirPosition{0, 7}));
  uint8_t bytes[32];
  DirEntry e;
  set_entry_name(&e, "EIGHT");
  e.type = TYPE_NORIX;
  encode_dir_entry(e, bytes);
  drive_->log.clear();
  ASSERT_EQ(add_entry(&space_, bytes), 0);
  // One write stores the entry; with the directory full there is no next slot to mark.
  EXPECT_EQ(drive_->transfers('w').size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(drive_->block(3), drive_->block(3) + 256), block1)
      << "nothing is written past the directory";
  EXPECT_TRUE(allocation_past_directory(space_));
  // After the first add the allocation points past the last slot, so using it again must fail
  // rather than write there.
  EXPECT_EQ(add_entry(&space_, bytes), ERR_DIR_FULL);
  EXPECT_EQ(find_space(1, rules_, &space_), ERR_DIR_FULL);
}

TEST_F(Directory, EntryInTheLastSlotOfABlockPutsTheMarkerInTheNextBlock) {
  for (uint16_t sector : {uint16_t{256}, uint16_t{512}, uint16_t{1024}}) {
    VolumeBuilder v(kTotal, 3);
    for (int i = 0; i < 7; ++i) v.append("F" + std::to_string(i), 1);
    std::memset(v.entry(8), 0x41, 32);  // stale bytes in block 1, slot 0
    mount(v, sector);
    ASSERT_EQ(find_space(1, rules_, &space_), 0);
    uint8_t bytes[32];
    DirEntry e;
    set_entry_name(&e, "EIGHT");
    e.type = TYPE_BDAT;
    encode_dir_entry(e, bytes);
    ASSERT_EQ(add_entry(&space_, bytes), 0);
    // Only the two type bytes at offset 10 become the marker. The bytes on either side keep their
    // stale 0x41, so the rest of the slot is not cleared.
    EXPECT_EQ(get_be16(entry(8), 10), TYPE_END) << sector;
    EXPECT_EQ(entry(8)[0], 0x41) << sector;
    EXPECT_EQ(entry(8)[12], 0x41) << sector;
    // add_entry moves the allocation on to the slot it has just marked as the end, across the
    // block boundary.
    EXPECT_EQ(space_.position, (DirPosition{1, 0}));
    // The next file goes right after, through the same cache.
    ASSERT_EQ(find_space(1, rules_, &space_), 0);
    EXPECT_EQ(space_.position, (DirPosition{1, 0})) << sector;
  }
}

TEST_F(Directory, ZeroOptionStartsAfreshAfterTheDirectory) {
  VolumeBuilder v(kTotal, 2);
  v.append("A", 5).append("B", 5);
  mount(v);
  rules_.zero_disk = true;
  ASSERT_EQ(find_space(3, rules_, &space_), 0);
  EXPECT_EQ(space_.position, (DirPosition{0, 0}));
  // A and B are ignored as if the directory were empty, so room begins at 2 + 2 = 4, not behind B
  // at 14.
  EXPECT_EQ(space_.start, 4u);
  drive_->fail_at = static_cast<int>(drive_->log.size());
  drive_->fail_after = true;
  (void)mount_volume(0, HFS_ACCEPTED);  // fails as well: every transfer from here on fails
  // Ignoring the old entries does not hide a failing drive: the error still comes back as a
  // negative code.
  EXPECT_LT(find_space(3, rules_, &space_), 0);
}

TEST_F(Directory, CorruptExtentsNeitherWrapNorCrash) {
  VolumeBuilder v(kTotal, 2);
  // In 32 bits A's end, 0xFFFFFFF0 + 0x100, would wrap to 240 and make nearly the whole volume
  // look free.
  v.add({"A", TYPE_NORIX, 0xFFFFFFF0u, 0x100}).add({"P", TYPE_NULL, 1, 1});
  v.add({"B", TYPE_NORIX, 0xFFFFFFFFu, 0xFFFFFFFFu});
  mount(v);
  rules_.use_holes = true;
  ASSERT_EQ(find_space(1, rules_, &space_), 0);
  // find_space itself returns 0 here, so a caller must check trailing_space, which is signed for
  // this reason, before it writes any data.
  EXPECT_LT(space_.trailing_space, 0) << "no room: the copy reports a full disk";
  EXPECT_FALSE(space_.in_hole);
}

TEST_F(Directory, PurgeChangesOnlyTheTypeOfThatEntry) {
  VolumeBuilder v(kTotal, 2);
  v.append("A", 1).append("B", 2).append("C", 1);
  mount(v, 512);
  std::vector<uint8_t> before = drive_->image;
  ASSERT_EQ(purge_entry_at({0, 1}), 0);
  std::vector<uint8_t> want = before;
  // Block 2, slot 1, byte 10: the two type bytes of B sit at 554 and 555 of the image. B's name,
  // start and length stay, and so do its neighbours.
  want[2 * 256 + 32 + 10] = 0;
  want[2 * 256 + 32 + 11] = 0;
  EXPECT_EQ(drive_->image, want);
  FoundEntry f;
  EXPECT_EQ(find_name("B         ", &f), ERR_NOT_FOUND);
}

TEST_F(Directory, WriteErrorsComeBack) {
  VolumeBuilder v(kTotal, 2);
  v.append("A", 1);
  mount(v);
  ASSERT_EQ(find_space(1, rules_, &space_), 0);
  drive_->fail_at = static_cast<int>(drive_->log.size());
  // With fail_after set, transfers keep failing from this point on, so both calls below meet the
  // error, and each must return the drive's code unchanged.
  drive_->fail_after = true;
  drive_->fail_code = ERR_WRITE_PROTECTED;
  uint8_t bytes[32] = {};
  EXPECT_EQ(add_entry(&space_, bytes), ERR_WRITE_PROTECTED);
  EXPECT_EQ(purge_entry_at({0, 0}), ERR_WRITE_PROTECTED);
}

TEST_F(Directory, ListShowsLiveFilesWithTheirLabels) {
  VolumeBuilder v(kTotal, 2);
  v.append("DATA1", 1)
      .append("OLD", 1, TYPE_NULL)
      .append("PR", 1, TYPE_PROG)
      .append("X", 1, 0x1234);
  std::memcpy(v.entry(2), "P\0R\0      ", 10);
  // The fixture's mount() is not used: list_zor_files mounts drive 0 itself, which is why changes
  // to the medium further down take effect at the next call.
  FakeDrive d(kTotal, 256);
  d.image = v.bytes;
  std::vector<std::string> rows;
  ASSERT_EQ(list_zor_files(0, &rows), 0);
  // Each row is 16 characters: a 10-character name, a blank, a 4-character label and a blank. The
  // purged OLD is left out, and a type without a label shows its hex digits. The explicit length
  // of 16 keeps the NULs from cutting the string short.
  std::vector<std::string> want{"DATA1      NORX ", std::string("P\0R\0       PROG ", 16),
                                "X          1234 "};
  EXPECT_EQ(rows, want);

  put_be32(d.block(37), 92, 0x11954);  // on an HFS disk NULs show as blanks
  rows.clear();
  ASSERT_EQ(list_zor_files(0, &rows), 0);
  EXPECT_EQ(rows[1], "P R        PROG ");

  // The HFS mark is still on the disk, but a listing accepts it, so the broken identifier decides
  // the result.
  d.block(0)[0] = 0;
  rows.clear();
  EXPECT_EQ(list_zor_files(0, &rows), ERR_NOT_ZOR);
}

}  // namespace

}  // namespace zor
