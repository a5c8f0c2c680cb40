// zortool DOS2ZOR run as a user runs it: host files in a folder, drive A: mapped to a flat image
// built with the volume core's encoders, and the blocks and entries written read back from the
// image byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_time.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "transfer/dfs_header.h"
#include "volume/names.h"
#include "volume/test_media.h"
#include "volume/volume_builder.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

using Lines = std::vector<std::string>;

const MediumKind kMedium{3, 1};  // 2464 blocks of 256 bytes
constexpr uint32_t kDirStart = 2;
// Every source file is dated 1-Dec-93 12:30:58.
const DosFileTime kSourceTime{static_cast<uint16_t>((13 << 9) | (12 << 5) | 1),
                              static_cast<uint16_t>((12 << 11) | (30 << 5) | 29)};
const BcdDate kSourceDate{0x93, 0x12, 0x01, 0x12, 0x30, 0x58};

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// `data` padded to whole blocks with `fill`.
std::string padded(const std::string& data, char fill) {
  std::string out = data;
  out.resize((data.size() + 255) / 256 * 256, fill);
  return out;
}

// Large byte strings compared without printing them: the first difference is enough.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return ::testing::AssertionFailure()
         << "sizes " << got.size() << " and " << want.size() << ", first difference at byte " << i
         << " (block " << i / 256 << ")";
}

class Dos2zor : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir(dir_.file("src").c_str(), 0777), 0); }

  // Drive A: holds `volume`.
  void use_volume(const VolumeBuilder& volume, const MediumKind& medium = kMedium) {
    write_medium(volume.bytes, medium, "flat", image_);
  }
  VolumeBuilder empty_volume(uint32_t dir_blocks = 2) {
    return VolumeBuilder(kMedium.total_blocks(), dir_blocks, "DOSZOR");
  }

  void source(const std::string& name, const std::string& content) {
    write_file(dir_.file("src/" + name), content);
    ASSERT_EQ(set_dos_file_time(dir_.file("src/" + name), kSourceTime), 0);
  }

  // zortool run in the source folder, with drive A: as given by `config` or else the image.
  ProgramResult zortool(std::vector<std::string> args,
                        std::vector<std::pair<std::string, std::string>> env = {},
                        const std::string& config = "") {
    std::vector<std::pair<std::string, std::string>> drives;
    if (config.empty()) drives.emplace_back("ZOR_A", image_);
    DriveEnvironment e = drive_environment(drives, config.empty() ? "/dev/null" : config);
    ProgramRun run;
    run.path = ZORTOOL_PATH;
    run.args = std::move(args);
    run.env = e.env;
    for (auto& x : env) run.env.push_back(std::move(x));
    run.unset_env = e.unset;
    run.cwd = dir_.file("src");
    return run_program(run);
  }
  ProgramResult dos2zor(std::vector<std::string> args) {
    args.insert(args.begin(), "DOS2ZOR");
    return zortool(std::move(args));
  }

  std::string image() const { return read_file(image_); }
  DirEntry entry(int index) const {
    std::string v = image();
    DirEntry e;
    decode_dir_entry(reinterpret_cast<const uint8_t*>(v.data()) + kDirStart * 256 + index * 32, &e);
    return e;
  }
  std::string blocks(uint32_t start, uint32_t count) const {
    return image().substr(start * 256, count * 256);
  }
  std::string data_of(const DirEntry& e) const { return blocks(e.start, e.length); }

  TempDir dir_;
  std::string image_ = dir_.file("a.img");
};

// Standard output after the identification lines.
Lines report(const ProgramResult& r) {
  Lines lines = split_lines(r.out);
  return lines.size() < 3 ? Lines{} : Lines(lines.begin() + 3, lines.end());
}

// Standard error after the line about Esc.
Lines messages(const ProgramResult& r) {
  Lines lines = split_lines(r.err);
  return lines.empty() ? Lines{} : Lines(lines.begin() + 1, lines.end());
}

// --- Conversions ---------------------------------------------------------------------------

