// zortool run as a user runs it: arguments, keys on standard input, both output channels and
// the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

// Compared character by character, both as the first line of a command run and as the whole answer
// to --VERSION.
const std::string kIdentification = "Quorvane ZOR Utilities for the PC  Version A.00.03";
// ZOR2DOS reaches its copy, which finds no disk in the unmapped drive A: and asks for one.
const std::string kReachesCopy =
    "You can terminate this function by pressing the [Esc] key during execution.\n"
    "There is no disk in drive A:.\n"
    "Please insert a ZOR disk in drive A: and press any key to continue.\n"
    "Utility terminated by user.\n";
// The tests run without a terminal, so a menu start is refused before any drive is touched.
const std::string kMenuNotAvailable =
    "The menu needs a terminal: standard input and output are not both one.\n";

// Page one must match in full, blanks before line ends included, because several tests compare all
// of standard error with it.
const std::string kHelpPage1 =
    "ZORTOOL syntax: \n"
    "Items in <> are required and those in [] are optional.\n\n"
    "ZORTOOL ZOR2DOS <ZOR drive:[file name]> [DOS pathname] [option]* \n"
    "If the source is a drive name, it copies all files to a DOS directory.\n"
    "If the source is a ZOR file, it copies to a DOS directory or named file.\n"
    "If the source file name contains wildcard characters, it copies all files\n"
    "that match the pattern.\n\n"
    "ZORTOOL DOS2ZOR <DOS dir/file name> <ZOR drive:[file name]> [option]*\n"
    "If the source is a DOS directory, it copies all files to a ZOR disk.\n"
    "If the source is a file name, it copies a single file or if the\n"
    "file name contains wildcard characters, all files that match.\n";
// The prompt is 45 characters long. After the key, a carriage return, 46 blanks and another return
// wipe it from the line, so the next page starts at the left edge.
const std::string kPressAnyKey =
    "\nPress any key to continue. Press Esc to exit.\r" + std::string(46, ' ') + "\r";

// Runs the real program once. With no keys given, the first prompt meets the end of input, which
// the program treats like Esc. Tests that use relative paths pass a temporary directory as cwd.
ProgramResult zortool(std::vector<std::string> args, std::string keys = "", std::string cwd = "") {
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = std::move(args);
  run.stdin_text = std::move(keys);
  run.cwd = std::move(cwd);
  return run_program(run);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// False for a missing path as well as for a plain file, so tests can use it to show that nothing
// was created.
bool is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Standard output of every command-line run starts with the identification and an empty line.
void expect_identification(const ProgramResult& r) {
  std::vector<std::string> lines = split_lines(r.out);
  // Guards the three index accesses below. A failed ASSERT leaves only this helper, and the
  // calling test goes on with its own checks.
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], kIdentification);
  // The wording of the second line is left open; it only has to be there.
  EXPECT_FALSE(lines[1].empty());
  EXPECT_EQ(lines[2], "");
}

// --- Mode choice ------------------------------------------------------------------------------

struct ModeCase {
  std::vector<std::string> args;
  // True when the arguments should start the menu, false when they should be taken as a command
  // line.
  bool menu;
};

class ModeChoice : public ::testing::TestWithParam<ModeCase> {};

// The status is 255 in both modes, since the menu is refused without a terminal and the other rows
// hold no valid command. Only the two output channels tell the modes apart.
TEST_P(ModeChoice, MenuOrCommandLine) {
  ProgramResult r = zortool(GetParam().args);
  EXPECT_EQ(r.status, 255);
  if (GetParam().menu) {
    // A menu start does not print the identification, unlike a command-line run.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kMenuNotAvailable);
  } else {
    expect_identification(r);
    EXPECT_TRUE(r.err.starts_with("Unrecognized command.\nZORTOOL syntax: \n")) << r.err;
  }
}

