// zor2dos run as a user runs it: banner, help, its command line, its own file selection and DFS
// rules, its own messages, everything on standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "transfer/zor_disk.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

const char* kBanner = "Quorvane ZOR to DOS Copy Utility Version A.00.00";
// Its place in the output tells how far a run got: usage errors come without it, option and drive
// errors right after it.
const char* kEscLine = "You can terminate this program by pressing the [Esc] key during execution.";

// The lines after the banner and its paragraph (seven lines and an empty one).
Lines after_banner(const std::string& out) {
  Lines lines = split_lines(out);
  EXPECT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], kBanner);
  EXPECT_EQ(lines[7], "");
  return Lines(
      lines.begin() + std::min<std::ptrdiff_t>(8, static_cast<std::ptrdiff_t>(lines.size())),
      lines.end());
}

// GoogleTest makes a new fixture for each test, so a test may overwrite the image or fill the
// folder without affecting the others.
class Zor2dos : public ::testing::Test {
 protected:
  void SetUp() override {
    // A BDAT file begins with a 256-byte header whose first big-endian word counts the whole data
    // blocks, hence the 1 in byte 3. TABLE is this header and one block of 'b'. LETTER is one text
    // record, a two-byte length of 2 and "hi", closed by FF FF; its size is passed because the
    // data starts with a NUL.
    std::string header(256, '\0');
    header[3] = 1;  // one whole data block
    ZorDisk disk;
    disk.file("LETTER", TYPE_ASCII, std::string("\0\2hi\xFF\xFF", 6), 0)
        .file("PROG1", TYPE_PROG, "prog")
        .file("STREAM", TYPE_NORIX, "bytes", 5)
        .file("TABLE", TYPE_BDAT, header + std::string(256, 'b'))
        .save(image());
  }
  std::string image() const { return dir.file("a.img"); }
  ProgramResult zor2dos(std::vector<std::string> args, const std::string& keys = "") {
    return run_zor2dos(dir, image(), std::move(args), {}, keys);
  }
  // Reads from the "out" folder, which a test has to create before the run.
  std::string out(const std::string& name) const { return read_file(dir.file("out/" + name)); }
  TempDir dir;
};

TEST_F(Zor2dos, HelpPages) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"/h"}, {"-HELP"}, {"?"}}) {
    // Four keys: all five pages. Everything on standard output.
    ProgramResult r = zor2dos(args, "    ");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    Lines help = after_banner(r.out);
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help[0], "ZOR to DOS copy command line syntax:");
    EXPECT_NE(r.out.find("  ZOR2DOS A:ZORTEXT C:\\ZORFILES\\TEXT1\n"), std::string::npos);
    EXPECT_EQ(help.back(), "\t\t/HELP gives help information on-screen.");
  }
  // Esc (here the end of input) at the first prompt ends the help there.
  ProgramResult esc = zor2dos({});
  EXPECT_EQ(esc.status, 0);
  EXPECT_NE(esc.out.find("drive C:\n\n\nPress any key to continue. Press Esc to exit."),
            std::string::npos)
      << esc.out;
  // This heading belongs to a page after the first prompt, so finding it would mean that the help
  // had gone on.
  EXPECT_EQ(esc.out.find("Parameter\tDescription"), std::string::npos);
}

