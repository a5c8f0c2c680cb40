// ZORPURGE, ZORDELETE, ZERODISK and HEXDUMP run as a user runs them, on a disk image in drive A:
// built by the volume core's own encoders: arguments, keys, both output channels, the exit
// status, and the directory bytes of the image afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "volume/test_media.h"
#include "volume/volume_builder.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

// A 5 1/4-inch volume (kind 1, 256-byte sectors) kept as a flat image: the file's bytes are the
// volume's blocks in order.
constexpr uint32_t kTotal = 1056;
constexpr uint32_t kDirStart = 2;

const std::string kEscLine =
    "You can terminate this function by pressing the [Esc] key during execution.\n";
const std::string kInsertPrompt =
    "Please insert a ZOR disk in drive A: and press any key to continue.\n";
const std::string kPressAnyKey =
    "\nPress any key to continue. Press Esc to exit.\r" + std::string(46, ' ') + "\r";
const std::string kTerminated = "Utility terminated by user.\n";

struct Drive {
  TempDir dir;
  std::string image = dir.file("a.img");
  std::string rc;     // a configuration file instead of ZOR_A (write protection)
  std::string fault;  // ZOR_DISK_FAULT

  explicit Drive(const VolumeBuilder& v) { put(v.bytes); }
  void put(const std::vector<uint8_t>& bytes) {
    write_file(image, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<uint8_t> bytes() const {
    std::string s = read_file(image);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  void write_protect() {
    rc = dir.file("zortoolrc");
    write_file(rc, "drive A: file=" + image + " readonly\n");
  }

  ProgramResult run(std::vector<std::string> args, std::string keys = "") const {
    ProgramRun r;
    r.path = ZORTOOL_PATH;
    r.args = std::move(args);
    r.stdin_text = std::move(keys);
    std::vector<std::pair<std::string, std::string>> vars;
    if (rc.empty()) vars.emplace_back("ZOR_A", image);
    if (!fault.empty()) vars.emplace_back("ZOR_DISK_FAULT", fault);
    DriveEnvironment e = drive_environment(vars, rc.empty() ? "/dev/null" : rc);
    r.env = e.env;
    r.unset_env = e.unset;
    r.cwd = dir.path();
    return run_program(r);
  }
};

// Standard output after the identification (two lines and an empty one).
std::string results(const ProgramResult& r) {
  std::size_t at = 0;
  for (int i = 0; i < 3 && at != std::string::npos; ++i) at = r.out.find('\n', at) + 1;
  return at == std::string::npos ? "" : r.out.substr(at);
}

VolumeBuilder files(std::initializer_list<const char*> names, uint32_t dir_blocks = 14) {
  VolumeBuilder v(kTotal, dir_blocks);
  for (const char* name : names) {
    bool purged = name[0] == '-';
    v.append(purged ? name + 1 : name, 1, purged ? TYPE_NULL : TYPE_NORIX);
  }
  return v;
}

// --- ZORPURGE and ZORDELETE ---------------------------------------------------------------

TEST(PurgeCommand, PatternsNamesAndTheEndMarker) {
  struct Case {
    std::vector<std::string> args;
    const char* after;
    const char* out;
  } cases[] = {
      {{"ZORPURGE", "A:X*"}, "-XA B -XC xd | |", "Purging: XA\nPurging: XC\n2 file(s) purged.\n\n"},
      {{"zordelete", "a:B"}, "XA -B XC xd -P |", "Purging: B\n1 file(s) purged.\n\n"},
      // Case matters; a name without wildcards leaves the marker where it was.
      {{"ZORDELETE", "A:XD"}, "XA B XC xd -P |", "No file purged.\n\n"},
      // Nothing matches, yet the purged entry behind the last file leaves the directory.
      {{"ZORPURGE", "A:[m-p]*"}, "XA B XC xd | |", "No file purged.\n\n"},
  };
  for (const auto& c : cases) {
    Drive a(files({"XA", "B", "XC", "xd", "-P"}));
    ProgramResult r = a.run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << r.err;
    EXPECT_EQ(r.err, kEscLine);
    EXPECT_EQ(results(r), c.out) << c.args[1];
    EXPECT_EQ(directory_view(a.bytes(), 6), c.after) << c.args[1];
  }
}

TEST(PurgeCommand, PauseAsksForTheDiskAndEachFile) {
  Drive a(files({"A", "B", "C", "D", "-P"}));
  // A key for the disk; y, n, Enter, then an ignored q before Y.
  ProgramResult r = a.run({"ZORPURGE", "A:*", "PAUSE"}, "xyn\nqY");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kEscLine + kInsertPrompt + "OK to purge file: A? N\by\n" +
                       "OK to purge file: B? N\b\n" + "OK to purge file: C? N\b\n" +
                       "OK to purge file: D? N\bY\n");
  EXPECT_EQ(results(r), "Purging: A\nPurging: D\n2 file(s) purged.\n\n");
  EXPECT_EQ(directory_view(a.bytes(), 6), "-A B C -D | |");
}

TEST(PurgeCommand, EscAtAQuestionKeepsWhatWasConfirmed) {
  Drive a(files({"A", "B", "C", "-P"}));
  ProgramResult r = a.run({"ZORPURGE", "A:*", "PAUSE"}, "xy");  // then the end of input: Esc
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, kEscLine + kInsertPrompt + "OK to purge file: A? N\by\n" +
                       "OK to purge file: B? N\b\n" + kTerminated);
  EXPECT_EQ(results(r), "Purging: A\n1 file(s) purged.\n\n");
  EXPECT_EQ(directory_view(a.bytes(), 5), "-A B C -P |");  // the marker stays after an abort
}

TEST(PurgeCommand, FailedWritesAreReportedAndNotCounted) {
  // Sixteen files fill directory blocks 0 and 1; C and a purged P follow in block 2.
  VolumeBuilder v(kTotal, 14);
  for (int i = 0; i < 16; ++i) v.append("F" + std::to_string(i), 1);
  v.append("C", 1).append("P", 1, TYPE_NULL);
  struct Case {
    const char* what;
    bool protect;
    const char* fault;
    const char* out_end;
    const char* message;
  } cases[] = {
      // The first write fails: the walk ends with the first block.
      {"write-protected disk", true, "", "Purging: F7\nNo file purged.\n\n",
       "Destination ZOR disk is write-protected.\n"},
      {"the second block's write fails", false, "write:nth=2:from",
       "Purging: F15\n8 file(s) purged.\n\n", "Write error on ZOR disk in drive A:.\n"},
  };
  for (const auto& c : cases) {
    Drive a(v);
    if (c.protect) a.write_protect();
    a.fault = c.fault;
    ProgramResult r = a.run({"ZORPURGE", "A:F*"});
    EXPECT_EQ(r.status, 255) << c.what;
    EXPECT_EQ(r.err, kEscLine + c.message) << c.what;
    EXPECT_TRUE(results(r).ends_with(c.out_end)) << c.what << ": " << results(r);
    std::string after = directory_view(a.bytes(), 19);
    EXPECT_EQ(after.substr(0, 3), c.protect ? "F0 " : "-F0") << c.what << ": " << after;
    EXPECT_NE(after.find(" F8 F9 "), std::string::npos) << c.what << ": " << after;
    EXPECT_TRUE(after.ends_with(" C -P |")) << c.what << ": " << after;
  }
}

// --- ZERODISK --------------------------------------------------------------------------------

TEST(ZeroDiskCommand, AnswersOptionsAndWriteProtection) {
  const std::string warning = "Warning: you will lose all data on the ZOR disk in drive A:!\n";
  const std::string question = "Do you want to proceed? Y/N ";
  struct Case {
    std::vector<std::string> args;
    const char* keys;
    bool protect;
    int status;
    std::string err;
    const char* out;
    const char* label;  // afterwards; nullptr: the image is unchanged
    uint32_t dir_blocks;
  } cases[] = {
      {{"ZERODISK", "A:"}, "y", false, 0, kEscLine + warning + question, "Y\n", "OLDLAB", 14},
      {{"zerodisk", "a:", "D10", "LNEWVOL", "NULL"},
       "Y",
       false,
       0,
       kEscLine + warning + question,
       "Y\n",
       "NEWVOL",
       10},
      {{"ZERODISK", "A:", "D0", "Lx.y z"},
       "y",
       false,
       0,
       kEscLine + warning + question,
       "Y\n",
       "xy    ",
       14},
      {{"ZERODISK", "A:", "PAUSE"},
       " y",
       false,
       0,
       kEscLine + kInsertPrompt + warning + question,
       "Y\n",
       "OLDLAB",
       14},
      {{"ZERODISK", "A:"}, "n", false, 0, kEscLine + warning + question, "N\n", nullptr, 0},
      // An extended key (Up) is a no; Esc (here the end of input) ends the run.
      {{"ZERODISK", "A:"}, "\x1b[A", false, 0, kEscLine + warning + question, "N\n", nullptr, 0},
      {{"ZERODISK", "A:"},
       "",
       false,
       255,
       kEscLine + warning + question + kTerminated,
       "N\n",
       nullptr,
       0},
      {{"ZERODISK", "A:", "LNEW"},
       "y",
       true,
       255,
       kEscLine + warning + question + "Destination ZOR disk is write-protected.\n",
       "Y\n",
       nullptr,
       0},
      {{"ZERODISK", "A:"},
       "y",
       true,
       255,
       kEscLine + warning + question + "Destination ZOR disk is write-protected.\n",
       "Y\n",
       nullptr,
       0},
  };
  for (const auto& c : cases) {
    VolumeBuilder v(kTotal, 14, "OLDLAB");
    v.append("A", 3).append("B", 2);
    Drive a(v);
    if (c.protect) a.write_protect();
    ProgramResult r = a.run(c.args, c.keys);
    std::string what = c.args.back() + " keys " + c.keys;
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.err, c.err) << what;
    EXPECT_EQ(results(r), c.out) << what;
    std::vector<uint8_t> after = a.bytes();
    if (!c.label) {
      EXPECT_EQ(after, v.bytes) << what;
      continue;
    }
    LabelBlock label;
    decode_label_block(after.data(), &label);
    EXPECT_EQ(std::string(label.label, 6), c.label) << what;
    EXPECT_EQ(label.dir_blocks, c.dir_blocks) << what;
    EXPECT_EQ(directory_view(after, 3), "| B |") << what;
    // Nothing but bytes 2-7 and 16-19 of the label and the first entry's type changed.
    std::vector<uint8_t> want = v.bytes;
    std::memcpy(want.data() + 2, after.data() + 2, 6);
    std::memcpy(want.data() + 16, after.data() + 16, 4);
    want[kDirStart * 256 + 10] = want[kDirStart * 256 + 11] = 0xFF;
    EXPECT_EQ(after, want) << what;
  }
}

