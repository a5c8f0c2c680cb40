// ZORCAT and ZORSTATUS run as a user runs them: the drives mapped to disk images built here,
// arguments, keys, both output channels and the exit status, whole lines compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "volume/test_media.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

using Lines = std::vector<std::string>;

// Goes to standard error ahead of any other message, once the arguments are accepted. A refused
// option ends the run before it.
const std::string kEscLine =
    "You can terminate this function by pressing the [Esc] key during execution.\n";
// The prompt has 45 characters. The carriage return, 46 blanks and second carriage return wipe it,
// so the next line starts on a clean row.
const std::string kPressAnyKey =
    "\nPress any key to continue. Press Esc to exit.\r" + std::string(46, ' ') + "\r";

const std::string kHeading = "FILE NAME PRO TYPE  REC/FILE BYTE/REC ADDRESS     DATE     TIME";
// This layout has no PRO column and starts TYPE one column further right, which leaves room for an
// extension such as HELLO.TEXT.
const std::string kWstnHeading = "FILE NAME      TYPE  REC/FILE BYTE/REC ADDRESS     DATE     TIME";

std::string insert_prompt(const std::string& drive) {
  return "Please insert a ZOR disk in drive " + drive + " and press any key to continue.\n";
}

// Runs zortool with drive A: holding `image` (nothing mapped when empty).
ProgramResult zortool(std::vector<std::string> args, const std::string& image = "",
                      std::string keys = "", const std::string& config = "/dev/null",
                      std::vector<std::pair<std::string, std::string>> extra_env = {}) {
  // The drive list stays empty when no image is given, so a test can run with no disk or let the
  // configuration file supply the drive.
  std::vector<std::pair<std::string, std::string>> drives;
  if (!image.empty()) drives.emplace_back("ZOR_A", image);
  DriveEnvironment e = drive_environment(drives, config);
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = std::move(args);
  // Keys are fed through standard input. When they run out, a waiting prompt ends the run as if
  // the user had stopped it, and several tests below rely on that.
  run.stdin_text = std::move(keys);
  run.env = e.env;
  for (auto& x : extra_env) run.env.push_back(std::move(x));
  run.unset_env = e.unset;
  return run_program(run);
}

// Standard output after the identification lines.
Lines report(const ProgramResult& r) {
  Lines lines = split_lines(r.out);
  EXPECT_GE(lines.size(), 3u) << r.out;
  // EXPECT_GE records the failure but does not stop the function, so this return keeps the
  // iterator arithmetic below from running past the end of a short output.
  if (lines.size() < 3) return {};
  return Lines(lines.begin() + 3, lines.end());
}

// The first list is taken by value, so the shared expected tables can be passed in and stay
// unchanged.
Lines concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// These four lines come before the entries. Listings are therefore 4 lines longer than their entry
// count, and the first entry is at index 4.
Lines catalog_heading(const std::string& label, bool wstn = false) {
  return {"A:", "VOLUME LABEL: " + label, wstn ? kWstnHeading : kHeading, std::string(79, ' ')};
}

// --- The standard volume: a two-block directory with every kind of entry ---------------------

constexpr BcdDate kDate1{0x93, 0x12, 0x05, 0x09, 0x07, 0x00};
constexpr BcdDate kDate2{0x05, 0x01, 0x15, 0x23, 0x59, 0x00};