TEST_F(Zor2dos, GnuHelpAndVersion) {
  // --help: every page at once, no prompt, even with no key to read.
  ProgramResult help = zor2dos({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  Lines pages = after_banner(help.out);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages[0], "ZOR to DOS copy command line syntax:");
  EXPECT_EQ(pages.back(), "\t\t/HELP gives help information on-screen.");
  EXPECT_EQ(help.out.find("Press any key"), std::string::npos);
  ProgramResult version = zor2dos({"--version"});
  EXPECT_EQ(version.status, 0);
  // The whole output is compared: the paragraph that follows the banner in other runs must not
  // appear here.
  EXPECT_EQ(version.out, std::string(kBanner) + "\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(Zor2dos, UsageErrorsComeBeforeTheEscLine) {
  // With the folder in place, "out/x*" can only be refused for its wildcard, not because the
  // folder does not exist.
  mkdir(dir.file("out").c_str(), 0777);
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"??"}, "Invalid ZOR drive or file name specifier."},
      {{"C:"}, "Invalid ZOR drive or file name specifier."},
      {{"700:"}, "Invalid ZOR drive or file name specifier."},  // no external drives
      {{"EXP1:"}, "Non-existent drive address or drive not powered-on."},
      {{"A:[a-]"}, "Invalid ZOR drive or file name specifier."},
      {{"A:", "out/x*"}, "Invalid DOS directory/file specifier."},
  };
  for (const Case& c : cases) {
    ProgramResult r = zor2dos(c.args);
    EXPECT_EQ(r.status, 255) << c.args[0];
    // The whole remainder has to be this one line, which also proves that the Esc line was not
    // printed.
    EXPECT_EQ(after_banner(r.out), Lines{c.line}) << c.args[0];
  }
}

TEST_F(Zor2dos, OptionAndDriveErrorsComeAfterIt) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"A:", "/IMAGE", "/DFS"}, "Conflicting options."},
      {{"A:", "/TOSHIBA", "/XYZ"}, "Invalid parameter or unknown option(s)."},  // TOSHIBA goes on
      {{"A:FILE", "A:\\OUT"}, "Source and destination drives must be different."},
  };
  for (const Case& c : cases) {
    ProgramResult r = zor2dos(c.args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(after_banner(r.out), (Lines{kEscLine, c.line})) << c.args[1];
  }
}

