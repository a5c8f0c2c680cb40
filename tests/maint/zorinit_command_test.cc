// ZORINIT run as a user runs it: options, the dialogue and its answers, the images it writes, read
// back by zortool's own catalog and status commands and by libdsk's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/disk_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

struct Invocation {
  std::vector<std::string> args;
  std::string keys;
  std::vector<std::pair<std::string, std::string>> env;
};

// zortool with drive A: mapped to `image` (none when empty) and no configuration of the user's.
ProgramResult zortool(const TempDir& dir, const std::string& image, const Invocation& r) {
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = r.args;
  run.stdin_text = r.keys;
  run.env = {{"ZORTOOLRC", "/dev/null"}};
  if (!image.empty()) run.env.push_back({"ZOR_A", image});
  for (const auto& e : r.env) run.env.push_back(e);
  run.cwd = dir.path();
  return run_program(run);
}

// What a terminal shows of the output: a carriage return goes back to the start of the line,
// and what follows overwrites it.
std::vector<std::string> screen(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& raw : split_lines(text)) {
    std::string line;
    std::size_t column = 0;
    for (char c : raw) {
      if (c == '\r') {
        column = 0;
        continue;
      }
      if (column < line.size())
        line[column] = c;
      else
        line.push_back(c);
      ++column;
    }
    lines.push_back(line);
  }
  return lines;
}

// True when the terminal shows `line`, exactly or followed by blanks left from what it overwrote.
bool shows(const std::string& text, const std::string& line) {
  for (std::string shown : screen(text)) {
    if (shown == line) return true;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    if (shown == line) return true;
  }
  return false;
}