// The menu starts with no arguments, with MENU as a switch, or with TOSHIBA as the only switch. As
// soon as a command word follows /TOSHIBA the line is a command line, and it is then refused
// because its first word is no command. The bare words MENU and TOSHIBA do not count as switches,
// and "/TO" is too short.
INSTANTIATE_TEST_SUITE_P(Arguments, ModeChoice,
                         ::testing::Values(ModeCase{{}, true}, ModeCase{{"/menu"}, true},
                                           ModeCase{{"-MENU"}, true},
                                           ModeCase{{"/MENU", "/WSTN", "ESCAPE", "#"}, true},
                                           ModeCase{{"/TOSHIBA"}, true}, ModeCase{{"-tos"}, true},
                                           ModeCase{{"/TOSHIBA", "ZORCAT"}, false},
                                           ModeCase{{"TOSHIBA"}, false}, ModeCase{{"/TO"}, false},
                                           ModeCase{{"MENU"}, false}));

// --- Help -------------------------------------------------------------------------------------

TEST(Help, EndOfInputAtTheFirstPromptStopsAfterPageOne) {
  ProgramResult r = zortool({"/H"});
  EXPECT_EQ(r.status, 0);
  expect_identification(r);
  // The whole of standard error is compared: page two must not begin, and the prompt is wiped even
  // when no key comes.
  EXPECT_EQ(r.err, kHelpPage1 + kPressAnyKey);
}

TEST(Help, EscAtTheSecondPromptStopsAfterPageTwo) {
  // The "x" answers the prompt after page one, and Esc answers the one after page two.
  ProgramResult r = zortool({"-help"}, "x\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.starts_with(kHelpPage1 + kPressAnyKey + "ZORTOOL ZORCAT")) << r.err;
  EXPECT_TRUE(r.err.ends_with("/D -- directory size: up to 1024.\n" + kPressAnyKey)) << r.err;
  EXPECT_TRUE(contains(r.err,
                       "/M -- disk type: 1 = 5 1/4\"; 2 = 3 1/2\" SS; 3 = 3 1/2\" DD; "
                       "4 = 3 1/2\" QD\n"));
}

TEST(Help, AnyKeysShowAllThreePages) {
  // Five bytes but three keys: the Up key sends three bytes starting with the Esc code. Page three
  // ends with a prompt too, so three pages need three keys.
  ProgramResult r = zortool({"/h"}, "\n \x1b[A");  // Enter, a blank, the Up key
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.ends_with("the destination of copy or in HEXDUMP command.\n\n" + kPressAnyKey))
      << r.err;
  EXPECT_TRUE(contains(r.err, kPressAnyKey + "/V -- volume label: six letters, starting with "
                                             "alpha character.\n\nPC internal ZOR drive names"));
  std::size_t prompts = 0;
  // Searching again from at + 1 moves past the match just counted, so the loop ends.
  for (std::size_t at = r.err.find("Press any key"); at != std::string::npos;
       at = r.err.find("Press any key", at + 1))
    ++prompts;
  EXPECT_EQ(prompts, 3u);
}