struct ModeCase {
  const char* what;
  std::string file;
  std::string content;
  std::vector<std::string> options;
  uint16_t type;
  uint32_t implementation;
  std::string data;  // the file's blocks on the volume
};

TEST_F(Dos2zor, EveryConversionModeWritesItsBlocksAndEntry) {
  const std::string text = "ab\r\nc\n";
  const std::string binary = bytes({'M', 'Z', '\r', '\n', 0, 9, 0x1A, 0xFF, '\n'});
  const ModeCase cases[] = {
      {"text into NORIX", "TEXT.TXT", text, {}, TYPE_NORIX, 7, padded("ab\r\nc\r\n", '\xFF')},
      {"LF line ends", "TEXT.TXT", text, {"LF"}, TYPE_NORIX, 5, padded("ab\nc\n", '\xFF')},
      {"NUL line ends",
       "TEXT.TXT",
       text,
       {"FORMATOFF"},
       TYPE_NORIX,
       5,
       padded(bytes({'a', 'b', 0, 'c', 0}), '\xFF')},
      {"ASCII records",
       "TEXT.TXT",
       text,
       {"ASCII"},
       TYPE_ASCII,
       0,
       padded(bytes({0, 2, 'a', 'b', 0, 1, 'c', ' ', 0xFF, 0xFF}), '\xFF')},
      {"TAB to column 8", "T.TXT", "abc\tx\n", {}, TYPE_NORIX, 11, padded("abc     x\r\n", '\xFF')},
      {"TAB4", "T.TXT", "abc\tx\n", {"TAB4"}, TYPE_NORIX, 7, padded("abc x\r\n", '\xFF')},
      {"TAB0", "T.TXT", "abc\tx\n", {"TAB0"}, TYPE_NORIX, 7, padded("abc\tx\r\n", '\xFF')},
      {"escaped LF",
       "E.TXT",
       "a~\nb\n",
       {"ESCAPE", "~"},
       TYPE_NORIX,
       5,
       padded("a\nb\r\n", '\xFF')},
      {"executable name: image in text mode",
       "PROG.EXE",
       binary,
       {},
       TYPE_NORIX,
       9,
       padded(binary, '\0')},
      {"IMAGE", "X.TXT", text, {"IMAGE"}, TYPE_NORIX, 6, padded(text, '\0')},
      {"DFS option on a plain file", "X.TXT", text, {"DFS"}, TYPE_NORIX, 6, padded(text, '\0')},
      {"PROG", "X.BIN", binary, {"PROG"}, TYPE_PROG, 0x20200080, padded(binary, '\0')},
      {"BIN", "X.BIN", binary, {"BIN"}, TYPE_BIN, 0x20200080, padded(binary, '\0')},
      {"BDAT 300", "X.BIN", binary, {"BDAT", "300"}, TYPE_BDAT, 0x20200096, padded(binary, '\0')},
      {"SYSTM", "X.BIN", binary, {"SYSTM", "1F"}, TYPE_SYSTM, 0x1F, padded(binary, '\0')},
      {"FTYPE", "X.BIN", binary, {"FTYPE", "E00C"}, TYPE_T90_GRAF, 0x80, padded(binary, '\0')},
      {"IMPLEMENTATION",
       "X.BIN",
       binary,
       {"PROG", "IMPLEMENTATION", "12345678"},
       TYPE_PROG,
       0x12345678,
       padded(binary, '\0')},
      // BDAT text: a header block with the byte count, then the text with its CRs kept.
      {"BDAT text with its header block",
       "R.TXT",
       "a\r\nb\n",
       {"ASCII", "BFORMATON"},
       TYPE_BDAT,
       0x20200080,
       padded(bytes({0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1}), '\0') + padded("a\r\nb\r\n", '\xFF')},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    use_volume(empty_volume());
    source(c.file, c.content);
    std::vector<std::string> args{c.file, "A:"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramResult r = dos2zor(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string zor_name = dos_to_zor_name(c.file, 0, true);
    EXPECT_EQ(report(r),
              (Lines{"Copying .\\" + c.file + " (" + std::to_string(c.content.size()) + " bytes)",
                     "ZOR file name is " + zor_name, "1 file(s) have been copied."}));
    DirEntry e = entry(0);
    EXPECT_EQ(std::string(e.name, 10), zor_name);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.start, 4u);  // after the label, block 1 and the two directory blocks
    EXPECT_EQ(e.length, c.data.size() / 256);
    EXPECT_EQ(e.implementation, c.implementation);
    EXPECT_EQ(e.volume, kVolumeWord);
    EXPECT_EQ(e.date, kSourceDate);
    EXPECT_EQ(data_of(e), c.data);
    EXPECT_EQ(entry(1).type, TYPE_END);
    std::remove(dir_.file("src/" + c.file).c_str());
  }
}

TEST_F(Dos2zor, EmptyFileAddsNoEntryAndCountsAsCopied) {
  use_volume(empty_volume());
  const std::string before = image();
  for (const char* option : {"NORX", "ASCII", "IMAGE"}) {
    source("EMPTY.TXT", "");
    ProgramResult r = dos2zor({"EMPTY.TXT", "A:", option});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report(r).back(), "1 file(s) have been copied.") << option;
    EXPECT_TRUE(same_bytes(image(), before)) << option;
  }
}