// Standard error without the service's note about a drive that holds a blank disk.
std::string without_notes(const std::string& err) {
  std::string out;
  for (const std::string& line : split_lines(err))
    if (line.find("the drive holds a blank, unformatted disk") == std::string::npos)
      out += line + "\n";
  return out;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The most progress dots the row showed at once.
std::size_t most_dots(const std::string& out) {
  std::size_t best = 0, run = 0;
  for (char c : out) {
    run = c == '.' ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

const std::string kRetry = "Please use another disk or retry.";
const std::string kAnother = "Format another disk, Y/N? ";
const std::string kDone = "formatting completed.";

// --- Every kind and size, read back ----------------------------------------------------------

TEST(ZorinitImages, EveryKindAndSizeIsReadBackByCatalogAndStatus) {
  struct Case {
    int type, size;
    const char* ending;
    const char* geometry;  // ZORSTATUS: sides and sectors per track
    const char* capacity;  // bytes per sector and capacity
    const char* used;      // label, zero block and the type's default directory
    std::size_t dots;
  } cases[] = {
      {1, 1, "imd", "[Number of sides] 2  [Sectors/Track] 16",
       "[Bytes/Sector] 256  [Total Capacity] 264KB", "16", 35},
      {2, 1, "imd", "[Number of sides] 1  [Sectors/Track] 16",
       "[Bytes/Sector] 256  [Total Capacity] 264KB", "16", 33},
      {3, 1, "imd", "[Number of sides] 2  [Sectors/Track] 16",
       "[Bytes/Sector] 256  [Total Capacity] 616KB", "24", 40},
      {3, 3, "imd", "[Number of sides] 2  [Sectors/Track] 5",
       "[Bytes/Sector] 1024  [Total Capacity] 770KB", "24", 40},
      {4, 1, "imd", "[Number of sides] 2  [Sectors/Track] 32",
       "[Bytes/Sector] 256  [Total Capacity] 1232KB", "32", 40},
      {4, 3, "imd", "[Number of sides] 2  [Sectors/Track] 10",
       "[Bytes/Sector] 1024  [Total Capacity] 1540KB", "32", 40},
      {1, 1, "img", "[Number of sides] 2  [Sectors/Track] 16",
       "[Bytes/Sector] 256  [Total Capacity] 264KB", "16", 35},
      {2, 1, "img", "[Number of sides] 1  [Sectors/Track] 16",
       "[Bytes/Sector] 256  [Total Capacity] 264KB", "16", 33},
      {3, 1, "img", "[Number of sides] 2  [Sectors/Track] 16",
       "[Bytes/Sector] 256  [Total Capacity] 616KB", "24", 40},
      {3, 3, "img", "[Number of sides] 2  [Sectors/Track] 5",
       "[Bytes/Sector] 1024  [Total Capacity] 770KB", "24", 40},
      {4, 1, "img", "[Number of sides] 2  [Sectors/Track] 32",
       "[Bytes/Sector] 256  [Total Capacity] 1232KB", "32", 40},
      {4, 3, "img", "[Number of sides] 2  [Sectors/Track] 10",
       "[Bytes/Sector] 1024  [Total Capacity] 1540KB", "32", 40},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string name = "disk." + std::string(c.ending);
    std::string label = "DISK" + std::to_string(c.type) + std::to_string(c.size);
    SCOPED_TRACE(label + " " + name);
    // A flat file of 270,336 bytes is single-sided only when the drive is mapped so.
    Invocation setup;
    std::string image = dir.file(name);
    if (c.type == 2 && std::string(c.ending) == "img") {
      write_file(dir.file("rc"), "drive A: file=" + name + " heads=1\n");
      setup.env = {{"ZORTOOLRC", dir.file("rc")}};
      image.clear();
    }
    Invocation init = setup;
    init.args = {"ZORINIT", "A:", "/M" + std::to_string(c.type), "/S" + std::to_string(c.size),
                 "/V" + label};
    init.keys = "\nn\n";
    ProgramResult r = zortool(dir, image, init);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(shows(r.out, kDone)) << r.out;
    EXPECT_EQ(most_dots(r.out), c.dots);
    EXPECT_EQ(without_notes(r.err), kAnother + "\n");

    Invocation status = setup;
    status.args = {"ZORSTATUS", "A:"};
    ProgramResult s = zortool(dir, image, status);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(shows(s.out, c.geometry)) << s.out;
    EXPECT_TRUE(shows(s.out, std::string(c.capacity) + " (1KB = 1024bytes)")) << s.out;
    EXPECT_TRUE(shows(s.out, "[Number of files] 0  [Number of null files] 0")) << s.out;
    EXPECT_NE(s.out.find(std::string("[Total used] ") + c.used + " blocks"), std::string::npos)
        << s.out;
    // An IMD image keeps the interleave in its information track (types 3 and 4) or its IDs; a
    // flat file keeps neither.
    bool keeps_interleave = std::string(c.ending) == "imd" && c.type >= 3;
    EXPECT_EQ(shows(s.out, "[Interleave] 2"), keeps_interleave) << s.out;

    Invocation cat = setup;
    cat.args = {"ZORCAT", "A:"};
    ProgramResult k = zortool(dir, image, cat);
    EXPECT_EQ(k.status, 0) << k.err;
    EXPECT_TRUE(shows(k.out, "VOLUME LABEL: " + label)) << k.out;
  }
}

TEST(ZorinitImages, AFreshDoubleSidedDiskWithTheDefaultDirectory) {
  TempDir dir;
  std::string image = dir.file("a.imd");
  ProgramResult r = zortool(
      dir, image, {{"ZORINIT", "A:", "/M3", "/S1", "/I2", "/D112", "/VMYDISK"}, "\nn\n", {}});
  ASSERT_EQ(r.status, 0) << r.err;
  ProgramResult s = zortool(dir, image, {{"ZORSTATUS", "A:"}, "", {}});
  ASSERT_EQ(s.status, 0) << s.err;
  for (const char* line : {
           "[Volume label] MYDISK",
           "[Number of directory pages] 14 (space for 112 files)",
           "[Bytes/Sector] 256  [Total Capacity] 616KB (1KB = 1024bytes)",
           "[Number of files] 0  [Number of null files] 0",
           "[Total available directory entries] 112",
           "[Total used] 16 blocks (256 bytes)  [Total unused] 2448 blocks",
           "[Total null blocks] 0  [Trailing free blocks] 2448",
           "[Largest free] 2448 blocks",
       }) {
    EXPECT_TRUE(shows(s.out, line)) << line << "\n" << s.out;
  }
}

TEST(ZorinitImages, LibdskToolsReadTheImage) {
  TempDir dir;
  std::string image = dir.file("a.imd");
  ASSERT_EQ(
      zortool(dir, image, {{"ZORINIT", "A:", "/M3", "/D112", "/VMYDISK"}, "\nn\n", {}}).status, 0);

  ProgramRun id;
  id.path = "/usr/bin/dskid";
  id.args = {image};
  ProgramResult identified = run_program(id);
  EXPECT_EQ(identified.status, 0) << identified.err;
  EXPECT_NE(identified.out.find("IMD file driver"), std::string::npos) << identified.out;
  EXPECT_NE(identified.out.find("Sectors:       16"), std::string::npos) << identified.out;
  EXPECT_NE(identified.out.find("Sector size:  256"), std::string::npos) << identified.out;

  // The data cylinders (the information track on cylinder 79 has its own numbering).
  ProgramRun trans;
  trans.path = "/usr/bin/dsktrans";
  trans.args = {"-last", "76", "-otype", "raw", image, dir.file("a.raw")};
  ProgramResult converted = run_program(trans);
  ASSERT_EQ(converted.status, 0) << converted.err;
  std::string raw = read_file(dir.file("a.raw"));
  ASSERT_EQ(raw.size(), 77u * 2 * 16 * 256);
  std::string label = raw.substr(0, 256);
  EXPECT_EQ(label.substr(0, 20),
            std::string("\x80\x00MYDISK\x00\x00\x00\x02\x10\x00\x00\x00\x00\x00\x00\x0e", 20));
  EXPECT_EQ(label.substr(20), std::string(236, '\0'));
  EXPECT_EQ(raw.substr(256, 256), std::string(256, '\0'));
  EXPECT_EQ(raw.substr(512, 14 * 256), std::string(14 * 256, '\xFF'));
  // Past the directory: the fill byte of formatting.
  EXPECT_EQ(raw.substr(16 * 256, 256), std::string(256, '\0'));
}

// --- Sector IDs, the information track and the data rate -------------------------------------

std::vector<int> ids_of(const TestDisk& disk, int c, int h) {
  std::vector<int> ids;
  const ImageTrack* t = const_cast<TestDisk&>(disk).track(c, h);
  if (t)
    for (const ImageSector& s : t->sectors) ids.push_back(s.sector);
  return ids;
}

TEST(ZorinitImages, SectorIdsInterleaveSkewAndTheInformationTrack) {
  TempDir dir;
  ASSERT_EQ(zortool(dir, dir.file("k1.imd"), {{"ZORINIT", "A:", "/M1", "/I2"}, "\nn\n", {}}).status,
            0);
  ASSERT_EQ(zortool(dir, dir.file("k3.imd"), {{"ZORINIT", "A:", "/M3", "/I1"}, "\nn\n", {}}).status,
            0);
  ASSERT_EQ(zortool(dir, dir.file("k4.imd"), {{"ZORINIT", "A:", "/M4", "/S3"}, "\nn\n", {}}).status,
            0);

  TestDisk k1 = read_image(dir.file("k1.imd"));
  EXPECT_EQ(ids_of(k1, 0, 0),
            (std::vector<int>{0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}));
  EXPECT_EQ(ids_of(k1, 0, 1),
            (std::vector<int>{7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14}));
  EXPECT_EQ(ids_of(k1, 1, 0),
            (std::vector<int>{6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13}));
  EXPECT_EQ(ids_of(k1, 34, 1).size(), 16u);  // the two extra cylinders are formatted too
  EXPECT_TRUE(ids_of(k1, 35, 0).empty());

  TestDisk k3 = read_image(dir.file("k3.imd"));
  EXPECT_EQ(ids_of(k3, 79, 0), (std::vector<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                                 111, 112, 97, 98, 99, 100}));

  TestDisk k4 = read_image(dir.file("k4.imd"));
  const ImageSector* info = k4.sector(79, 0, 98);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->data.size(), 1024u);
  EXPECT_EQ(std::vector<int>(info->data.begin(), info->data.begin() + 16),
            (std::vector<int>{0x50, 0x02, 0x88, 10, 3, 2, 0x02, 0x01, 0xA3, 0x01, 0xA3, 0xE6, 0x32,
                              0x16, 122, 0xFF}));
  EXPECT_TRUE(
      std::all_of(info->data.begin() + 16, info->data.end(), [](uint8_t b) { return b == 0xFF; }));
  const ImageSector* first = k4.sector(79, 1, 97);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::vector<int>(first->data.begin(), first->data.begin() + 4),
            (std::vector<int>{0xE6, 0, 0, 0xFF}));

  // Every track records the rate the drive formatted it at: double density at 250 kbit/s
  // (IMD mode 5), high density at 500 (mode 3).
  for (const auto& [file, mode] : {std::pair{"k1.imd", 5}, {"k3.imd", 5}, {"k4.imd", 3}}) {
    std::vector<int> modes = imd_track_modes(dir.file(file));
    ASSERT_FALSE(modes.empty());
    EXPECT_TRUE(std::all_of(modes.begin(), modes.end(), [&](int m) { return m == mode; })) << file;
  }
}