// Two directory blocks hold 16 entries, of which 9 are used. The directory takes blocks 2 and 3
// and the files run without a gap from block 4 through block 26. The status figures and the entry
// indexes used below are worked out from this layout, so a change here must be carried through to
// them.
VolumeBuilder standard_volume(uint32_t total) {
  VolumeBuilder v(total, 2, "MEDIA1");
  v.add({"DATA1", TYPE_NORIX, 4, 3, kDate1, 700});
  // The null entry keeps its slot and its blocks 7 and 8. It is left out of a plain catalog but
  // counted separately by the status report.
  v.add({"OLDFILE", TYPE_NULL, 7, 2, {}, 0x80});
  v.add({"RECORDS", TYPE_BDAT, 9, 3, kDate2, 0x20200020});
  v.add({"Prog1", TYPE_PROG, 12, 4, {}, 0x00010080});
  v.add({std::string("AB\0CD", 5), TYPE_NORIX, 16, 1});
  v.add({"HELLOT____", TYPE_ASCII, 17, 1});
  v.add({"T90DAT", TYPE_T90_DATA, 18, 2, {}, 0x20201000});
  v.add({"LAST", TYPE_TEXT, 20, 2});
  v.add({"NEXTBLK", TYPE_DATA, 22, 5});  // block 1 of the directory
  // The 42 is the record count that the catalog prints for RECORDS. It is read from the file's
  // first block, block 9, which is why the listed address is 10.
  BdatHeader h{2, 0, 42};
  encode_bdat_header(h, v.block(9));
  return v;
}

// Tests pick rows from this table by index, so the order must follow the directory. OLDFILE is
// absent because null entries are listed only on request.
const Lines kStandardCatalog{
    "DATA1         NORIX      768        1       4    5-Dec-93 09:07",
    "RECORDS       BDAT        42       64      10   15-Jan-05 23:59",
    "Prog1      *  PROG         4      256      12                  ",
    "AB            NORIX      256        1      16                  ",
    "HELLOT____    ASCII        1      256      17                  ",
    "T90DAT        -8176        2      256      18                  ",
    "LAST          TEXT         2      256      20                  ",
    "NEXTBLK       DATA         5      256      22                  ",
};

// Expected rows when WSTN, T90 and NULL are given together. OLDFILE appears, Prog1 loses its star,
// HELLOT____ gets its extension, and T90DAT becomes 2 * 256 / 16 = 32 records. The extra row
// shifts the indexes: HELLO.TEXT is 5 here, but 4 in the plain table.
const Lines kStandardCatalogWstnT90Null{
    "DATA1          NORIX      768        1       4    5-Dec-93 09:07",
    "OLDFILE        NULL         2      256       7                  ",
    "RECORDS        BDAT        42       64      10   15-Jan-05 23:59",
    "Prog1          PROG         4      256      12                  ",
    "AB             NORIX      256        1      16                  ",
    "HELLO.TEXT     ASCII        1      256      17                  ",
    "T90DAT         DATA        32       16      18                  ",
    "LAST           TEXT         2      256      20                  ",
    "NEXTBLK        DATA         5      256      22                  ",
};

struct Geometry {
  int sides, sectors, bytes;
};

// Kinds 1 and 2 have a fixed sector layout and differ only in sides. For the others the table row
// is kind - 3 and the column is size_code - 1, so kinds must be 3 or 4 and size codes 1 to 3. For
// example {4, 2} gives 18 sectors of 128 << 2 = 512 bytes.
Geometry geometry_of(const MediumKind& m) {
  static const int kSpt[2][3] = {{16, 9, 5}, {32, 18, 10}};
  if (m.kind <= 2) return {m.kind == 2 ? 1 : 2, 16, 256};
  return {2, kSpt[m.kind - 3][m.size_code - 1], 128 << m.size_code};
}