TEST(Help, GnuHelpAndVersionAnswerOnStandardOutput) {
  // Unlike /H, this form writes all pages to standard output without stopping, so it can be piped
  // or redirected.
  ProgramResult help = zortool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(help.out.rfind(kIdentification + "\n\n" + kHelpPage1, 0), 0u) << help.out;
  EXPECT_FALSE(contains(help.out, "Press any key"));
  EXPECT_GT(split_lines(help.out).size(), 40u);  // all three pages without a key
  ProgramResult version = zortool({"--VERSION"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, kIdentification + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(Help, InterruptSignalsAnswerThePromptLikeEsc) {
  // Each signal gets a fresh run, because the program ends after answering it.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    ProgramRun run;
    run.path = ZORTOOL_PATH;
    run.args = {"/H"};
    run.keep_stdin_open = true;                      // the prompt waits; only the signal can end it
    run.signal_when_err_has = "Press Esc to exit.";  // the program waits at the prompt by then
    run.signal_number = sig;
    ProgramResult r = run_program(run);
    // With standard input held open, a program that ignored the signal would wait on, so a timeout
    // is checked before the status.
    EXPECT_FALSE(r.timed_out) << sig;
    // A normal exit with 0, the same as leaving the help with Esc, and not a death by signal.
    EXPECT_EQ(r.status, 0) << sig;
    EXPECT_EQ(r.err, kHelpPage1 + kPressAnyKey) << sig;
  }
}

// --- Usage messages ---------------------------------------------------------------------------

struct UsageCase {
  std::vector<std::string> args;
  // Includes its line ends: "Incomplete command line." is followed by an empty line before the
  // help, "Unrecognized command." is not.
  std::string message;  // the first line(s) of standard error
  // Set for an unknown or incomplete command. A known command with a bad value gets the message
  // alone.
  bool help_follows;
};

class UsageMessages : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageMessages, EndWithStatus255) {
  const UsageCase& c = GetParam();
  ProgramResult r = zortool(c.args);
  EXPECT_EQ(r.status, 255);
  expect_identification(r);
  if (c.help_follows) {
    // No keys are supplied, so the help stops at its first prompt and only page one can appear.
    EXPECT_EQ(r.err, c.message + kHelpPage1 + kPressAnyKey);
  } else {
    // Equality, not a prefix test, so help text printed after the message would fail the row.
    EXPECT_EQ(r.err, c.message);
  }
}

// The rows separate a name that is malformed from one that is well formed but has no drive behind
// it: "700,x:" is an invalid specifier, "700_1:" a non-existent drive. Wildcards are allowed in a
// source but not in a destination, hence A:X* and OUT* fail, and an unfinished set such as "[a-]"
// fails on either side. ZORPURGE and ZORDELETE insist on a file name, so a bare drive never stands
// for all its files.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageMessages,
    ::testing::Values(
        UsageCase{{"BOGUS"}, "Unrecognized command.\n", true},
        UsageCase{{"SCANDI"}, "Unrecognized command.\n", true},
        UsageCase{{"ZORCATS", "A:"}, "Unrecognized command.\n", true},
        UsageCase{{"DOS2ZOR", "X"}, "Incomplete command line.\n\n", true},
        UsageCase{{"ZORCAT"}, "Incomplete command line.\n\n", true},
        UsageCase{{"HEXDUMP", "A:"}, "Missing parameter(s).\n", false},
        UsageCase{{"HEXDUMP", "A:", "x"}, "Invalid parameter or option value(s).\n", false},
        UsageCase{{"HEXDUMP", "A:", "5", "0"}, "Invalid parameter or option value(s).\n", false},
        UsageCase{{"ZORCAT", "Q:"}, "Invalid ZOR drive or file name specifier.\n", false},
        UsageCase{{"ZORCAT", "700,x:"}, "Invalid ZOR drive or file name specifier.\n", false},
        UsageCase{{"ZORCAT", "A:[a-]"}, "Invalid ZOR drive or file name specifier.\n", false},
        UsageCase{
            {"ZORCAT", "EXP1:"}, "Non-existent drive address or drive not powered-on.\n", false},
        UsageCase{
            {"ZORCAT", "700_1:"}, "Non-existent drive address or drive not powered-on.\n", false},
        UsageCase{{"ZORPURGE", "A:"}, "Drive_name:ZOR_file_name required.\n", false},
        UsageCase{{"ZORDELETE", "b:"}, "Drive_name:ZOR_file_name required.\n", false},
        UsageCase{{"DOS2ZOR", ".", "A:X*"}, "Invalid ZOR drive or file name specifier.\n", false},
        UsageCase{{"DOS2ZOR", ".", "EXP2:X"},
                  "Non-existent drive address or drive not powered-on.\n",
                  false},
        UsageCase{{"ZOR2DOS", "A:", "OUT*"}, "Invalid DOS directory/file specifier.\n", false},
        UsageCase{{"DOS2ZOR", "[a-]", "A:"}, "Invalid DOS directory/file specifier.\n", false},
        UsageCase{{"ZORINIT", "Q:"}, "Invalid ZOR drive or file name specifier.\n", false},
        UsageCase{
            {"ZORINIT", "EXP2"}, "Non-existent drive address or drive not powered-on.\n", false}));

