// zortool ZOR2DOS run as a user runs it, on volumes the tests make: every form a file goes to DOS
// in, byte for byte; file selection; DOS names and duplicates; dates; and the faults a copy must
// survive without losing or half-writing a DOS file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include "support/tiny_file_system.h"
#include "transfer/zor_disk.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

using Names = std::vector<std::string>;

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// A BDAT file: its header block (whole blocks, bytes in the last block, records) and the data.
std::string bdat_file(uint32_t whole, uint32_t last, const std::string& data) {
  std::string header(256, '\0');
  auto put32 = [&header](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(0, whole);
  put32(4, last);
  put32(8, 3);
  return header + data;
}

std::string pattern_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

const std::string kEnd = "\x1A";

class Zor2dosCommand : public ::testing::Test {
 protected:
  std::string image() const { return dir.file("a.img"); }
  std::string out(const std::string& name) const { return dir.file("out/" + name); }
  ProgramResult copy(std::vector<std::string> options,
                     std::vector<std::pair<std::string, std::string>> env = {},
                     const std::string& source = "A:") {
    std::vector<std::string> args{"ZOR2DOS", source, "out"};
    args.insert(args.end(), options.begin(), options.end());
    return run_zortool(dir, image(), args, env);
  }
  TempDir dir;
};

TEST_F(Zor2dosCommand, TextFilesByteForByte) {
  std::string t90 = bytes({0xDF, 0x02, 0x00, 'h', 'i', 0x02, 0x00, 0, 0, 0, 0, 0, 0x15}) +
                    bytes({0, 0, 0, 0, 0xFF, 0x99, 0x99, 0x99, 0xFF});
  ZorDisk disk;
  disk.file("NOTE", TYPE_NORIX, "ab\nc\nJUNK", 5)
      .file("LAST", TYPE_NORIX, "no newline", 10)
      .file("RECORDS", TYPE_ASCII, bytes({0, 1, 'X', 0, 0, 0, 0xFF, 0xFF}), 0)
      .file("PAGE", TYPE_TEXT, std::string(1024, 'h') + "one\r" + bytes({0x10, 0x24}) + "two\r",
            0x80)
      .file("NUMBERS", TYPE_T90_DATA, t90, 0x20200001)  // 256-byte records
      .save(image());
  ProgramResult r = copy({});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(folder_names(dir.file("out")), (Names{"LAST", "NOTE", "NUMBERS", "PAGE", "RECORDS"}));
  EXPECT_EQ(read_file(out("NOTE")), "ab\r\nc\r\n" + kEnd);
  EXPECT_EQ(read_file(out("LAST")), "no newline\r\n" + kEnd);
  EXPECT_EQ(read_file(out("RECORDS")), "X\r\n\r\n" + kEnd);
  // TEXT ends with its blocks: the zeros after the last line are ignored, then a line end.
  EXPECT_EQ(read_file(out("PAGE")), "one\r\n    two\r\n\r\n" + kEnd);
  EXPECT_EQ(read_file(out("NUMBERS")), "hi\r\n1.50000000000e2\r\n-1\r\n" + kEnd);
  EXPECT_TRUE(has_line(r.out, "Copying NOTE       to out\\NOTE"));
  EXPECT_TRUE(has_line(r.out, "5 file(s) have been copied."));

  ProgramResult off = copy({"FORMATOFF", "OVERWRITE"});
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(read_file(out("NOTE")), bytes({'a', 'b', 0, 'c', 0}) + kEnd);
  EXPECT_EQ(read_file(out("RECORDS")), bytes({'X', 0, 0}) + kEnd);
}

TEST_F(Zor2dosCommand, ImagesDfsHeadersAndBdatText) {
  std::string prog = pattern_bytes(600);
  std::string norix = pattern_bytes(300);
  ZorDisk disk;
  disk.file("PROG1", TYPE_PROG, prog, 0x20200080, 0, {0x05, 0x13, 0x01, 0x00, 0x00, 0x00})
      .file("RAW", TYPE_NORIX, norix, 300)
      .file("TABLE", TYPE_BDAT, bdat_file(1, 10, pattern_bytes(266)), 0x20200080)
      .file("EMPTYB", TYPE_BDAT, bdat_file(0, 0, ""), 0x20200080)
      .save(image());

  ProgramResult image_copy = copy({"IMAGE"});
  ASSERT_EQ(image_copy.status, 0) << image_copy.err;
  std::string prog_blocks = prog + std::string(768 - 600, '\0');
  EXPECT_EQ(read_file(out("PROG1")), prog_blocks);
  EXPECT_EQ(read_file(out("RAW")), norix) << "a NORIX image is its exact byte count";

  ProgramResult dfs = copy({"DFS", "OVERWRITE"});
  ASSERT_EQ(dfs.status, 0) << dfs.err;
  std::string with_header = read_file(out("PROG1"));
  ASSERT_EQ(with_header.size(), 512u + 768u);
  EXPECT_EQ(with_header.substr(0, 8), std::string("\x80\x00HFSZOR", 8));
  EXPECT_EQ(with_header.substr(32, 4), bytes({0, 0, 0, 5})) << "blocks per track: length + 2";
  EXPECT_EQ(with_header.substr(256, 22),
            std::string("WS_FILE   ") + bytes({0xE9, 0x50, 0, 0, 0, 2, 0, 0, 0, 3, 0x05, 0x13}));
  EXPECT_EQ(with_header.substr(278, 10), bytes({0x01, 0, 0, 0, 0x80, 0x01, 0x20, 0x20, 0, 0x80}));
  EXPECT_EQ(with_header.substr(298, 2), "\xFF\xFF");
  EXPECT_EQ(with_header.substr(512), prog_blocks);
  EXPECT_EQ(read_file(out("RAW")), norix) << "a NORIX file gets no header";

  ProgramResult text = copy({"BFORMATON", "OVERWRITE"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(read_file(out("TABLE")), pattern_bytes(266) + kEnd);
  EXPECT_TRUE(has_line(text.err, "File EMPTYB     is empty. Skipping."));
  EXPECT_TRUE(
      has_line(text.err, "File type is incompatible with requested copy. Skipping PROG1     "));
}

TEST_F(Zor2dosCommand, BdatTextEndsAtItsByteCountOnAChunkBoundary) {
  // 31 whole blocks and 10 bytes: 32 data blocks, exactly one transfer of 32 blocks.
  std::string data = pattern_bytes(32 * 256);
  // A header that claims more data than the file holds is held to the file's blocks.
  ZorDisk disk;
  disk.file("EXACT", TYPE_BDAT, bdat_file(31, 10, data), 0x20200080)
      .file("CLAIMS", TYPE_BDAT, bdat_file(100, 0, pattern_bytes(512)), 0x20200080)
      .file("NEXT", TYPE_NORIX, "next file", 9)
      .save(image());
  ProgramResult r = copy({"BFORMATOFF"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(out("EXACT")), data.substr(0, 31 * 256 + 10) + kEnd);
  EXPECT_EQ(read_file(out("CLAIMS")), pattern_bytes(512) + kEnd);
}

TEST_F(Zor2dosCommand, WhichFilesAPlainCopyTakes) {
  ZorDisk disk;
  disk.file("TEXT1", TYPE_NORIX, "t\n", 2)
      .file("PROG1", TYPE_PROG, "p")
      .file("DATA1", TYPE_T90_DATA, bytes({0xFF}), 0x20200001)
      .file("NIL", TYPE_NORIX, "", 0)
      .save(image());
  ProgramResult plain = copy({});
  EXPECT_EQ(plain.status, 0) << "a skipped file is no failure when others were copied";
  EXPECT_EQ(folder_names(dir.file("out")), (Names{"DATA1", "TEXT1"}));
  EXPECT_TRUE(
      has_line(plain.err, "File type is incompatible with requested copy. Skipping PROG1     "));
  EXPECT_TRUE(has_line(plain.err, "File NIL        is empty. Skipping."));
  EXPECT_TRUE(has_line(plain.out, "2 file(s) have been copied."));

  ProgramResult t90 = copy({"T90", "OVERWRITE"});
  EXPECT_TRUE(has_line(t90.out, "1 file(s) have been copied.")) << t90.out;
  // The one file asked for cannot be copied this way: nothing was done.
  ProgramResult incompatible = run_zortool(dir, image(), {"ZOR2DOS", "A:PROG1", "out"});
  EXPECT_EQ(incompatible.status, 255);
  EXPECT_TRUE(has_line(incompatible.out, "0 file(s) have been copied.")) << incompatible.out;

  // One named file, a pattern, and a name nothing matches.
  // A new name without a directory part is the one DOS file to write, for one named ZOR file.
  ProgramResult one = run_zortool(dir, image(), {"ZOR2DOS", "A:PROG1", "one", "IMAGE"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(read_file(dir.file("ONE")), std::string("p") + std::string(255, '\0'));
  ProgramResult some = run_zortool(dir, image(), {"ZOR2DOS", "A:*1", "some", "IMAGE"});
  EXPECT_EQ(folder_names(dir.file("some")), (Names{"DATA1", "PROG1", "TEXT1"}));
  ProgramResult none = run_zortool(dir, image(), {"ZOR2DOS", "A:X*", "none"});
  EXPECT_EQ(none.status, 255);
  EXPECT_TRUE(has_line(none.err, "File name match not found.")) << none.err;

  // The empty NORIX file named as the one DOS file to write is an error.
  ProgramResult empty = run_zortool(dir, image(), {"ZOR2DOS", "A:NIL", "nil.txt"});
  EXPECT_EQ(empty.status, 255);
  EXPECT_TRUE(has_line(empty.err, "Source ZOR file is empty.")) << empty.err;
  EXPECT_EQ(folder_names(dir.path()), (Names{"ONE", "a.img", "none", "out", "some"}));
}

TEST_F(Zor2dosCommand, DosNamesAndDuplicates) {
  ZorDisk disk;
  disk.file("FILE", TYPE_NORIX, "1\n", 2)
      .file("file", TYPE_NORIX, "2\n", 2)
      .file("ABCDEFGH", TYPE_NORIX, "3\n", 2)
      .file("abcdefgh", TYPE_NORIX, "4\n", 2)
      .file("DATAFILE12", TYPE_NORIX, "5\n", 2)
      .file("HELLOT____", TYPE_TEXT, std::string(1024, 'h') + "6\r")
      .save(image());
  ProgramResult r = copy({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(folder_names(dir.file("out")),
            (Names{"ABCDEFGH", "ABCDEFGH.A", "DATAFILE.12", "FILE", "FILEA", "HELLOT__.__"}));
  EXPECT_EQ(read_file(out("FILEA")), "2\r\n" + kEnd);

  // Again: every name is taken, so each gets the next letter; SKIP leaves them.
  ProgramResult again = copy({});
  EXPECT_EQ(read_file(out("FILEB")), "1\r\n" + kEnd);
  ProgramResult skip = copy({"SKIP"});
  EXPECT_TRUE(has_line(skip.err, "File out\\FILE exists, not copied.")) << skip.err;
  EXPECT_TRUE(has_line(skip.out, "0 file(s) have been copied."));

  // OVERWRITE replaces, except a read-only file. A name DOS would take for the same one (any
  // case) is the same file.
  write_file(out("DATAFILE.12"), "old");
  chmod(out("DATAFILE.12").c_str(), 0444);
  rename(out("HELLOT__.__").c_str(), out("hellot__.__").c_str());
  ProgramResult over = copy({"OVERWRITE"});
  EXPECT_EQ(read_file(out("FILE")), "2\r\n" + kEnd) << "the second FILE overwrote the first";
  EXPECT_EQ(read_file(out("DATAFILE.12")), "old");
  EXPECT_TRUE(has_line(over.err, "Dest. file read-only. Can't overwrite. Skipping DATAFILE12"));
  EXPECT_EQ(read_file(out("hellot__.__")), "6\r\n\r\n" + kEnd);
  EXPECT_TRUE(has_line(over.out, "Copying HELLOT____ to out\\HELLOT__.__")) << over.out;

  // With WSTN a TEXT file's workstation name is what the pattern sees; TRUNCATE drops the
  // extension part of long names.
  ProgramResult wstn = run_zortool(dir, image(), {"ZOR2DOS", "A:*.TEXT", "w", "WSTN"});
  EXPECT_EQ(folder_names(dir.file("w")), Names{"HELLOT__.__"}) << wstn.err;
  ProgramResult cut = run_zortool(dir, image(), {"ZOR2DOS", "A:DATA*", "t", "TRUNCATE"});
  EXPECT_EQ(folder_names(dir.file("t")), Names{"DATAFILE"}) << cut.err;

  // A file named as the destination gets a DOS name: result.txt is RESULT.TXT.
  ProgramResult named = run_zortool(dir, image(), {"ZOR2DOS", "A:FILE", "out/result.txt"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(read_file(out("RESULT.TXT")), "1\r\n" + kEnd);
}

TEST_F(Zor2dosCommand, TooManyDuplicates) {
  ZorDisk disk;
  disk.file("DUP", TYPE_NORIX, "x\n", 2).save(image());
  mkdir(dir.file("out").c_str(), 0777);
  write_file(out("DUP"), "");
  for (char c = 'A'; c <= 'Z'; ++c) write_file(out(std::string("DUP") + c), "");
  ProgramResult r = copy({});
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(has_line(r.err, "Too many duplicate file names. Skipping DUP       ")) << r.err;
  EXPECT_EQ(folder_names(dir.file("out")).size(), 27u);
}

TEST_F(Zor2dosCommand, DatesComeFromTheEntry) {
  ZorDisk disk;
  disk.file("DATED", TYPE_NORIX, "d\n", 2)
      .file("OLD", TYPE_NORIX, "o\n", 2, 0, {0x05, 0x06, 0x07, 0x08, 0x09, 0x10})
      .file("UNDATED", TYPE_NORIX, "u\n", 2, 0, {0x93, 0x13, 0x01, 0, 0, 0})
      .save(image());
  std::time_t before = std::time(nullptr);
  ASSERT_EQ(copy({}).status, 0);
  auto local = [this](const std::string& name) {
    struct stat st {};
    stat(out(name).c_str(), &st);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    return tm;
  };
  std::tm dated = local("DATED");
  EXPECT_EQ(dated.tm_year + 1900, 1993);
  EXPECT_EQ(dated.tm_mon + 1, 12);
  EXPECT_EQ(dated.tm_mday, 1);
  EXPECT_EQ(dated.tm_hour, 12);
  EXPECT_EQ(dated.tm_min, 30);
  EXPECT_EQ(dated.tm_sec, 58);
  EXPECT_EQ(local("OLD").tm_year + 1900, 2005) << "years before 80 are 2000 and later";
  struct stat st {};
  stat(out("UNDATED").c_str(), &st);
  EXPECT_GE(st.st_mtime, before) << "month 13: the file keeps its own time";
}

TEST_F(Zor2dosCommand, RoundTripsThroughAVolumeAreByteIdentical) {
  ZorDisk().save(image());
  mkdir(dir.file("in").c_str(), 0777);
  std::string odd = pattern_bytes(1000);  // not a whole number of blocks
  write_file(dir.file("in/ODD.BIN"), odd);
  // A DFS file made by ZOR2DOS comes back as the same bytes after a way through the volume.
  ZorDisk typed;
  typed.file("TYPED", TYPE_BIN, pattern_bytes(512), 0x20200080).save(dir.file("typed.img"));
  ASSERT_EQ(run_zortool(dir, dir.file("typed.img"), {"ZOR2DOS", "A:", "in", "DFS"}).status, 0);
  std::string dfs_file = read_file(dir.file("in/TYPED"));
  ASSERT_EQ(dfs_file.size(), 1024u);

  for (const char* mode : {"IMAGE", "DFS"}) {
    SCOPED_TRACE(mode);
    ZorDisk().save(image());
    ProgramResult in = run_zortool(dir, image(), {"DOS2ZOR", "in", "A:", mode});
    ASSERT_EQ(in.status, 0) << in.out << in.err;
    std::string back = std::string("back") + mode;
    ProgramResult out = run_zortool(dir, image(), {"ZOR2DOS", "A:", back, mode});
    ASSERT_EQ(out.status, 0) << out.out << out.err;
    EXPECT_EQ(read_file(dir.file(back + "/ODDBIN")), odd);
    // A DFS file is imported as the file it wraps whatever the mode: IMAGE brings its data back.
    EXPECT_EQ(read_file(dir.file(back + "/TYPED")),
              std::string(mode) == "DFS" ? dfs_file : pattern_bytes(512));
  }
}

// --- Faults ----------------------------------------------------------------------------------

class Zor2dosFaults : public Zor2dosCommand {
 protected:
  void SetUp() override {
    ZorDisk disk;
    disk.file("FIRST", TYPE_NORIX, "first\n", 6)
        .file("BIG", TYPE_PROG, pattern_bytes(100 * 256))  // four transfers
        .file("THIRD", TYPE_NORIX, "third\n", 6)
        .save(image());
    mkdir(dir.file("out").c_str(), 0777);
    write_file(out("BIG"), "the old BIG");
  }
  // Only the files named, no temporary file left.
  void expect_files(const Names& names) { EXPECT_EQ(folder_names(dir.file("out")), names); }
  void kill_or_fail_at_every_call(const std::string& rules);
};

TEST_F(Zor2dosFaults, FailedWritesLeaveTheOldFileAndNoPartOfTheNew) {
  struct Case {
    const char* rule;
    const char* message;
  } cases[] = {
      {"write:nth=3:from:error=full", "DOS disk full."},
      {"write:nth=2:error=io", "Write error on DOS file."},
      {"write:nth=2:error=rofs", "Destination DOS disk is write-protected."},
      {"commit:nth=2:error=full", "DOS disk full."},
      {"create:nth=2:error=denied", "Destination DOS disk is write-protected."},
      {"create:nth=2:error=io", "DOS file creation failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    unlink(out("FIRST").c_str());
    ProgramResult r = copy({"IMAGE", "OVERWRITE"}, {{"ZOR_DOS_FAULT", c.rule}});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(has_line(r.err, c.message)) << r.err;
    EXPECT_TRUE(has_line(r.out, "1 file(s) have been copied.")) << r.out;
    expect_files({"BIG", "FIRST"});
    EXPECT_EQ(read_file(out("BIG")), "the old BIG");
  }
}

TEST_F(Zor2dosFaults, InterruptInMidCopy) {
  // SIGINT arrives during the second write of BIG, as Ctrl-C from the user would.
  ProgramResult r = copy({"IMAGE", "OVERWRITE"}, {{"ZOR_DOS_FAULT", "write:nth=3:signal"}});
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(has_line(r.err, "Utility terminated by user.")) << r.err;
  expect_files({"BIG", "FIRST"});
  EXPECT_EQ(read_file(out("BIG")), "the old BIG");
  // Between files: the file in hand is completed, the rest is not copied.
  ProgramResult between = copy({"IMAGE", "OVERWRITE"}, {{"ZOR_DOS_FAULT", "commit:nth=1:signal"}});
  EXPECT_EQ(between.status, 255);
  EXPECT_TRUE(has_line(between.err, "Utility terminated by user.")) << between.err;
  EXPECT_TRUE(has_line(between.out, "1 file(s) have been copied.")) << between.out;
  EXPECT_EQ(read_file(out("BIG")), "the old BIG");
}

// The program killed (SIGKILL) at each DOS file call of the copy in turn, and every call made to
// fail in turn: the old BIG is whole unless the new one is, and no file is there half-written.
// Temporary files may stay behind a kill; none stays behind a failure. `rules` go before each
// call's rule ("tmpfile:error=io," makes every new file start under a temporary name).
void Zor2dosFaults::kill_or_fail_at_every_call(const std::string& rules) {
  const std::string new_big = pattern_bytes(100 * 256);
  struct Calls {
    const char* call;
    int count;  // in a whole copy: 3 files, BIG in four chunks, one flush
  } calls[] = {{"create", 3}, {"write", 6}, {"commit", 3}, {"flush", 1}, {"rename", 3}};
  for (const Calls& c : calls) {
    for (int n = 1; n <= c.count; ++n) {
      for (const char* how : {"kill", "error=io"}) {
        std::string rule = rules + c.call + ":nth=" + std::to_string(n) + ":" + how;
        SCOPED_TRACE(rule);
        for (const std::string& name : folder_names(dir.file("out"))) unlink(out(name).c_str());
        write_file(out("BIG"), "the old BIG");
        ProgramResult r = copy({"IMAGE", "OVERWRITE"}, {{"ZOR_DOS_FAULT", rule}});
        EXPECT_EQ(r.status, std::string(how) == "kill" ? 128 + SIGKILL : 255) << r.err;
        std::string big = read_file(out("BIG"));
        EXPECT_TRUE(big == "the old BIG" || big == new_big) << big.size() << " bytes";
        for (const std::string& name : folder_names(dir.file("out"))) {
          std::string want = name == "FIRST" ? "first\n" : name == "THIRD" ? "third\n" : "";
          if (!want.empty()) {
            EXPECT_EQ(read_file(out(name)), want) << name;
          }
          EXPECT_TRUE(name == "BIG" || !want.empty() || (name[0] == '.' && how[0] == 'k')) << name;
        }
      }
    }
  }
}

TEST_F(Zor2dosFaults, KilledOrFailingAtAnyCallLosesNoFile) { kill_or_fail_at_every_call(""); }

TEST_F(Zor2dosFaults, KilledOrFailingAtAnyCallLosesNoFileUnderTemporaryNames) {
  kill_or_fail_at_every_call("tmpfile:error=io,");
}

// New files are unnamed until they are complete: a kill leaves nothing of them behind, a whole
// copy leaves no temporary file, and a replaced file takes its place by a rename.
TEST_F(Zor2dosFaults, UnnamedNewFilesLeaveNothingBehindAKill) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    for (const std::string& name : folder_names(dir.file("out"))) unlink(out(name).c_str());
    write_file(out("BIG"), "the old BIG");
    // Without OVERWRITE, BIG is copied to BIGA: no file of this copy is named before the flush.
    ProgramResult r =
        copy({"IMAGE"}, {{"ZOR_DOS_FAULT", "commit:nth=" + std::to_string(n) + ":kill"}});
    EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
    expect_files({"BIG"});
  }
  ProgramResult whole = copy({"IMAGE", "OVERWRITE"}, {});
  EXPECT_EQ(whole.status, 0) << whole.err;
  expect_files({"BIG", "FIRST", "THIRD"});
  EXPECT_EQ(read_file(out("BIG")), pattern_bytes(100 * 256));
}

TEST_F(Zor2dosFaults, ZorReadErrorRemovesThePartialFile) {
  // BIG's last blocks lie on cylinder 1 (64 blocks per cylinder on this medium).
  ProgramResult r = copy({"IMAGE", "OVERWRITE"}, {{"ZOR_DISK_FAULT", "read:cyl=1:status=0x10"}});
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(has_line(r.err, "Read error on ZOR disk in drive A:.")) << r.err;
  expect_files({"BIG", "FIRST"});
  EXPECT_EQ(read_file(out("BIG")), "the old BIG");
}

TEST_F(Zor2dosFaults, RealFullAndReadOnlyFileSystems) {
  TinyFileSystem fs(dir.file("tiny"), "size=16k");
  if (!fs.mounted()) GTEST_SKIP() << "mounting a tmpfs needs privileges this run does not have";
  write_file(dir.file("tiny/BIG"), "the old BIG");
  ProgramResult full = run_zortool(dir, image(), {"ZOR2DOS", "A:", "tiny", "IMAGE", "OVERWRITE"});
  EXPECT_EQ(full.status, 255);
  EXPECT_TRUE(has_line(full.err, "DOS disk full.")) << full.err;
  EXPECT_EQ(folder_names(dir.file("tiny")), (Names{"BIG", "FIRST"}));
  EXPECT_EQ(read_file(dir.file("tiny/BIG")), "the old BIG");

  fs.make_read_only();
  ProgramResult ro = run_zortool(dir, image(), {"ZOR2DOS", "A:THIRD", "tiny", "OVERWRITE"});
  EXPECT_EQ(ro.status, 255);
  EXPECT_TRUE(has_line(ro.err, "Destination DOS disk is write-protected.")) << ro.err;
}

}  // namespace

}  // namespace zor
