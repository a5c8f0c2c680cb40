// The command line and the driver, run as a user would: help screens, the action table, input
// selection and its limits, output naming and the overwrite prompt, program names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tarconv_fixture.h"

namespace tarconv_test {
namespace {

using CommandLine = TarconvRun;

// The general screen is what the tests also expect for a command line that makes no sense, such as
// a repeated letter, so several cases compare against this line.
const char* kGeneralFirst =
    "User-Code File Converter/Compiler/De-compiler/Bar-Code Generator  Version 1.15";
const char* kGeneralLast = "Use a single option[ /b, /d, /h, /l, /p, /r, /s, /t, or /w ] for help.";
// The BIN, DAT, ZOR, P41 and RAW screens all end with this line, so only their first line and
// their line count tell them apart in the table below.
const char* kDecompilerLast =
    "   /x - use [ XROM mm,ff ] for Ext/Time functions: [ X<>F ] => [ XROM 25,46 ]";

struct HelpCase {
  std::vector<std::string> args;
  std::string first;  // first line of the screen
  // Empty for a screen that ends in a blank line, as the one for /w does.
  std::string last;   // last line
  std::size_t lines;
};

TEST_F(CommandLine, EachScreenIsChosenByItsLetter) {
  // Letters count in either case, and a dash in front or a colon behind works like the slash. An
  // unknown letter, a repeated one, three formats or two loose words fall back to the general
  // screen. With /s and /w together and no input, the first letter picks the screen.
  const HelpCase cases[] = {
      {{}, kGeneralFirst, kGeneralLast, 23},
      {{"?"}, kGeneralFirst, kGeneralLast, 23},
      {{"/z=x"}, kGeneralFirst, kGeneralLast, 23},
      {{"/b=x", "/l=y", "/p"}, kGeneralFirst, kGeneralLast, 23},
      {{"/r=x", "one", "two"}, kGeneralFirst, kGeneralLast, 23},
      {{"/r=x", "/r=y"}, kGeneralFirst, kGeneralLast, 23},
      {{"/b"}, "BIN Format:", kDecompilerLast, 24},
      {{"-D"}, "DAT Format:", kDecompilerLast, 21},
      {{"/l"}, "ZOR Format:", kDecompilerLast, 23},
      {{"p:"}, "P41 Format:", kDecompilerLast, 22},
      {{"/R"}, "RAW Format:", kDecompilerLast, 20},
      {{"/t"}, "Compiler Rules:", "   /t=infile<.txt>  /d<=outfile.dat>  </g>  </n>", 22},
      {{"/h"}, "Barcode Generator:", "         copy prog.vgx lpt1", 10},
      {{"/S"}, "Barcode Generator:", "         copy prog.ps lpt1", 10},
      {{"/w"}, "Barcode Generator:", "", 9},
      {{"/h=out.vgx"}, "Barcode Generator:", "         copy prog.vgx lpt1", 10},
      {{"/s", "/w"}, "Barcode Generator:", "         copy prog.ps lpt1", 10},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    auto out = lines(c.args);
    // Must be an ASSERT: front() and back() on an empty vector are undefined, and a wrong count
    // ends the test before they are reached.
    ASSERT_EQ(out.size(), c.lines);
    EXPECT_EQ(out.front(), c.first);
    EXPECT_EQ(out.back(), c.last);
  }
}

// The indices count from 0 and include blank lines, so a line added to or removed from a screen
// shifts the checks after it as well as the counts in the table above.
TEST_F(CommandLine, ScreensHoldTheirTextsExactly) {
  auto b = lines({"/b"});
  EXPECT_EQ(b[1], "[2-byte header] + [compiled code] + [1-byte checksum] + [trailer]");
  EXPECT_EQ(b[19], "   /b=infile<.bin>  /t<=outfile.txt>  </a>  </n>  </x>");
  EXPECT_EQ(b[20], "  De-compiler Options:");
  // The hex escape ends at the t, which is no hex digit, so this is the single byte C3 followed by
  // the word. With no locale passed to the run, the raw byte is expected.
  EXPECT_EQ(b[21], "   /a - append text using: [ \"\xC3text\" ], instead of: [ >\"text\" ]");
  auto r = lines({"/r"});
  // The blank after the closing bracket is part of the screen's text; trimming it makes the
  // comparison fail.
  EXPECT_EQ(r[8], " RAW file to P41 file ( P41 name = <name> or [infile] ) ");
  auto l = lines({"/l"});
  EXPECT_EQ(l[1], "File structure used for Torlink mass-storage devices.");
  EXPECT_EQ(l[4], "Usage: optional parameters are surrounded by <>");
  auto p = lines({"/p"});
  EXPECT_EQ(p[4], "  [trailer] - filler bytes, so that filesize = 32 + multiple 256-byte blocks");
  EXPECT_EQ(p[6], "Usage: optional parameters are surrounded by <>");
  auto g = lines({});
  EXPECT_EQ(g[2], "");
  EXPECT_EQ(g[3], "Supported File Formats:");
  EXPECT_EQ(g[11], "  PS  [ /s ]: barcode printable file (Postcript)");
  auto t = lines({"/t"});
  EXPECT_EQ(t[3],
            "3) Append text is allowed with: [ >\"text\" ], [ \"\\-text\" ], or [ \"\xC3text\" ]");
  auto w = lines({"/w"});
  EXPECT_EQ(w[2], "");
  EXPECT_EQ(w[4], " RAW file to Wand file");
  EXPECT_EQ(w[7], "The output file will be a 16-byte per row hex dump in text form.");
}

TEST_F(CommandLine, UtfEightTerminalsSeeTheBoxCharacter) {
  // The third argument sets the locale of the run. Under UTF-8 the character must arrive as its
  // three-byte encoding, which holds no C3, so the next two checks together show that the byte was
  // replaced and not merely added to.
  std::string utf8 = run({"/t"}, "", "C.UTF-8").out;
  EXPECT_NE(utf8.find("[ \"\u251Ctext\" ]"), std::string::npos);
  EXPECT_EQ(utf8.find('\xC3' + std::string("text")), std::string::npos);
  std::string plain = run({"/t"}, "", "C").out;
  EXPECT_NE(plain.find("[ \"\xC3text\" ]"), std::string::npos);
}

TEST_F(CommandLine, MissingInputPathAndNamesThatAreNotAllowed) {
  // Two format letters without a path are an error, unlike a lone /b, which asks for help. The
  // message comes first, then the screen of the first letter.
  auto out = lines({"/b", "/l"});
  EXPECT_EQ(out[0], "Error: missing input path specification.");
  EXPECT_EQ(out[1], "BIN Format:");
  // The inputs exist, so the refusals below come from the options and not from a missing file.
  put("prog.raw", functions_program(4));
  put("prog.bin", bin_file(functions_program(4)));
  put("prog.p41", p41_file(functions_program(4), "X"));
  EXPECT_EQ(lines({"/r=prog"})[0], "RAW Format:");                    // no output letter
  EXPECT_EQ(lines({"/b=prog.bin", "/d", "NAME"})[0], "BIN Format:");  // no name for DAT
  EXPECT_EQ(lines({"/p=prog.p41", "NAME"})[0], "P41 Format:");
  EXPECT_EQ(lines({"/b=prog", "/b"})[0], kGeneralFirst);
  // A default output name takes its case from the input, so both spellings are checked to show
  // that the refused DAT run wrote nothing.
  EXPECT_FALSE(exists("prog.dat"));
  EXPECT_FALSE(exists("PROG.DAT"));
}

TEST_F(CommandLine, InputIsFoundByCaseAndDefaultExtensionInNameOrder) {
  put("PROG.RAW", functions_program(4));
  auto out = lines({"/r=prog", "/b"});
  // The names come from the file found and not from the word typed: prog finds PROG.RAW, and the
  // output becomes PROG.BIN.
  EXPECT_EQ(out[0], "raw[ " + path("PROG.RAW") + " ] => bin[ " + path("PROG.BIN") + " ]");
  EXPECT_EQ(get("PROG.BIN"), bin_file(functions_program(4)));
  mkdir(path("sub").c_str(), 0755);
  put("sub/only.dat", dat_file(functions_program(5)));
  // A folder as input means the files in it with the letter's default extension. The output still
  // goes to the current folder, not into sub.
  out = lines({"/d=sub", "/r"});
  EXPECT_EQ(out[0], "dat[ " + path("sub/only.dat") + " ] => raw[ " + path("only.raw") + " ]");
  // A backslash in the argument separates folders just as a slash does.
  EXPECT_EQ(lines({"/d=sub\\only", "/r=x.raw"})[0],
            "dat[ " + path("sub/only.dat") + " ] => raw[ " + path("x.raw") + " ]");
  // The next run writes x.raw again; left in place, the file would bring up the overwrite prompt.
  std::remove(path("x.raw").c_str());
  put("sub/.hidden.dat", dat_file(functions_program(5)));
  // Counting the dot file would make two matches, and several inputs cannot go into one RAW file.
  EXPECT_EQ(lines({"/d=sub", "/r=x.raw"}).back(), "256 bytes written.");  // one file found
  EXPECT_EQ(lines({"/d=nothing", "/r"}),
            std::vector<std::string>{"Error: could not find input file: nothing"});
}

TEST_F(CommandLine, SeveralFilesGoOnlyIntoAnImage) {
  // Created in reverse order, so that finding a.raw first below shows sorting by name and not by
  // creation.
  put("b.raw", functions_program(3) + kEnd);
  put("a.raw", functions_program(2) + kEnd);
  std::string pattern = path("*.raw");
  EXPECT_EQ(lines({"/r=*.raw", "/p"}),
            std::vector<std::string>{"Error: invalid input path, found[ 2 ] files searching: " +
                                     pattern});
  // An image may take several files, but then no single input can lend it a default name, so the
  // output path must be given.
  EXPECT_EQ(lines({"/r=*.raw", "/l"}),
            std::vector<std::string>{
                "Error: output path not specified, found[ 2 ] files searching: " + pattern});
  // The pattern matches without regard to case: *.RAW finds both lower-case files.
  auto out = lines({"/r=*.RAW", "/l=all.zor"});
  EXPECT_EQ(out[0], "raw[ " + path("a.raw") + " ] => zor[ " + path("all.zor") + " ]");
  EXPECT_EQ(out[1], " name[ A ]");
  EXPECT_EQ(out[5], "raw[ " + path("b.raw") + " ] => zor[ " + path("all.zor") + " ]");
  EXPECT_EQ(get("all.zor"),
            zor_image({{"A", functions_program(2) + kEnd}, {"B", functions_program(3) + kEnd}}));
}

TEST_F(CommandLine, LaterFailingFilesAreSkippedAFirstOneEndsTheRun) {
  put("a.bin", bin_file(functions_program(2)));
  put("b.bin", bytes({0, 0}));  // empty
  put("c.bin", bin_file(functions_program(3)));
  auto out = lines({"/b=*.bin", "/l=set.zor"});
  // The error stands where the second file's report would begin; the run then goes on to c.bin.
  EXPECT_EQ(out[5], "Error: empty input file: " + path("b.bin"));
  EXPECT_EQ(get("set.zor"),
            zor_image({{"A", functions_program(2)}, {"C", functions_program(3)}}, 3));
  EXPECT_EQ(lines({"/b=b.bin", "/r"}),
            std::vector<std::string>{"Error: empty input file: " + path("b.bin")});
  // With a.bin gone, b.bin is the first match of the next pattern. Its failure ends the run before
  // c.bin is tried, and no image is left behind.
  std::remove(path("a.bin").c_str());
  EXPECT_EQ(lines({"/b=?.bin", "/l=none.zor"}),
            std::vector<std::string>{"Error: empty input file: " + path("b.bin")});
  EXPECT_FALSE(exists("none.zor"));
}

TEST_F(CommandLine, DefaultOutputTakesTheCaseOfTheInputInTheCurrentFolder) {
  mkdir(path("in").c_str(), 0755);
  put("in/prog.raw", functions_program(3));
  put("in/LOUD.RAW", functions_program(3));
  run({"/r=in/prog.raw", "/p"});
  EXPECT_TRUE(exists("prog.p41"));
  run({"/r=in/LOUD", "/d"});
  EXPECT_TRUE(exists("LOUD.DAT"));
  EXPECT_FALSE(exists("in/prog.p41"));
}

TEST_F(CommandLine, EntryNamesFollowTheRules) {
  put("my-prog.raw", functions_program(3));
  // Each run writes a different file, so no overwrite prompt shifts the output lines. The hyphen
  // is refused only in a name given on the command line; the one taken from the file name keeps
  // it.
  auto out = lines({"/r=my-prog", "/p=a.p41", "Bad-Name"});
  EXPECT_EQ(out[1], "Warning: specified name[ Bad-Name ] ignored, using[ MY-PROG ] instead");
  EXPECT_EQ(out[2], " name[ MY-PROG ]");
  // The name field is ten bytes, filled up with blanks: seven letters and three blanks here.
  EXPECT_EQ(get("a.p41").substr(0, 10), "MY-PROG   ");
  // Eleven characters are one too many. The name is dropped without a warning, so the name line is
  // already at index 1.
  out = lines({"/r=my-prog", "/p=b.p41", "ElevenChars"});
  EXPECT_EQ(out[1], " name[ MY-PROG ]");
  // Exactly ten characters fit, and a given name keeps its case, while a name taken from the file
  // is put in capitals.
  out = lines({"/r=my-prog", "/p=c.p41", "Ten4567890"});
  EXPECT_EQ(out[1], " name[ Ten4567890 ]");
  put("averyverylongname.raw", functions_program(3));
  // The file name is cut to its first ten characters instead of being refused.
  out = lines({"/r=averyverylongname", "/l=d.zor"});
  EXPECT_EQ(out[1], " name[ AVERYVERYL ]");
}

TEST_F(CommandLine, InputCannotBeOutputByPathCaseOrLink) {
  put("prog.raw", functions_program(3));
  // Names that differ only in case count as the same file, even where the file system keeps them
  // apart.
  EXPECT_EQ(lines({"/r=prog.raw", "/p=PROG.RAW"}),
            std::vector<std::string>{"Error: input file cannot be output file: " +
                                     path("prog.raw") + " => " + path("PROG.RAW")});
  // The names have nothing in common here, so only following the link can reveal that the output
  // is the input. Without the link the check would prove nothing, hence the ASSERT.
  ASSERT_EQ(symlink(path("prog.raw").c_str(), path("link.p41").c_str()), 0);
  EXPECT_EQ(
      lines({"/r=prog.raw", "/p=link.p41"})[0],
      "Error: input file cannot be output file: " + path("prog.raw") + " => " + path("link.p41"));
  EXPECT_EQ(get("prog.raw"), functions_program(3));
}

TEST_F(CommandLine, OverwritePromptWaitsForYesOrNo) {
  put("prog.raw", functions_program(3));
  put("prog.p41", "old");
  // Other letters and a function key are ignored; y goes on.
  ProgramResult r = run({"/r=prog", "/p"},
                        "q\x1b[15~"
                        "Y");
  // Only the first line is compared, because the conversion report follows it. The ignored keys
  // are not echoed; the accepted one is, in the case typed.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "Overwrite " + path("prog.p41") + " (Yes/No)?Y\n");
  EXPECT_EQ(get("prog.p41"), p41_file(functions_program(3), "PROG"));
  // The run before replaced the file, so the old content is put back to show that a No leaves it
  // untouched.
  put("prog.p41", "old");
  EXPECT_EQ(run({"/r=prog", "/p"}, "xn").out,
            "Overwrite " + path("prog.p41") + " (Yes/No)?n\nNo output file written.\n");
  EXPECT_EQ(get("prog.p41"), "old");
  // The end of input answers No.
  EXPECT_EQ(run({"/r=prog", "/p"}, "x").out,
            "Overwrite " + path("prog.p41") + " (Yes/No)?\nNo output file written.\n");
  EXPECT_EQ(get("prog.p41"), "old");
}

TEST_F(CommandLine, ReadOnlyOutputIsRefused) {
  put("prog.raw", functions_program(3));
  put("prog.bin", "old");
  chmod(path("prog.bin").c_str(), 0444);
  // The refusal is the whole output: no overwrite question comes before it.
  EXPECT_EQ(lines({"/r=prog", "/b"}),
            std::vector<std::string>{"No permission to write: " + path("prog.bin") + "."});
  EXPECT_EQ(get("prog.bin"), "old");
  EXPECT_EQ(lines({"/r=prog", "/b=" + path("no/such/dir/x.bin")}),
            std::vector<std::string>{"Error opening output file: " + path("no/such/dir/x.bin")});
}

TEST_F(CommandLine, ExitStatusIsZeroOnlyWhenEveryConversionSucceeded) {
  put("prog.bin", bin_file(functions_program(4) + kEnd));
  put("bad.txt", Bytes("LBL \"A\"\nNOSUCHWORD 12\n"));
  // A help screen gives 0 only when it was asked for: /r=prog without an output letter also shows
  // one, but gives 1. Successful rows write to different files, so none meets a prompt. /dev/full
  // can be opened but fails on writing, which tests a different path from the missing folder.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 0},  // the help screen, as asked
      {{"?"}, 0},
      {{"/b"}, 0},  // one format's help screen
      {{"/b=prog.bin", "/r=out.raw"}, 0},
      {{"/b=prog.bin", "/t=out.txt"}, 0},
      {{"/b=missing.bin", "/r=out2.raw"}, 1},  // no such input
      {{"/b=prog.bin", "/r=no/such/dir/x.raw"}, 1},
      {{"/b=prog.bin", "/r=/dev/full"}, 1},  // the output cannot be written
      {{"/t=bad.txt", "/r=bad.raw"}, 1},     // the listing does not compile
      {{"/b", "/r"}, 1},                     // no input path
      {{"/b=prog", "/b"}, 1},                // a repeated letter
      {{"/r=prog"}, 1},                      // no output letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)"
                                : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    // Only the existing /dev/full asks before it is overwritten.
    bool asks = c.args.size() > 1 && c.args[1] == "/r=/dev/full";
    // Rows that should not ask get empty input, so an unexpected prompt meets the end of input,
    // which counts as No, and the run does not hang.
    EXPECT_EQ(run(c.args, asks ? "y" : "").status, c.status);
  }
}

}  // namespace
}  // namespace tarconv_test