// Builds the expected report from the block total. Used space is 2 blocks before the directory, 2
// of directory and 21 of live files, or 25. The 2 null blocks bring the end of the last entry to
// 27, so t - 27 blocks trail. Four 256-byte blocks make one KB, hence t / 4.
Lines standard_status(const MediumKind& m, bool interleave, const std::string& format = "ZOR") {
  Geometry g = geometry_of(m);
  uint32_t t = m.total_blocks();
  Lines lines{"Statistics for the disk in drive A:",
              "",
              "[Device type] PC drive [Format] " + format,
              "[Volume label] MEDIA1",
              "[Number of directory pages] 2 (space for 16 files)",
              "[Number of sides] " + std::to_string(g.sides) + "  [Sectors/Track] " +
                  std::to_string(g.sectors),
              "[Bytes/Sector] " + std::to_string(g.bytes) + "  [Total Capacity] " +
                  std::to_string(t / 4) + "KB (1KB = 1024bytes)"};
  // The line sits between the seven medium lines and the counts. Without it the counts begin at
  // index 7, which the flat-image tests below depend on.
  if (interleave) lines.push_back("[Interleave] 1");
  Lines stats{
      "[Number of files] 8  [Number of null files] 1", "[Total available directory entries] 7",
      "[Total used] 25 blocks (256 bytes)  [Total unused] " + std::to_string(t - 25) + " blocks",
      "[Total null blocks] 2  [Trailing free blocks] " + std::to_string(t - 27),
      "[Largest free] " + std::to_string(t - 27) + " blocks"};
  return concat(lines, stats);
}

// Every medium kind and sector size, in an IMD image and in a flat file.
class EveryMedium : public ::testing::TestWithParam<std::tuple<MediumKind, std::string>> {
 protected:
  void SetUp() override {
    auto [m, type] = GetParam();
    medium_ = m;
    type_ = type;
    image_ = dir_.file("a." + std::string(type == "flat" ? "img" : "imd"));
    write_medium(standard_volume(m.total_blocks()).bytes, m, type, image_);
    // A single-sided flat image needs its one head named in the configuration.
    if (type == "flat" && m.kind == 2) {
      config_ = dir_.file("zortoolrc");
      std::ofstream(config_) << "drive A: file=" << image_ << " heads=1\n";
      // With the path cleared, run() maps nothing through ZOR_A and the drive comes only from the
      // configuration file.
      image_.clear();
    }
  }
  ProgramResult run(std::vector<std::string> args) {
    return zortool(std::move(args), image_, "", config_);
  }

  TempDir dir_;
  MediumKind medium_{};
  std::string type_;
  std::string image_;
  std::string config_ = "/dev/null";
};