// Text and ASCII records larger than a chunk and than the flush size come out the same as the
// converter makes them from the whole file at once: no byte lost or doubled at a chunk edge.
TEST_F(Dos2zor, LargeTextStreamsAcrossChunks) {
  std::string text;
  for (int i = 0; text.size() < 50000; ++i)
    text += std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)) + "\n";
  std::string norix;
  for (char c : text) norix += c == '\n' ? std::string("\r\n") : std::string(1, c);
  use_volume(empty_volume());
  source("BIG.TXT", text);
  ProgramResult r = dos2zor({"BIG.TXT", "A:"});
  ASSERT_EQ(r.status, 0) << r.err;
  DirEntry e = entry(0);
  EXPECT_EQ(e.implementation, norix.size());
  EXPECT_TRUE(same_bytes(data_of(e), padded(norix, '\xFF')));
}

// --- DFS import ------------------------------------------------------------------------------

std::string dfs_file(const DirEntry& carried, const std::string& data) {
  uint8_t header[kDfsHeaderBytes];
  encode_dfs_header(carried, header);
  return std::string(reinterpret_cast<char*>(header), sizeof header) + data;
}

TEST_F(Dos2zor, DfsHeaderRestoresTheFileItCarriesWhateverTheOptions) {
  // A BDAT file of a header block and two data blocks, the last one holding 100 bytes; the DOS
  // file has a further block that the entry's length leaves out.
  DirEntry bdat;
  bdat.type = TYPE_BDAT;
  bdat.length = 3;
  bdat.implementation = 0x20200020;  // records of 64 bytes
  bdat.volume = 0x1234;
  std::string bdat_data = padded(bytes({0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0, 6}), '\0') +
                          std::string(256, 'd') + std::string(256, 'e') + std::string(256, 'X');
  source("RESULTS.DFS", dfs_file(bdat, bdat_data));
  use_volume(empty_volume());
  ProgramResult r = dos2zor({"RESULTS.DFS", "A:", "ASCII", "TAB4"});
  ASSERT_EQ(r.status, 0) << r.err;
  DirEntry e = entry(0);
  EXPECT_EQ(std::string(e.name, 10), "RESULTSDFS");
  EXPECT_EQ(e.type, TYPE_BDAT);
  EXPECT_EQ(e.length, 3u);
  EXPECT_EQ(e.implementation, 0x20200020u);
  EXPECT_EQ(e.volume, 0x1234);
  EXPECT_EQ(e.date, kSourceDate);
  EXPECT_EQ(data_of(e),
            bdat_data.substr(0, 512) + std::string(100, 'e') + std::string(156, '\xFF'));

  // A NORIX file: every byte after the header, and the count of those bytes.
  DirEntry norix;
  norix.type = TYPE_NORIX;
  norix.length = 9;
  norix.implementation = 99999;
  source("NOTES.DFS", dfs_file(norix, std::string(700, 'n')));
  ProgramResult r2 = dos2zor({"NOTES.DFS", "A:"});
  ASSERT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(entry(1).length, 3u);
  EXPECT_EQ(entry(1).implementation, 700u);
  EXPECT_EQ(data_of(entry(1)), padded(std::string(700, 'n'), '\0'));

  // A header alone is an empty file: skipped, and as nothing was copied the command failed.
  source("EMPTY.DFS", dfs_file(norix, ""));
  ProgramResult r3 = dos2zor({"EMPTY.DFS", "A:"});
  EXPECT_EQ(r3.status, 255);
  EXPECT_EQ(messages(r3), (Lines{"File .\\EMPTY.DFS is empty. Skipping."}));
  EXPECT_EQ(report(r3).back(), "0 file(s) have been copied.");
  EXPECT_EQ(entry(2).type, TYPE_END);
}