// --- Messages of the checks before a command runs ---------------------------------------------

struct MessageCase {
  std::vector<std::string> args;
  // Without the line end, which the test adds.
  std::string message;
};

class CheckMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CheckMessages, ShowTheCodesMessageOnStandardError) {
  // An empty working directory guarantees that NOFILE.TXT and NODIR do not exist, and keeps
  // anything a run might create out of the source tree.
  TempDir dir;
  ProgramResult r = zortool(GetParam().args, "", dir.path());
  EXPECT_EQ(r.status, 255);
  expect_identification(r);
  // Nothing but the identification block goes to standard output; the error belongs to the other
  // channel.
  EXPECT_EQ(split_lines(r.out).size(), 3u) << r.out;
  EXPECT_EQ(r.err, GetParam().message + "\n");
}

// These errors come up before any disk is asked for. Drive letters are compared without regard to
// case, so b:X and B:OUT are the same drive. For HEXDUMP a word that is no number, "abc", is taken
// as an unknown option, while the "0" in the table above is a number out of range. When the
// directory part of a pattern is missing, the message names just that part, NODIR.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CheckMessages,
    ::testing::Values(
        MessageCase{{"ZOR2DOS", "A:", "UNIQUE", "SKIP"}, "Conflicting options."},
        MessageCase{{"ZOR2DOS", "A:", "/UNIQUE", "-skip"}, "Conflicting options."},
        MessageCase{{"ZOR2DOS", "A:", "OUT", "DFS", "IMAGE"}, "Conflicting options."},
        // An absolute host path is the destination, not an unknown option.
        MessageCase{{"ZOR2DOS", "A:", "/no-such-root/out", "UNIQUE", "SKIP"},
                    "Conflicting options."},
        MessageCase{{"ZORCAT", "A:", "UNIQUE"}, "Invalid parameter or unknown option(s)."},
        MessageCase{{"HEXDUMP", "A:", "5", "abc"}, "Invalid parameter or unknown option(s)."},
        MessageCase{{"DOS2ZOR", ".", "A:", "SYSTM"}, "Missing or invalid parameter."},
        MessageCase{{"ZOR2DOS", "A:X", "A:\\OUT"},
                    "Source and destination drives must be different."},
        MessageCase{{"ZOR2DOS", "b:X", "B:OUT"},
                    "Source and destination drives must be different."},
        MessageCase{{"DOS2ZOR", "a:\\FILE", "A:X"},
                    "Source and destination drives must be different."},
        MessageCase{{"DOS2ZOR", "NOFILE.TXT", "A:"}, "DOS file NOFILE.TXT does not exist."},
        // A path only ever fills the "%s"; its own "%" signs stay as typed.
        MessageCase{{"DOS2ZOR", "C:%s%n%x", "A:"}, "DOS file C:%s%n%x does not exist."},
        MessageCase{{"DOS2ZOR", "NODIR\\*.TXT", "A:"},
                    "DOS directory or file NODIR does not exist."}));

// ZOR2DOS command lines whose checks pass reach the copy (the other handlers are tested with
// their commands in tests/maint and tests/transfer).
class ReachesCopy : public ::testing::TestWithParam<std::vector<std::string>> {};

// The mount's message differs with TOSHIBA (no DOS-disk test, so no "There is no disk").
TEST_P(ReachesCopy, LooksForTheDisk) {
  TempDir dir;
  ProgramResult r = zortool(GetParam(), "", dir.path());
  EXPECT_EQ(r.status, 255);
  expect_identification(r);
  std::vector<std::string> got = split_lines(r.err), want = split_lines(kReachesCopy);
  // Must stop the test when the counts differ, because the loop below indexes both lists up to 3.
  ASSERT_EQ(got.size(), want.size()) << r.err;
  for (std::size_t i : {std::size_t{0}, std::size_t{2}, std::size_t{3}}) EXPECT_EQ(got[i], want[i]);
}