TEST_P(EveryMedium, CatalogListsTheDirectory) {
  ProgramResult r = run({"ZORCAT", "A:"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, kEscLine);
  EXPECT_EQ(report(r), concat(catalog_heading("MEDIA1"), kStandardCatalog));
}

TEST_P(EveryMedium, StatusDescribesMediumAndSpace) {
  ProgramResult r = run({"ZORSTATUS", "A:"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, kEscLine);
  // The interleave line is expected only for IMD images of kinds 3 and 4.
  bool interleave = type_ == "imd" && medium_.kind >= 3;
  EXPECT_EQ(report(r), standard_status(medium_, interleave));
}

INSTANTIATE_TEST_SUITE_P(Media, EveryMedium,
                         ::testing::Combine(::testing::ValuesIn(all_medium_kinds()),
                                            ::testing::Values("imd", "flat")),
                         [](const auto& test) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the character at position 5 of the medium's name is
                           // replaced.
                           return std::get<0>(test.param).name().replace(5, 1, "_") + "_" +
                                  std::get<1>(test.param);
                         });

// --- Catalog options on one medium --------------------------------------------------------------

class CatalogOptions : public ::testing::Test {
 protected:
  // image_ is initialised from dir_, so dir_ has to stay declared before it. The image itself is
  // written here, once both members exist, and 2772 is the block total of medium {3, 2}.
  void SetUp() override { write_medium(standard_volume(2772).bytes, {3, 2}, "imd", image_); }
  TempDir dir_;
  std::string image_ = dir_.file("a.imd");
};

// Options work bare or with a leading slash or hyphen, and command and drive may be in lower case.
// File names keep their case, so prog1 does not find Prog1. HELLO.* matches only under WSTN, where
// the extension exists. A pattern that finds nothing still prints the heading and exits with 0.
TEST_F(CatalogOptions, LayoutsAndPatterns) {
  struct Case {
    std::vector<std::string> args;
    Lines entries;
    bool wstn;
  } cases[] = {
      {{"ZORCAT", "A:", "WSTN", "T90", "NULL"}, kStandardCatalogWstnT90Null, true},
      {{"ZORCAT", "A:[N-T]*"},
       {kStandardCatalog[1], kStandardCatalog[2], kStandardCatalog[5], kStandardCatalog[7]},
       false},
      {{"ZORCAT", "A:*E*", "/NULL"},
       {"OLDFILE       NULL         2      256       7                  ", kStandardCatalog[1],
        kStandardCatalog[4], kStandardCatalog[7]},
       false},
      {{"zorcat", "a:LAST"}, {kStandardCatalog[6]}, false},
      {{"ZORCAT", "A:HELLO.*"}, {}, false},
      {{"ZORCAT", "A:HELLO.*", "-WSTN"}, {kStandardCatalogWstnT90Null[5]}, true},
      {{"ZORCAT", "A:prog1"}, {}, false},
  };
  for (const auto& c : cases) {
    ProgramResult r = zortool(c.args, image_);
    EXPECT_EQ(r.status, 0) << c.args[1] << r.err;
    EXPECT_EQ(report(r), concat(catalog_heading("MEDIA1", c.wstn), c.entries)) << c.args[1];
  }
}

// A name without wildcards ends the search at its first match. The files start at block 4, so the
// first TWIN is at 4 and the second at 6. The address in columns 38 to 44 tells which one was
// printed.
TEST_F(CatalogOptions, SingleNameShowsTheFirstMatchOnly) {
  VolumeBuilder v(2772, 2, "TWINS ");
  v.append("TWIN", 1).append("OTHER", 1).append("TWIN", 2);
  write_medium(v.bytes, {3, 2}, "imd", image_);
  ProgramResult r = zortool({"ZORCAT", "A:TWIN"}, image_);
  Lines lines = report(r);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[4].substr(0, 10), "TWIN      ");
  EXPECT_EQ(lines[4].substr(38, 7), "      4");
}

// Standard error holds this message alone, without the Esc line, which shows that the option is
// refused before the command starts.
TEST_F(CatalogOptions, UnknownOptionIsRefused) {
  ProgramResult r = zortool({"ZORCAT", "A:", "TEXT"}, image_);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Invalid parameter or unknown option(s).\n");
}

// On Linux every write to /dev/full fails for lack of space. A shell is needed for the
// redirection, and exec makes it become the tool, so the exit status and messages are the tool's
// own.
TEST_F(CatalogOptions, FailedOutputIsReported) {
  for (const char* command : {"ZORCAT", "ZORSTATUS"}) {
    DriveEnvironment e = drive_environment({{"ZOR_A", image_}});
    ProgramRun run;
    run.path = "/bin/sh";
    run.args = {"-c", std::string("exec ") + ZORTOOL_PATH + " " + command + " A: >/dev/full"};
    run.env = e.env;
    run.unset_env = e.unset;
    ProgramResult r = run_program(run);
    EXPECT_EQ(r.status, 255) << command;
    EXPECT_EQ(r.err, kEscLine + "Output device not responding or can't access output file.\n")
        << command;
  }
}

// --- Paging with PAUSE ------------------------------------------------------------------------

class Paging : public ::testing::Test {
 protected:
  // Eight directory blocks give 64 entries, enough for the 40 files. With the four heading lines
  // the listing is 44 lines, which is two full pages and a short third.
  void SetUp() override {
    VolumeBuilder v(2464, 8, "PAGES ");
    for (int i = 0; i < 40; ++i) v.append("FILE" + std::to_string(i), 1);
    write_medium(v.bytes, {3, 1}, "flat", image_);
  }
  TempDir dir_;
  std::string image_ = dir_.file("a.img");
};