// --- Names -----------------------------------------------------------------------------------

struct NameCase {
  std::vector<std::string> args;
  Lines out;
  Lines err;
  std::vector<std::string> names;  // the directory afterwards; "-" for a purged entry
};

TEST_F(Dos2zor, TakenNamesByUniqueSkipAndOverwrite) {
  const NameCase cases[] = {
      {{"REPORT.TXT", "A:"},
       {"Copying .\\REPORT.TXT (4 bytes)", "ZOR file name is REPORTTXTA",
        "1 file(s) have been copied."},
       {},
       {"REPORTTXT", "REPORTTXTA"}},
      {{"REPORT.TXT", "A:", "SKIP"},
       {"Copying .\\REPORT.TXT (4 bytes)", "0 file(s) have been copied."},
       {"File REPORTTXT  exists, not copied."},
       {"REPORTTXT"}},
      {{"REPORT.TXT", "A:Fresh.1"},
       {"Copying .\\REPORT.TXT (4 bytes)", "ZOR file name is Fresh1    ",
        "1 file(s) have been copied."},
       {},
       {"REPORTTXT", "Fresh1"}},
      {{"REPORT.TXT", "A:", "OVERWRITE"},
       {"Copying .\\REPORT.TXT (4 bytes)", "ZOR file name is REPORTTXT ",
        "1 file(s) have been copied."},
       {},
       {"-", "REPORTTXT"}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    VolumeBuilder v = empty_volume();
    v.append("REPORTTXT", 1);
    use_volume(v);
    source("REPORT.TXT", "new\n");
    ProgramResult r = dos2zor(c.args);
    // A command that copied nothing of what it was asked for ends with 255.
    EXPECT_EQ(r.status, c.out.back() == "0 file(s) have been copied." ? 255 : 0) << r.err;
    EXPECT_EQ(report(r), c.out);
    EXPECT_EQ(messages(r), c.err);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      DirEntry e = entry(static_cast<int>(i));
      EXPECT_EQ(e.type == TYPE_NULL ? "-" : std::string(entry_name(e)), c.names[i]) << i;
    }
    EXPECT_EQ(entry(static_cast<int>(c.names.size())).type, TYPE_END);
  }
}