// --- Failures --------------------------------------------------------------------------------

TEST(ZorinitFailures, TheRowsOfTheFailureTable) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string config;  // a configuration file's text, when the drive needs one
    std::string fault;
    std::string message;
    int status;
  } cases[] = {
      {"protected",
       {"ZORINIT", "A:", "/M3"},
       "drive A: file=a.imd readonly\n",
       "",
       "The disk is write-protected. Unprotect it and retry.",
       255},
      {"cylinder 78", {"ZORINIT", "A:", "/M3"}, "", "verify:cyl=78", kDone, 0},
      {"cylinder 5",
       {"ZORINIT", "A:", "/M3"},
       "",
       "verify:cyl=5",
       "Formatting error at track 5. " + kRetry,
       255},
      {"directory",
       {"ZORINIT", "A:", "/M3"},
       "",
       "write:cyl=0",
       "Error writing ZOR directory at track 0. " + kRetry,
       255},
      {"empty drive",
       {"ZORINIT", "A:", "/M1"},
       "# no disk in A:\n",
       "",
       "No disk in drive or can't access disk, please retry.",
       255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Invocation run{c.args, "\nn\n", {{"ZOR_DISK_TRACE", dir.file("trace")}}};
    std::string image = dir.file("a.imd");
    if (!c.config.empty()) {
      write_file(dir.file("rc"), c.config);
      run.env.push_back({"ZORTOOLRC", dir.file("rc")});
      image.clear();
    }
    if (!c.fault.empty()) run.env.push_back({"ZOR_DISK_FAULT", c.fault});
    ProgramResult r = zortool(dir, image, run);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(shows(r.out, c.message)) << r.out;
    // The run's own message is the only one: no code message follows at exit.
    EXPECT_EQ(without_notes(r.err), kAnother + "\n");
    if (c.name == "protected") {
      EXPECT_EQ(read_file(dir.file("trace")).find("verify"), std::string::npos);
      EXPECT_NE(read_file(dir.file("trace")).find("format A: 0/0"), std::string::npos);
    }
  }
}