TEST_F(Paging, PagesOfTwentyLinesWithTheHeadingOnTheFirst) {
  // Keys: one for the insert-disk prompt, one per page prompt.
  ProgramResult r = zortool({"ZORCAT", "A:", "PAUSE"}, image_, "xyz");
  EXPECT_EQ(r.status, 0) << r.err;
  // The heading counts towards the first page. No prompt follows the last four lines, so three
  // keys are enough.
  EXPECT_EQ(r.err, kEscLine + insert_prompt("A:") + kPressAnyKey + kPressAnyKey)
      << "a page prompt after lines 20 and 40";
  Lines lines = report(r);
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[43].substr(0, 6), "FILE39");
}

// The single key answers the insert-disk prompt and the input is then at its end, which the page
// prompt treats like Esc. The first page holds 4 heading lines and 16 files, so it stops at
// FILE15.
TEST_F(Paging, EscAtAPagePromptEndsTheListing) {
  ProgramResult r = zortool({"ZORCAT", "A:", "PAUSE"}, image_, "x");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, kEscLine + insert_prompt("A:") + kPressAnyKey + "Utility terminated by user.\n");
  Lines lines = report(r);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[19].substr(0, 6), "FILE15");
}

// Without PAUSE the insert-disk prompt is gone as well, so the run finishes with no keys supplied.
TEST_F(Paging, WithoutPauseNothingWaits) {
  ProgramResult r = zortool({"ZORCAT", "A:"}, image_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kEscLine);
  EXPECT_EQ(report(r).size(), 44u);
}

// --- Status figures ---------------------------------------------------------------------------

TEST(Status, FreshlyInitialisedDoubleSidedDisk) {
  TempDir dir;
  std::string image = dir.file("fresh.img");
  write_medium(VolumeBuilder(2464, 14).bytes, {3, 1}, "flat", image);
  ProgramResult r = zortool({"ZORSTATUS", "A:"}, image);
  EXPECT_EQ(r.status, 0) << r.err;
  // An empty directory of 14 blocks has 14 * 8 = 112 free entries. Used space is 2 + 14 = 16
  // blocks, which leaves 2464 - 16 = 2448 in one piece.
  Lines want{"Statistics for the disk in drive A:",
             "",
             "[Device type] PC drive [Format] ZOR",
             "[Volume label] QVZOR ",
             "[Number of directory pages] 14 (space for 112 files)",
             "[Number of sides] 2  [Sectors/Track] 16",
             "[Bytes/Sector] 256  [Total Capacity] 616KB (1KB = 1024bytes)",
             "[Number of files] 0  [Number of null files] 0",
             "[Total available directory entries] 112",
             "[Total used] 16 blocks (256 bytes)  [Total unused] 2448 blocks",
             "[Total null blocks] 0  [Trailing free blocks] 2448",
             "[Largest free] 2448 blocks"};
  EXPECT_EQ(report(r), want);
}

// One directory block has 8 entries. Seven files and one null entry fill it, so a null entry still
// counts as taken. Used space is 2 + 1 + 7 * 10 = 73 blocks, and 1056 - 73 = 983 are unused.
TEST(Status, FullDirectory) {
  TempDir dir;
  std::string image = dir.file("full.img");
  VolumeBuilder v(1056, 1);
  for (int i = 0; i < 7; ++i) v.append("F" + std::to_string(i), 10);
  v.append("OLD", 5, TYPE_NULL);
  write_medium(v.bytes, {1, 1}, "flat", image);
  ProgramResult r = zortool({"ZORSTATUS", "A:"}, image);
  EXPECT_EQ(r.status, 0) << r.err;
  Lines lines = report(r);
  ASSERT_EQ(lines.size(), 12u) << r.out;
  EXPECT_EQ(lines[7], "[Number of files] 7  [Number of null files] 1");
  EXPECT_EQ(lines[8], "Directory is full.");
  // The purged entry after the last file lies in the trailing room.
  EXPECT_EQ(lines[9], "[Total used] 73 blocks (256 bytes)  [Total unused] 983 blocks");
}