// --- HEXDUMP ---------------------------------------------------------------------------------

// The dump line of 16 bytes of `byte` at `offset`.
std::string row(uint32_t offset, uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x:", offset);
  std::string line = text;
  char pair[4];
  std::snprintf(pair, sizeof pair, " %02x", byte);
  for (int i = 0; i < 16; ++i) line += pair;
  return line + "  " + std::string(16, byte >= 0x20 && byte < 0x80 ? static_cast<char>(byte) : '.');
}

// The lines of `blocks` blocks filled with the bytes given, offsets from 0.
std::string rows(std::initializer_list<uint8_t> blocks) {
  std::string out;
  uint32_t offset = 0;
  for (uint8_t byte : blocks)
    for (int r = 0; r < 16; ++r, offset += 16) out += row(offset, byte) + "\n";
  return out;
}

// F: three blocks of 'a', 'b', 'c'; the last block of the disk all 0xFF.
VolumeBuilder dump_volume() {
  VolumeBuilder v(kTotal, 14);
  v.append("E", 1).append("F", 3);
  for (uint32_t j = 0; j < 3; ++j) std::memset(v.block(17 + j), 'a' + static_cast<int>(j), 256);
  std::memset(v.block(kTotal - 1), 0xFF, 256);
  return v;
}

TEST(HexDumpCommand, FilesAndDisksWithStartAndCount) {
  const std::string file_heading = "** Hexdump of ZOR file: F in drive A: **\n\n";
  const std::string disk_heading = "** Hexdump of ZOR disk in drive: A: **\n\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"HEXDUMP", "A:F"}, file_heading + rows({'a', 'b', 'c'})},
      {{"HEXDUMP", "A:F", "0"}, file_heading + rows({'a', 'b', 'c'})},
      {{"hexdump", "a:F", "1", "1"}, file_heading + rows({'b'})},
      {{"HEXDUMP", "A:F", "2", "50", "NOPAUSE"}, file_heading + rows({'c'})},
      {{"HEXDUMP", "A:", "1055"}, disk_heading + rows({0xFF})},
      {{"HEXDUMP", "A:", "1054", "9"}, disk_heading + rows({0, 0xFF})},
      {{"HEXDUMP", "A:", "1056"}, disk_heading},
  };
  Drive a(dump_volume());
  for (const auto& c : cases) {
    ProgramResult r = a.run(c.args);
    std::string what = c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : "");
    EXPECT_EQ(r.status, 0) << what << r.err;
    EXPECT_EQ(r.err, kEscLine) << what;
    EXPECT_EQ(results(r), c.out) << what;
  }
}