// Each row would fail earlier if its rule broke: SKIP before UNIQUE is the accepted order, BOGUS
// is never read because TOSHIBA ends the parsing, and a wildcard is fine in a source name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReachesCopy,
    ::testing::Values(std::vector<std::string>{"ZOR2DOS", "A:", "SKIP", "UNIQUE"},
                      std::vector<std::string>{"ZOR2DOS", "A:", "TOSHIBA", "IMAGE", "BOGUS"},
                      std::vector<std::string>{"ZOR2DOS", "A:DATA*", ".", "TEXT", "T90"}));

// --- SCANDISKS ---------------------------------------------------------------------------------

TEST(ScanDisks, ListsThePcDrivesOnStandardOutput) {
  ProgramResult r = zortool({"scandisks"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string listing = "\n\tPC internal removable drives\n\n\t        A:\n\t        B:\n";
  // Only the end is compared, since the identification comes first and is checked on the next
  // line.
  ASSERT_TRUE(r.out.ends_with(listing)) << r.out;
  expect_identification(r);
}

TEST(ScanDisks, AFailedWriteIsReportedNotHidden) {
  ProgramRun run;
  run.path = "/bin/sh";
  // Every write to /dev/full fails for lack of space, which needs a shell for the redirection.
  // With exec the program replaces the shell, so the status is its own.
  run.args = {"-c", std::string("exec ") + ZORTOOL_PATH + " SCANDISKS >/dev/full"};
  ProgramResult r = run_program(run);
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(contains(r.err, "Output device not responding or can't access output file.\n"))
      << r.err;
}

// A reader that has gone makes the identification lines failed writes too: the program goes on,
// and a command whose own lines fail says so, instead of dying by SIGPIPE without a word.
TEST(ClosedOutput, IsAFailedWriteFromTheFirstLine) {
  // SCANDISKS puts its listing on standard output and therefore fails with 255. The help goes to
  // standard error, so it still appears and ends with 0 although the identification lines were
  // lost.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_tail;
  } cases[] = {
      {{"SCANDISKS"}, 255, "Output device not responding or can't access output file.\n"},
      {{"/H"}, 0, kPressAnyKey},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.path = ZORTOOL_PATH;
    run.args = c.args;
    // Leaves standard output without a reader, so that writing to it fails.
    run.stdout_unread = true;
    ProgramResult r = run_program(run);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_TRUE(r.err.ends_with(c.err_tail)) << c.args[0] << ": " << r.err;
  }
}

// --- The DOS destination and its create-directory question ------------------------------------

struct CreateCase {
  // Added after the fixed arguments "ZOR2DOS A: new".
  std::vector<std::string> options;
  std::string keys;
  // Whether the directory exists afterwards, even though the copy itself never succeeds in these
  // tests.
  bool created;
  std::string err;  // standard error, whole
};

class CreateDirectory : public ::testing::TestWithParam<CreateCase> {};

// Shown only with PAUSE, before the question about the directory, so the first key in a row
// answers this prompt.
const std::string kCheckDisks =
    "Please make sure source and destination disks are in drives.\nPress any key to continue.\n";
// The backspace puts the cursor back on the default Y, so a typed answer overwrites it and Enter
// alone accepts it.
const std::string kAsk = "Create directory new, Y/N? Y\b";
const std::string kTerminated = "Utility terminated by user.\n";

TEST_P(CreateDirectory, AsksOnlyWithPause) {
  const CreateCase& c = GetParam();
  // A fresh directory for every row; a "new" left by an earlier row would mean there is nothing to
  // ask.
  TempDir dir;
  std::vector<std::string> args{"ZOR2DOS", "A:", "new"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  ProgramResult r = zortool(args, c.keys, dir.path());
  // The same in every row: either the user declines, or the copy starts and ends for want of a
  // disk.
  EXPECT_EQ(r.status, 255);
  // Created before the copy looks for its disk, so it stays behind when that fails.
  EXPECT_EQ(is_directory(dir.file("new")), c.created);
  EXPECT_EQ(r.err, c.err);
}

// Without PAUSE the directory is made unasked. With it the first key passes the disk prompt and
// the second answers the question: in "\ny" the "y" is echoed with three blanks after it, while
// Enter and Esc echo only a line end. The end of input counts as Esc at both prompts, so running
// out of keys never creates the directory.
INSTANTIATE_TEST_SUITE_P(
    Keys, CreateDirectory,
    ::testing::Values(
        CreateCase{{}, "", true, kReachesCopy},
        CreateCase{{"PAUSE"}, "\ny", true, kCheckDisks + kAsk + "y   \n" + kReachesCopy},
        CreateCase{{"PAUSE"}, "\n\n", true, kCheckDisks + kAsk + "\n" + kReachesCopy},
        // Other keys, extended ones included, are ignored until an answer comes.
        CreateCase{{"PAUSE"},
                   "\nq\x1b[A"
                   "Y",
                   true,
                   kCheckDisks + kAsk + "Y   \n" + kReachesCopy},
        CreateCase{{"PAUSE"}, "\nn", false, kCheckDisks + kAsk + "n   \n" + kTerminated},
        CreateCase{{"PAUSE"}, "\n\x1b", false, kCheckDisks + kAsk + "\n" + kTerminated},
        CreateCase{{"PAUSE"}, "\n", false, kCheckDisks + kAsk + "\n" + kTerminated},
        // Esc at the first prompt: nothing more is asked.
        CreateCase{{"PAUSE"}, "", false, kCheckDisks + kTerminated}));

TEST(DosDestination, BackslashPathsAndDriveLettersNameHostPaths) {
  TempDir dir;
  ProgramResult r = zortool({"ZOR2DOS", "A:ONE", "C:out\\one.txt"}, "", dir.path());
  // The source is a single file, so the last part of the destination is a file name and only "out"
  // is made as a directory.
  EXPECT_EQ(r.err, kReachesCopy);
  EXPECT_TRUE(is_directory(dir.file("out")));  // the missing parent of the named file
  // Making a directory under the file's name would block the copy from writing there.
  EXPECT_FALSE(is_directory(dir.file("out/one.txt")));

  // Here the source is a whole drive, so the last part names a directory. The drive letter is
  // dropped and the rest is an absolute host path, which is why no working directory is passed.
  r = zortool({"ZOR2DOS", "A:", "C:" + dir.path() + "\\out\\sub"});
  EXPECT_EQ(r.err, kReachesCopy);
  EXPECT_TRUE(is_directory(dir.file("out/sub")));
}

TEST(DosDestination, AParentThatIsAFileIsReported) {
  TempDir dir;
  // An ordinary file where the destination path needs a directory.
  write_file(dir.file("plain"), "x");
  ProgramResult r = zortool({"ZOR2DOS", "A:", "plain\\x"}, "", dir.path());
  EXPECT_EQ(r.status, 255);
  // Names the parent that is in the way, not the full path that was typed.
  EXPECT_EQ(r.err, "DOS directory or file plain does not exist.\n");

  // One level of missing parent is made; deeper than that, making it fails.
  r = zortool({"ZOR2DOS", "A:", "one\\two\\x"}, "", dir.path());
  EXPECT_EQ(r.status, 255);
  // For one\two\x the parent one\two is missing, and making it fails because "one" does not exist
  // either. The message differs from the one above, where the parent exists but is no directory.
  EXPECT_EQ(r.err, "DOS directory creation failed.\n");
}

}  // namespace

}  // namespace zor