// --- Foreign and damaged media -----------------------------------------------------------------

struct ForeignCase {
  const char* what;
  MediumKind medium;
  // A plain function pointer is enough because the lambdas in the table capture nothing. It
  // changes the standard volume before the image is written.
  void (*damage)(VolumeBuilder&);
  std::vector<std::string> args;
  std::string keys;
  int status;
  std::string err;  // standard error after the Esc line, whole
  Lines report;     // standard output after the identification, whole
};

// A disk that is refused brings up the insert prompt. With no key the run ends as terminated by
// the user, while one key gives a second try that fails with the same or the plain message and
// ends the run. A directory start or length equal to the block total is already out of range. The
// HFS mark only changes the format shown by ZORSTATUS, and the catalog still works.
TEST(ForeignMedia, AreRecognisedAndReported) {
  const std::string not_zor = "Disk in drive A: not ZOR-formatted.\n";
  const ForeignCase cases[] = {
      {"DOS boot sector",
       {3, 2},
       [](VolumeBuilder& v) { v.block(0)[0] = 0xEB; },
       {"ZORCAT", "A:"},
       "",
       255,
       "The disk in drive A: is DOS-formatted.\n" + insert_prompt("A:") +
           "Utility terminated by user.\n",
       {}},
      {"DOS boot sector read as ZOR with TOSHIBA",
       {3, 2},
       [](VolumeBuilder& v) { v.block(0)[0] = 0xE9; },
       {"ZORCAT", "A:", "TOSHIBA"},
       "x",
       255,
       not_zor + insert_prompt("A:") + not_zor,
       {}},
      {"DOS jump on a disk whose first sector is not a DOS sector",
       {1, 1},
       [](VolumeBuilder& v) { v.block(0)[0] = 0xEB; },
       {"ZORSTATUS", "A:"},
       "",
       255,
       not_zor + insert_prompt("A:") + "Utility terminated by user.\n",
       {}},
      {"bad label",
       {4, 3},
       [](VolumeBuilder& v) { v.block(0)[5] = 0; },
       {"ZORCAT", "A:"},
       "x",
       255,
       "Bad volume label on ZOR disk in drive A:.\n" + insert_prompt("A:") +
           "Bad volume label on ZOR disk in drive A:.\n",
       {}},
      {"directory start = total blocks",
       {3, 3},
       [](VolumeBuilder& v) { put_be32(v.block(0), 8, 3080); },
       {"ZORSTATUS", "A:"},
       "x",
       255,
       not_zor + insert_prompt("A:") + not_zor,
       {}},
      {"directory length = total blocks",
       {2, 1},
       [](VolumeBuilder& v) { put_be32(v.block(0), 16, 1056); },
       {"ZORCAT", "A:"},
       "",
       255,
       not_zor + insert_prompt("A:") + "Utility terminated by user.\n",
       {}},
      {"HFS mark: catalogued",
       {3, 1},
       [](VolumeBuilder& v) { put_be32(v.block(37), 92, 0x11954); },
       {"ZORCAT", "A:DATA1"},
       "",
       0,
       "",
       concat(catalog_heading("MEDIA1"), {kStandardCatalog[0]})},
      {"HFS mark: status",
       {3, 1},
       [](VolumeBuilder& v) { put_be32(v.block(37), 92, 0x11954); },
       {"ZORSTATUS", "A:"},
       "",
       0,
       "",
       standard_status({3, 1}, false, "HFS")},
  };
  for (const auto& c : cases) {
    for (std::string type : {"flat", "imd"}) {
      TempDir dir;
      std::string image = dir.file(type == "flat" ? "a.img" : "a.imd");
      // The volume is built again for each image type, so damage is applied to a fresh copy every
      // time.
      VolumeBuilder v = standard_volume(c.medium.total_blocks());
      c.damage(v);
      write_medium(v.bytes, c.medium, type, image, false);
      ProgramResult r = zortool(c.args, image, c.keys);
      EXPECT_EQ(r.status, c.status) << c.what << " " << type;
      EXPECT_EQ(r.err, kEscLine + c.err) << c.what << " " << type;
      EXPECT_EQ(report(r), c.report) << c.what << " " << type;
    }
  }
}