TEST(HexDumpCommand, WholeDiskRunsOverEveryBlock) {
  Drive a(dump_volume());
  ProgramResult r = a.run({"HEXDUMP", "A:", "/NOPAUSE"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = split_lines(results(r));
  ASSERT_EQ(lines.size(), 2 + kTotal * 16);
  EXPECT_EQ(lines[2].substr(0, 13), "000000: 80 00");
  EXPECT_EQ(lines[2 + 17 * 16], row(17 * 256, 'a'));
  EXPECT_EQ(lines.back(), row((kTotal - 1) * 256 + 240, 0xFF));
}

TEST(HexDumpCommand, Errors) {
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    std::string err;
  } cases[] = {
      {{"HEXDUMP", "A:F", "3"}, "", "Dump start address too large for this file.\n"},
      {{"HEXDUMP", "A:NOPE"}, "", "ZOR file not found.\n"},
      {{"HEXDUMP", "A:f"}, "", "ZOR file not found.\n"},
  };
  Drive a(dump_volume());
  for (const auto& c : cases) {
    ProgramResult r = a.run(c.args, c.keys);
    EXPECT_EQ(r.status, 255) << c.args[1];
    EXPECT_EQ(r.err, kEscLine + c.err) << c.args[1];
    EXPECT_EQ(results(r), "") << c.args[1];
  }
}

TEST(HexDumpCommand, DiskThatIsNotZorFormattedCanStillBeDumped) {
  VolumeBuilder v = dump_volume();
  v.block(0)[1] = 0x01;  // no longer a ZOR label
  Drive a(v);
  const std::string not_zor = "Disk in drive A: not ZOR-formatted.\n";
  ProgramResult disk = a.run({"HEXDUMP", "A:", "0", "1"}, "x");
  EXPECT_EQ(disk.status, 0);
  EXPECT_EQ(disk.err, kEscLine + not_zor + kInsertPrompt);
  std::vector<std::string> lines = split_lines(results(disk));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[2].substr(0, 13), "000000: 80 01");
  ProgramResult file = a.run({"HEXDUMP", "A:F"}, "x");
  EXPECT_EQ(file.status, 255);
  EXPECT_EQ(file.err, kEscLine + not_zor + kInsertPrompt + not_zor);
  EXPECT_EQ(results(file), "");
}