// --- Options and the dialogue ----------------------------------------------------------------

const std::string kHelp =
    "ZORINIT syntax:\n \nZORINIT { A: | B: | EXP1 | EXP2 } /M<n> [/S<n>] [/I<n>] [/D<n>] "
    "[/V<string>]\n \n"
    "/M -- disk type: 1 = 5 1/4\"; 2 = 3 1/2\" SS; 3 = 3 1/2\" DD; 4 = 3 1/2\" QD\n"
    "/S -- sector size: 1 = 256 bytes; 2 = 1024 bytes\n"
    "/I -- interleave: 1 through 1 less than the number of sectors per track.\n"
    "/D -- directory size: up to 1024.\n"
    "/V -- volume label: six letters, starting with alpha character.\n";

TEST(ZorinitOptions, MessagesSummaryAndStatus) {
  struct Case {
    std::vector<std::string> options;
    std::string shown;  // a summary line, or the refusal on standard error
    std::string err;    // standard error in full ("" for the Esc ending)
    int status;
  } cases[] = {
      {{"/M3", "/S2"}, "Sector size:     1024      Interleave:      2         ", "", 255},
      {{"/M1", "/I20", "/D100"}, "Sector size:     256       Interleave:      4         ", "", 255},
      {{"/D5", "/VAB1"},
       "Directory size:  8         Volume label:    AB1                 ",
       "",
       255},
      {{"/M2"}, "Formatting of single-sided disks is not recommended for PC drives.", "", 255},
      {{"/S4"}, "", "Invalid sector size. It must be between 1 and 3.\n", 255},
      {{"/D2000"}, "", "Invalid directory size! It must be between 8 and 1024.\n", 255},
      {{"/M5"}, "", "Invalid disk type. It must be between 1 and 4.\n", 255},
      {{"/V1AB"}, "", "Invalid volume label!\n", 255},
      {{"/Q"}, "", "Invalid parameter\n" + kHelp, 255},
      {{"/h"}, "", kHelp, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Invocation run;
    run.args = {"ZORINIT", "A:"};
    run.args.insert(run.args.end(), c.options.begin(), c.options.end());
    ProgramResult r = zortool(dir, dir.file("a.imd"), run);  // no keys: Esc at the first prompt
    SCOPED_TRACE(run.args[2]);
    EXPECT_EQ(r.status, c.status);
    if (c.err.empty()) {
      EXPECT_TRUE(shows(r.out, c.shown)) << r.out;
      EXPECT_TRUE(shows(r.out, "Insert a disk in drive A:and press any key to start.")) << r.out;
      EXPECT_EQ(r.err, "Utility terminated by user.\n");
    } else {
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.out.find("Drive:"), std::string::npos);
    }
  }
}