TEST(ForeignMedia, DirectoryRunningOffTheVolumeEndsTheListingWithAnError) {
  TempDir dir;
  std::string image = dir.file("a.img");
  VolumeBuilder v(1056, 3, "EDGE  ", 1055);  // blocks 1055..1057: only the first is on the volume
  // Eight entries fill the one directory block that lies on the volume. All of them are listed, 4
  // + 8 = 12 lines, before the step to block 1056 fails.
  for (int i = 0; i < 8; ++i) v.add({"F" + std::to_string(i), TYPE_NORIX, 100, 1});
  write_medium(v.bytes, {1, 1}, "flat", image);
  ProgramResult r = zortool({"ZORCAT", "A:"}, image);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, kEscLine + "ZOR sector address out of range.\n");
  EXPECT_EQ(report(r).size(), 12u);

  // The status report keeps the medium's lines and leaves out what the walk could not count.
  r = zortool({"ZORSTATUS", "A:"}, image);
  EXPECT_EQ(r.status, 0);
  // Only the seven medium lines remain, and unlike the catalog the command still exits with 0.
  EXPECT_EQ(report(r).size(), 7u) << r.out;
}

TEST(ForeignMedia, ExtentsPastTheEndAreShownAndCountedUpToTheEnd) {
  TempDir dir;
  std::string image = dir.file("a.img");
  VolumeBuilder v(1056, 1, "FAR   ");
  v.add({"NEAR", TYPE_NORIX, 3, 10});
  // The address is shown one past the start, 4294967040 + 1. The header block cannot be read
  // there, so the record count is 0, while the record size of 16 * 2 = 32 still comes from the
  // entry.
  v.add({"FARBDAT", TYPE_BDAT, 0xFFFFFF00u, 5, {}, 0x20200010});
  // Start plus length would wrap in 32 bits: 1000 + 0xFFFFFFF0 comes to 984. The status figures
  // must stop at 1056 used blocks and 0 unused instead of wrapping.
  v.add({"HUGE", TYPE_BIN, 1000, 0xFFFFFFF0u, {}, 0x20200080});
  write_medium(v.bytes, {1, 1}, "flat", image);
  ProgramResult r = zortool({"ZORCAT", "A:"}, image);
  EXPECT_EQ(r.status, 0) << r.err;
  Lines want = concat(catalog_heading("FAR   "),
                      {"NEAR          NORIX     2560        1       3                  ",
                       "FARBDAT       BDAT         0       32 4294967041               ",
                       "HUGE          BIN   4294967280      256    1000                "});
  EXPECT_EQ(report(r), want);
  r = zortool({"ZORSTATUS", "A:"}, image);
  EXPECT_EQ(r.status, 0) << r.err;
  Lines lines = report(r);
  ASSERT_EQ(lines.size(), 12u) << r.out;
  EXPECT_EQ(lines[9], "[Total used] 1056 blocks (256 bytes)  [Total unused] 0 blocks");
  EXPECT_EQ(lines[11], "[Largest free] 0 blocks");
}