// An interrupt that comes while the dump waits for a slow reader of its output cuts that write
// short and ends the dump as the user's stop: the output device did not fail.
TEST(HexDumpCommand, InterruptWhileTheOutputWaitsIsTheUsersStop) {
  Drive a(dump_volume());
  DriveEnvironment e = drive_environment({{"ZOR_A", a.image}});
  ProgramRun run;
  run.path = "/bin/sh";
  // The reader holds the pipe open but reads nothing for a second: the dump (1.2 MB) fills the
  // pipe and waits in its write when the interrupt comes.
  run.args = {"-c", std::string("mkfifo out && { (exec 3<out; sleep 1; cat <&3 >/dev/null) & "
                                "exec ") +
                        ZORTOOL_PATH + " HEXDUMP A: /NOPAUSE >out; }"};
  run.env = e.env;
  run.unset_env = e.unset;
  run.cwd = a.dir.path();
  run.signal_after_ms = 500;
  ProgramResult r = run_program(run);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, kEscLine + kTerminated);
}

TEST(HexDumpCommand, PausePromptsAfterEachBlockAndEscEndsTheDump) {
  Drive a(dump_volume());
  // A key for the disk, a key after the first block, Esc after the second.
  // An option after the file must start with / or -: a bare word there would be the start block.
  ProgramResult r = a.run({"HEXDUMP", "A:F", "/PAUSE"}, "xx\x1b");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, kEscLine + kInsertPrompt + kPressAnyKey + kPressAnyKey + kTerminated);
  EXPECT_EQ(results(r), "** Hexdump of ZOR file: F in drive A: **\n\n" + rows({'a', 'b'}));
}

}  // namespace

}  // namespace zor