TEST(ZorinitDialogue, FormatAnotherDiskTakesOnlyYOrN) {
  TempDir dir;
  ProgramResult r =
      zortool(dir, dir.file("a.imd"), {{"ZORINIT", "A:", "/M1"}, "\nyes\ny\n\nn\n", {}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.out, kDone), 2u);
  EXPECT_EQ(count_of(r.out,
                     "Insert a disk in drive A:and press any key to start.\nPress [Esc] to quit at "
                     "any time\n"),
            2u);
  EXPECT_EQ(without_notes(r.err), kAnother + "\n" + kAnother + "\n" + kAnother + "\n");

  // Esc at the second disk's prompt ends the command with -41 after a good first run.
  ProgramResult esc = zortool(dir, dir.file("a.imd"), {{"ZORINIT", "A:", "/M1"}, "\ny\n", {}});
  EXPECT_EQ(esc.status, 255);
  EXPECT_EQ(count_of(esc.out, kDone), 1u);
  EXPECT_TRUE(esc.err.ends_with("Utility terminated by user.\n")) << esc.err;
}

TEST(ZorinitDialogue, TheSummaryAndTheProgressRowAsTheyAreShown) {
  TempDir dir;
  ProgramResult r =
      zortool(dir, dir.file("a.img"), {{"ZORINIT", "A:", "/M3", "/VMYDISK"}, "x", {}});
  std::vector<std::string> lines = screen(r.out);
  // After the identification: the summary, an empty line, the prompt and the row's last state.
  std::vector<std::string> expected = {
      "Drive:           A:        Disk type:       3 1/2\" double sided ",
      "Sector size:     256       Interleave:      2         ",
      "Directory size:  176       Volume label:    MYDISK              ",
      "",
      "Insert a disk in drive A:and press any key to start.",
      "Press [Esc] to quit at any time",
      kDone + std::string(57 - kDone.size(), ' '),
  };
  ASSERT_GE(lines.size(), expected.size() + 3);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3,
                                     lines.begin() + 3 + static_cast<long>(expected.size())),
            expected);
  // The row wrote the directory note at the progress position before it was blanked.
  EXPECT_NE(r.out.find("\rFormatting --    Creating ZOR directory structure...\r"),
            std::string::npos);
  EXPECT_EQ(r.status, 0);  // the end of the input answers N
}

}  // namespace

}  // namespace zor