TEST_F(Dos2zor, AllTwentySevenNamesTakenSkipsTheFile) {
  VolumeBuilder v = empty_volume(4);
  v.append("AB", 1);
  for (char k = 'A'; k <= 'Z'; ++k) v.append(std::string("AB") + k, 1);
  use_volume(v);
  source("A.B", "x\n");
  ProgramResult r = dos2zor({"A.B", "A:"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(messages(r), (Lines{"Too many duplicate file names. Skipping A.B"}));
  EXPECT_EQ(entry(27).type, TYPE_END);
}

TEST_F(Dos2zor, WildcardsRangesAndWholeFolders) {
  struct Case {
    const char* source;
    std::vector<std::string> zor_names;
  } cases[] = {
      {"*.txt", {"ALPHATXT", "beta_TXT"}},
      {"[a-b]*", {"ALPHATXT", "BRAVOBIN", "beta_TXT"}},
      {".", {"ALPHATXT", "BRAVOBIN", "CHARLIE", "beta_TXT"}},  // not the hidden .profile
      {"Z*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    use_volume(empty_volume());
    for (const char* name : {"ALPHA.TXT", "BRAVO.BIN", "CHARLIE", "beta-.TXT", ".profile"})
      source(name, "x\n");
    ProgramResult r = dos2zor({c.source, "A:"});
    EXPECT_EQ(r.status, c.zor_names.empty() ? 255 : 0) << r.err;
    for (std::size_t i = 0; i < c.zor_names.size(); ++i)
      EXPECT_EQ(std::string(entry_name(entry(static_cast<int>(i)))), c.zor_names[i]);
    EXPECT_EQ(entry(static_cast<int>(c.zor_names.size())).type, TYPE_END);
    if (c.zor_names.empty())
      EXPECT_EQ(messages(r), (Lines{"File name match not found."}));
    else
      EXPECT_EQ(report(r).back(),
                std::to_string(c.zor_names.size()) + " file(s) have been copied.");
  }
}

// --- Where the data goes ---------------------------------------------------------------------

// A(4..8), purged B(8..14), C(14..16): a hole of 6 blocks in B's slot.
VolumeBuilder holed_volume() {
  VolumeBuilder v(kMedium.total_blocks(), 2, "HOLES ");
  v.add({"A", TYPE_NORIX, 4, 4});
  v.add({"B", TYPE_NULL, 8, 6});
  v.add({"C", TYPE_NORIX, 14, 2});
  return v;
}

TEST_F(Dos2zor, HolesAndAppending) {
  // 1200 bytes of "x" LF: 5 blocks as read, 8 once each LF gets its CR.
  std::string lines;
  for (int i = 0; i < 600; ++i) lines += "x\n";
  std::string expanded;
  for (int i = 0; i < 600; ++i) expanded += "x\r\n";

  use_volume(holed_volume());
  source("LINES.TXT", lines);
  ProgramResult r = dos2zor({"LINES.TXT", "A:", "USEHOLE"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(messages(r),
            (Lines{"Data expanded, won't fit in hole. Retry with append to end of disk option."}));
  EXPECT_EQ(report(r).back(), "0 file(s) have been copied.");
  EXPECT_EQ(entry(1).type, TYPE_NULL);
  EXPECT_EQ(entry(3).type, TYPE_END);

  // Appended (the default): after C, the end marker moved on.
  r = dos2zor({"LINES.TXT", "A:"});
  ASSERT_EQ(r.status, 0) << r.err;
  DirEntry e = entry(3);
  EXPECT_EQ(std::string(entry_name(e)), "LINESTXT");
  EXPECT_EQ(e.start, 16u);
  EXPECT_EQ(data_of(e), padded(expanded, '\xFF'));
  EXPECT_EQ(entry(4).type, TYPE_END);

  // An image that fits the hole takes B's slot and its room; no end marker is written.
  use_volume(holed_volume());
  source("FITS.BIN", std::string(1500, 'f'));
  r = dos2zor({"FITS.BIN", "A:", "USEHOLE", "IMAGE"});
  ASSERT_EQ(r.status, 0) << r.err;
  e = entry(1);
  EXPECT_EQ(std::string(entry_name(e)), "FITSBIN");
  EXPECT_EQ(e.start, 8u);
  EXPECT_EQ(e.length, 6u);
  EXPECT_EQ(data_of(e), padded(std::string(1500, 'f'), '\0'));
  EXPECT_EQ(std::string(entry_name(entry(2))), "C");
  EXPECT_EQ(entry(3).type, TYPE_END);
}

// --- Failures ----------------------------------------------------------------------------------

TEST_F(Dos2zor, RefusalsLeaveTheVolumeAsItWas) {
  struct Case {
    const char* what;
    VolumeBuilder volume;
    std::string file_content;
    std::vector<std::string> options;
    bool readonly;
    std::string message;
    std::string dos_fault = "";
  };
  const uint32_t total = kMedium.total_blocks();
  VolumeBuilder nearly_full = empty_volume();
  nearly_full.append("FILLER", total - 4 - 3);  // 3 blocks left
  VolumeBuilder full_directory(total, 1, "FULL  ");
  for (int i = 0; i < 8; ++i) full_directory.append("F" + std::to_string(i), 1);
  std::string three_blocks_of_lines;
  for (int i = 0; i < 350; ++i) three_blocks_of_lines += "a\n";  // 700 bytes, 1050 converted
  Case cases[] = {
      {"write-protected",
       empty_volume(),
       "data\n",
       {},
       true,
       "Destination ZOR disk is write-protected."},
      {"no room at the end",
       nearly_full,
       std::string(1000, 'x'),
       {"IMAGE"},
       false,
       "ZOR disk full."},
      {"text grows past the end", nearly_full, three_blocks_of_lines, {}, false, "ZOR disk full."},
      {"directory full", full_directory, "data\n", {}, false, "ZOR directory full."},
      {"DOS read error",
       empty_volume(),
       std::string(20000, 'r'),
       {"IMAGE"},
       false,
       "Read error on DOS file.",
       "read:nth=3:error=io"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    use_volume(c.volume);
    const std::string before = image();
    source("IN.TXT", c.file_content);
    std::string config;
    if (c.readonly) {
      config = dir_.file("zortoolrc");
      std::ofstream(config) << "drive A: file=" << image_ << " readonly\n";
    }
    std::vector<std::string> args{"DOS2ZOR", "IN.TXT", "A:"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<std::pair<std::string, std::string>> env;
    if (!c.dos_fault.empty()) env.emplace_back("ZOR_DOS_FAULT", c.dos_fault);
    ProgramResult r = zortool(args, env, config);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(messages(r).back(), c.message);
    // The directory and the files were left alone; free space may hold what was written of the
    // file before the failure.
    const std::size_t used = c.volume.next_free() * std::size_t{256};
    EXPECT_TRUE(same_bytes(image().substr(0, used), before.substr(0, used)));
  }
}

// A disk image in libdsk's formats takes its changes when the program ends; when it cannot keep
// them, the copy has not happened, whatever was reported along the way.
TEST_F(Dos2zor, ImageThatCannotBeSavedEndsInAWriteError) {
  image_ = dir_.file("a.imd");
  write_medium(empty_volume().bytes, kMedium, "imd", image_);
  const std::string before = image();
  source("IN.TXT", "data\n");
  ProgramResult r = zortool({"DOS2ZOR", "IN.TXT", "A:"}, {{"ZOR_DISK_FAULT", "save"}});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(messages(r).back(), "Write error on ZOR disk in drive A:.");
  EXPECT_TRUE(same_bytes(image(), before));
  r = zortool({"DOS2ZOR", "IN.TXT", "A:"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(same_bytes(image(), before));
}

// Replacing a file needs one free directory slot for the new entry; the old entry goes only
// after the new one is in place.
TEST_F(Dos2zor, OverwriteNeedsOneFreeSlot) {
  const uint32_t total = kMedium.total_blocks();
  VolumeBuilder seven(total, 1, "SLOTS ");
  for (int i = 0; i < 6; ++i) seven.append("F" + std::to_string(i), 1);
  seven.append("REPORTTXT", 1);
  use_volume(seven);
  source("REPORT.TXT", "new\n");
  ProgramResult r = dos2zor({"REPORT.TXT", "A:", "OVERWRITE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(entry(6).type, TYPE_NULL);
  EXPECT_EQ(std::string(entry_name(entry(7))), "REPORTTXT");
  EXPECT_EQ(data_of(entry(7)), padded("new\r\n", '\xFF'));

  VolumeBuilder eight = seven;
  eight.append("F7", 1);
  use_volume(eight);
  const std::string before = image();
  r = dos2zor({"REPORT.TXT", "A:", "OVERWRITE"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(messages(r).back(), "ZOR directory full.");
  EXPECT_TRUE(same_bytes(image(), before));
}

// Every write of an overwrite made to fail in turn (and every write after it), and the program
// killed (SIGKILL) at every write in turn, on 256- and 512-byte sectors: the old file stays whole
// and in the directory whatever the step, and the new one is there only complete.
TEST_F(Dos2zor, OverwriteSurvivesAWriteFailureOrAKillAtEveryStep) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  source("REPORT.TXT", text);
  for (const MediumKind& medium : {kMedium, MediumKind{4, 2}}) {
    SCOPED_TRACE(medium.name());
    VolumeBuilder v(medium.total_blocks(), 2, "DOSZOR");
    v.append("KEEP", 2).append("REPORTTXT", 3).append("AFTER", 1);
    for (uint32_t b = 4; b < v.next_free(); ++b)
      std::memset(v.block(b), static_cast<int>('0' + b), 256);
    use_volume(v, medium);
    const std::string old_data = blocks(6, 3);
    ProgramResult clean = zortool({"DOS2ZOR", "REPORT.TXT", "A:", "OVERWRITE"},
                                  {{"ZOR_DISK_TRACE", dir_.file("trace")}});
    ASSERT_EQ(clean.status, 0) << clean.err;
    int writes = 0;
    for (const std::string& line : split_lines(read_file(dir_.file("trace"))))
      writes += line.rfind("write", 0) == 0;
    unlink(dir_.file("trace").c_str());
    const std::string new_data = data_of(entry(3));
    ASSERT_GT(writes, 5);

    for (int n = 1; n <= writes; ++n) {
      for (const char* how : {"from", "kill"}) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + ": " + how);
        use_volume(v, medium);
        ProgramResult r =
            zortool({"DOS2ZOR", "REPORT.TXT", "A:", "OVERWRITE"},
                    {{"ZOR_DISK_FAULT", "write:nth=" + std::to_string(n) + ":" + how}});
        if (how[0] == 'k') {
          EXPECT_EQ(r.status, 128 + SIGKILL);
        } else {
          EXPECT_EQ(r.status, 255);
          EXPECT_EQ(messages(r).back(), "Write error on ZOR disk in drive A:.");
        }
        DirEntry old = entry(1);
        EXPECT_EQ(old.type, TYPE_NORIX);
        EXPECT_EQ(std::string(entry_name(old)), "REPORTTXT");
        EXPECT_EQ(data_of(old), old_data);
        EXPECT_EQ(std::string(entry_name(entry(2))), "AFTER");
        DirEntry added = entry(3);
        // Added before the purge failed, the new file is whole (the purge rewrites the last
        // directory sectors: the last write, or the last two on 512-byte sectors).
        if (added.type != TYPE_END) {
          EXPECT_GE(n, writes - (medium.size_code - 1));
          EXPECT_EQ(data_of(added), new_data);
        }
      }
    }
  }
}

// A new entry in the last slot of a directory block moves the end marker into the next block.
// Here that block still holds entries a ZERODISK cut off: whichever directory write fails, they
// never come back into the directory.
TEST_F(Dos2zor, AnEntryInABlocksLastSlotNeverBringsBackCutOffEntries) {
  VolumeBuilder v(kMedium.total_blocks(), 2, "DOSZOR");
  for (int i = 0; i < 8; ++i) v.append("F" + std::to_string(i), 1);
  for (int i = 0; i < 8; ++i) v.append("OLD" + std::to_string(i), 1);
  put_be16(v.entry(7), 10, TYPE_END);  // F7 and the OLD entries are behind the end marker
  source("NEW.TXT", "new\n");
  use_volume(v);
  ProgramResult clean =
      zortool({"DOS2ZOR", "NEW.TXT", "A:"}, {{"ZOR_DISK_TRACE", dir_.file("trace")}});
  ASSERT_EQ(clean.status, 0) << clean.err;
  int writes = 0;
  for (const std::string& line : split_lines(read_file(dir_.file("trace"))))
    writes += line.rfind("write", 0) == 0;
  unlink(dir_.file("trace").c_str());
  ASSERT_GE(writes, 3);  // the data, and the two directory blocks
  for (int n = 1; n <= writes; ++n) {
    for (const char* how : {"", ":from"}) {
      SCOPED_TRACE("write " + std::to_string(n) + how);
      use_volume(v);
      ProgramResult r = zortool({"DOS2ZOR", "NEW.TXT", "A:"},
                                {{"ZOR_DISK_FAULT", "write:nth=" + std::to_string(n) + how}});
      if (how[0] != '\0') {
        EXPECT_EQ(r.status, 255);  // a single failure is retried and passes
      }
      for (int i = 0; i < 16 && entry(i).type != TYPE_END; ++i)
        EXPECT_NE(std::string(entry_name(entry(i))).rfind("OLD", 0), 0u)
            << "entry " << i << " is live again";
    }
  }
}

// A replacement killed between adding the new entry and purging the old one left two live
// entries of the name: the next OVERWRITE purges both.
TEST_F(Dos2zor, OverwritePurgesEveryOlderEntryOfTheName) {
  VolumeBuilder v(kMedium.total_blocks(), 2, "DOSZOR");
  v.append("KEEP", 1).append("REPORTTXT", 1).append("MID", 1).append("REPORTTXT", 1);
  use_volume(v);
  source("REPORT.TXT", "newest\n");
  ProgramResult r = dos2zor({"REPORT.TXT", "A:", "OVERWRITE"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string now = image();
  EXPECT_EQ(directory_view(std::vector<uint8_t>(now.begin(), now.end()), 6),
            "KEEP -REPORTTXT MID -REPORTTXT REPORTTXT |");
  EXPECT_EQ(data_of(entry(4)), padded("newest\r\n", '\xFF'));
}

// A source file another program cuts short while it is copied is not stored short: the copy
// says so and fails, and the volume gets no entry for it.
TEST_F(Dos2zor, ASourceThatShrinksWhileCopiedIsNotStoredShort) {
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "line " + std::to_string(i) + "\n";
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"IMAGE"}}) {
    SCOPED_TRACE(options.empty() ? "text" : "IMAGE");
    use_volume(empty_volume());
    source("BIG.TXT", lines);
    std::vector<std::string> args = {"DOS2ZOR", "BIG.TXT", "A:"};
    args.insert(args.end(), options.begin(), options.end());
    ProgramResult r = zortool(args, {{"ZOR_DOS_FAULT", "read:nth=3:shrink"}});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(messages(r).back(),
              "DOS file BIG.TXT became shorter while it was being copied; it was not copied.");
    EXPECT_LT(read_file(dir_.file("src/BIG.TXT")).size(), lines.size()) << "the rule cut it";
    EXPECT_EQ(entry(0).type, TYPE_END);
  }
}

// An interrupt while a large file replaces an old one (raised as the 10th chunk of about 150 is
// read): the command stops with its message, and the old file and the directory are as they
// were; the blocks written so far were free space.
TEST_F(Dos2zor, InterruptMidCopyKeepsTheVolumeConsistent) {
  const MediumKind hd{4, 3};
  VolumeBuilder v(hd.total_blocks(), 2, "BIGONE");
  v.append("BIG", 20);
  for (uint32_t b = 4; b < 24; ++b) std::memset(v.block(b), 'o', 256);
  use_volume(v, hd);
  const std::string before = image().substr(0, 24 * 256);
  std::string big(1200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 >> 7);
  source("BIG", big);
  ProgramResult r = zortool({"DOS2ZOR", "BIG", "A:", "IMAGE", "OVERWRITE"},
                            {{"ZOR_DOS_FAULT", "read:nth=10:signal"}});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(messages(r).back(), "Utility terminated by user.");
  EXPECT_TRUE(same_bytes(image().substr(0, 24 * 256), before));
  EXPECT_EQ(entry(1).type, TYPE_END);
  // The copy had begun, and stopped at the next chunk: nothing after the 10th chunk was written.
  EXPECT_TRUE(same_bytes(blocks(24, 32), big.substr(0, 32 * 256)));
  EXPECT_TRUE(same_bytes(blocks(24 + 10 * 32, 32), std::string(32 * 256, '\0')));
}

}  // namespace

}  // namespace zor