TEST_F(Zor2dos, WithoutOptionsTextAsTextTheRestWithADfsHeader) {
  mkdir(dir.file("out").c_str(), 0777);
  ProgramResult r = zor2dos({"A:", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Names are padded to ten columns in the messages, and the target is shown with a DOS backslash
  // although the file lands in out/ on the host.
  EXPECT_EQ(after_banner(r.out),
            (Lines{kEscLine, "Copying LETTER     to out\\LETTER",
                   "Copying PROG1      to out\\PROG1", "Copying STREAM     to out\\STREAM",
                   "Copying TABLE      to out\\TABLE", "4 file(s) have been copied."}))
      << "no closing message after a successful copy";
  // Each text record ends in CR LF, and the file closes with 0x1A, the DOS end-of-file character.
  EXPECT_EQ(out("LETTER"), "hi\r\n\x1A");
  EXPECT_EQ(out("STREAM"), "bytes\r\n\x1A");
  std::string prog = out("PROG1");
  // The four bytes of "prog" take up a whole 256-byte block, and the DFS header in front adds 512.
  // TABLE is 512 bytes by itself, header and data block, so it comes to 1024.
  ASSERT_EQ(prog.size(), 512u + 256u);
  EXPECT_EQ(prog.substr(2, 6), "HFSZOR");
  EXPECT_EQ(prog.substr(512, 4), "prog");
  EXPECT_EQ(out("TABLE").size(), 512u + 512u) << "a BDAT file gets a header too";
}

TEST_F(Zor2dos, OptionsChooseFilesAndHeaders) {
  // The sizes follow from the parts: PROG1 is 512 + 256 = 768 with a DFS header and 256 without.
  // STREAM keeps its five bytes when copied as an image, without the line end and 0x1A of a text
  // copy. For /BFORMATON the 256-byte BDAT header is dropped, leaving 256 data bytes and one more.
  struct Case {
    std::vector<std::string> options;
    Names copied;
    std::size_t prog_size, stream_size, table_size;  // 0: not copied
  } cases[] = {
      {{"/DFS"}, {"LETTER", "PROG1", "STREAM", "TABLE"}, 768, 5, 1024},  // NORIX: no header
      {{"/IMAGE"}, {"LETTER", "PROG1", "STREAM", "TABLE"}, 256, 5, 512},
      {{"/BFORMATON"}, {"TABLE"}, 0, 0, 257},        // text, no header
      {{"/UNIQUE"}, {"LETTER", "STREAM"}, 0, 0, 0},  // any other option
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that its listing holds only what this run copied. No target
    // is given, and the files are expected in the folder of the run.
    TempDir run_dir;
    ProgramResult r = run_zor2dos(run_dir, image(), [&] {
      std::vector<std::string> a{"A:"};
      a.insert(a.end(), c.options.begin(), c.options.end());
      return a;
    }());
    EXPECT_EQ(r.status, 0) << c.options[0];
    EXPECT_EQ(folder_names(run_dir.path()), c.copied) << c.options[0];
    auto size = [&run_dir](const char* name) { return read_file(run_dir.file(name)).size(); };
    for (const auto& [name, expected] :
         {std::pair{"PROG1", c.prog_size}, std::pair{"STREAM", c.stream_size},
          std::pair{"TABLE", c.table_size}}) {
      // Zero only skips the size check; under /UNIQUE, STREAM is copied all the same, and the
      // folder listing above covers that.
      if (expected != 0) {
        EXPECT_EQ(size(name), expected) << name << " " << c.options[0];
      }
    }
  }
}

TEST_F(Zor2dos, PauseAsksForTheDisk) {
  mkdir(dir.file("out").c_str(), 0777);
  // One key for each of the two prompts, the one about both disks and the one for drive A.
  ProgramResult r = zor2dos({"A:", "out", "/PAUSE"}, "xy");
  EXPECT_EQ(r.status, 0) << r.out;
  // Under PAUSE the target is checked first, then the disk asked for; only text files go.
  Lines lines = after_banner(r.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Please make sure source and destination disks are in drives.");
  EXPECT_EQ(lines[1], "Press any key to continue.");
  EXPECT_EQ(lines[2], kEscLine);
  // rfind with position 0 tests for a prefix, so more text may follow the prompt on the same line.
  EXPECT_EQ(
      lines[3].rfind("Please insert a ZOR disk in drive A: and press any key to continue.", 0), 0u);
  EXPECT_TRUE(
      has_line(r.out, "File type is incompatible with requested copy. Skipping PROG1     "));
  EXPECT_EQ(folder_names(dir.file("out")), (Names{"LETTER", "STREAM"}));

  // Without a target there is nothing to check first; Esc at the disk prompt (here: the end of
  // input) ends the program.
  ProgramResult none = run_zor2dos(dir, image(), {"A:", "/PAUSE"});
  EXPECT_EQ(none.status, 255);
  EXPECT_EQ(split_lines(none.out).back(), "Program terminated by user.") << none.out;
}

TEST_F(Zor2dos, AFailedMountSoundsTheBellBeforeAskingAgain) {
  // 270336 bytes are 1056 blocks of 256, the size of a kind 1 or 2 medium. The single key answers
  // one prompt; the disk is still unlabelled, so the next prompt meets the end of input and the
  // run ends with 255.
  write_file(image(), std::string(270336, '\0'));  // a disk with no ZOR label
  ProgramResult r = zor2dos({"A:"}, "x");
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(
      r.out.find("Disk in drive A: not ZOR-formatted.\n\aPlease insert a ZOR disk in drive A: "
                 "and press any key to continue.\n"),
      std::string::npos)
      << r.out;
}

TEST_F(Zor2dos, HfsDiskIsRefusedInItsOwnWords) {
  ZorDisk disk;
  uint8_t* block37 = disk.volume.block(37);
  // The four bytes that is_hfs_block looks for at offset 92. They have to be in place before save,
  // which replaces the image made by SetUp.
  block37[92] = 0x00, block37[93] = 0x01, block37[94] = 0x19, block37[95] = 0x54;
  disk.save(image());
  ProgramResult r = zor2dos({"A:"});
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(has_line(r.out, "This program can't run on HFS-formatted disk.")) << r.out;
}

}  // namespace

}  // namespace zor