// The images are an IMD file cut in half, one cut to 200 bytes, a flat file too small for a disk
// and a flat file one 256-byte block short.
TEST(ForeignMedia, EmptyBlankAndBrokenImagesGiveAMessageNotACrash) {
  TempDir dir;
  std::string good = dir.file("good.imd");
  write_medium(standard_volume(5544).bytes, {4, 2}, "imd", good);
  std::string image = read_file(good);
  write_file(dir.file("half.imd"), image.substr(0, image.size() / 2));
  write_file(dir.file("head.imd"), image.substr(0, 200));
  write_file(dir.file("short.img"), std::string(1000, '\0'));
  std::string flat = dir.file("cut.img");
  write_medium(standard_volume(2464).bytes, {3, 1}, "flat", flat);
  // The arguments are evaluated before the call, so the whole image is in memory when the same
  // path is written again.
  write_file(dir.file("cut.img"), read_file(flat).substr(0, 630784 - 256));

  struct Case {
    std::string image;
    std::string must_say;
  } cases[] = {
      {"", "There is no disk in drive A:."},
      {dir.file("missing.img"), "Disk not present in drive A: or can't read the disk."},
      {dir.file("half.imd"), ""},
      {dir.file("head.imd"), ""},
      {dir.file("short.img"), "short.img"},
      {dir.file("cut.img"), "cut.img"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"ZORCAT", "ZORSTATUS"}) {
      ProgramResult r = zortool({command, "A:"}, c.image, "x");
      EXPECT_FALSE(r.timed_out) << c.image;
      // The tool itself ends with 0 or 255, so any other status points to a crash. Which of the
      // two comes back is left open for damaged images, and the message is checked only on
      // failure.
      EXPECT_TRUE(r.status == 0 || r.status == 255) << c.image << " " << command << ": " << r.err;
      if (r.status != 0) {
        EXPECT_NE(r.err.find(c.must_say), std::string::npos) << r.err;
      }
    }
  }
}

// --- Directory reads --------------------------------------------------------------------------

// A walk over a 1024-entry directory reads each sector of the directory once, whatever the
// sector size: the cache holds a four-block group and the walk moves forward only.
TEST(DirectoryReads, FullDirectoryIsReadOneGroupAtATime) {
  for (MediumKind m : {MediumKind{4, 1}, MediumKind{4, 3}}) {
    TempDir dir;
    std::string image = dir.file("big.img");
    // The 128 directory blocks hold 128 * 8 = 1024 entries. Block 37 is kept clear because the HFS
    // mark is looked for there.
    VolumeBuilder v(m.total_blocks(), 128, "BIGDIR", 40);  // blocks 40..167, clear of block 37
    for (int i = 0; i < 1024; ++i) v.append("F" + std::to_string(i), 1);
    write_medium(v.bytes, m, "flat", image);
    std::string trace = dir.file("trace.txt");
    ProgramResult r =
        zortool({"ZORCAT", "A:"}, image, "", "/dev/null", {{"ZOR_DISK_TRACE", trace}});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(report(r).size(), 1028u);

    // Successful reads by address; the directory's sectors, by the driver's numbering.
    std::map<std::string, int> reads;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
      // The prefix is tested first, so the line is known to be long enough for the substr that
      // looks at its last two characters. Reads that do not end in 00 are not counted.
      if (line.rfind("read A: ", 0) != 0 || line.substr(line.size() - 2) != "00") continue;
      reads[line.substr(8, line.find(' ', 8) - 8)]++;
    }
    // k is the number of 256-byte blocks in a sector: 1 for size code 1 and 4 for size code 3.
    // Both 40 and 168 divide by 4, so the directory covers whole sectors either way.
    const int k = 1 << (m.size_code - 1);
    const int spt = m.size_code == 1 ? 32 : 10;
    for (int sector = 40 / k; sector < 168 / k; ++sector) {
      int track = sector / spt;
      // The address is cylinder/head/sector with sectors counted from 1. With 32 sectors to a
      // track, sector 40 is on track 1 at 40 % 32 + 1 = 9, giving "0/1/9".
      std::string address = std::to_string(track / 2) + "/" + std::to_string(track % 2) + "/" +
                            std::to_string(sector % spt + 1);
      // Looking up an address that was never read yields 0, so a skipped sector fails here just as
      // a repeated one does.
      EXPECT_EQ(reads[address], 1) << m.name() << " sector " << sector << " at " << address;
    }
  }
}

}  // namespace

}  // namespace zor
