// The command table, the option keyword tables and the two number forms.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/numbers.h"
#include "core/run_options.h"
#include "front/command_words.h"
#include "front/commands.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

// --- Command words ----------------------------------------------------------------------------

struct CommandCase {
  // Passed to find_command as typed; the rows mix upper and lower case because the lookup must
  // ignore case.
  const char* word;
  int command;  // CMD_NONE for SCANDISKS and help; -2: not a command
  // Compared only when a command is expected. Rows for words that are not commands still have to
  // fill it, and the value there has no effect.
  CommandAction action;
};

class CommandWords : public ::testing::TestWithParam<CommandCase> {};

// A refused word must give a null pointer and an accepted one an entry whose command and action
// both match. Several words may share one command number, as ZORPURGE and zordelete do, so the
// test compares the number and not the entry's own name.
TEST_P(CommandWords, MatchWholeOrOnTheirPrefix) {
  const CommandCase& c = GetParam();
  const Command* found = find_command(c.word);
  // Has to return here: the checks below dereference the entry, which is null for these rows.
  if (c.command == -2) {
    EXPECT_EQ(found, nullptr);
    return;
  }
  // ASSERT rather than EXPECT, so that a missing entry ends the test before the pointer is used.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->command, c.command);
  EXPECT_EQ(found->action, c.action);
}

// Must stay equal to the literal -2 that the test body compares with, and different from CMD_NONE,
// which marks words that are found but have no command number.
constexpr int kNotCommand = -2;
constexpr CommandAction kRun = CommandAction::kHandler;

// The near misses fix how much of a word counts. ZORCATS fails although it starts with ZORCAT, so
// that word must match whole. ZORSTAT and ZORSTATS both give CMD_ZORSTATUS while ZORSTA is one
// letter short. The word scandisx passes because its first seven letters are those of SCANDISKS,
// and SCANDI has only six. Help needs its switch character: "-H" is found, "H" is not.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandWords,
    ::testing::Values(
        CommandCase{"zor2dos", CMD_ZOR2DOS, kRun}, CommandCase{"Dos2Zor", CMD_DOS2ZOR, kRun},
        CommandCase{"ZORCAT", CMD_ZORCAT, kRun}, CommandCase{"ZORCATS", kNotCommand, kRun},
        CommandCase{"ZORPURGE", CMD_ZORPURGE, kRun}, CommandCase{"zordelete", CMD_ZORPURGE, kRun},
        CommandCase{"ZERODISK", CMD_ZERODISK, kRun}, CommandCase{"ZORSTATS", CMD_ZORSTATUS, kRun},
        CommandCase{"ZORSTAT", CMD_ZORSTATUS, kRun}, CommandCase{"ZORSTA", kNotCommand, kRun},
        CommandCase{"HEXDUMP", CMD_HEXDUMP, kRun}, CommandCase{"ZORINIT", CMD_ZORINIT, kRun},
        CommandCase{"scandisx", CMD_NONE, CommandAction::kScanDisks},
        CommandCase{"SCANDI", kNotCommand, kRun},
        CommandCase{"/help", CMD_NONE, CommandAction::kHelp},
        CommandCase{"-H", CMD_NONE, CommandAction::kHelp}, CommandCase{"H", kNotCommand, kRun},
        CommandCase{"", kNotCommand, kRun}));

// --- Options ----------------------------------------------------------------------------------

struct OptionCase {
  // Becomes part of the test's name through case_name, so it must be letters and digits only and
  // unique within its table.
  const char* name;
  int command;
  // Views of string literals, which live as long as the program, so nothing dangles when gtest
  // copies the rows.
  std::vector<std::string_view> args;
  // Zero when the whole list is accepted, otherwise the error code that parse_options returns.
  int result;
  // Called for every row, failing ones included, so it must never be left empty: calling an empty
  // std::function throws. Rows with nothing to look at pass no_check.
  std::function<void(const RunOptions&)> check;
};

void no_check(const RunOptions&) {}

class Options : public ::testing::TestWithParam<OptionCase> {
 protected:
  // parse_options writes its findings into the global g_run, so each row starts from a reset;
  // otherwise an option set by one row would still be seen by the next.
  void SetUp() override { reset_run_options(); }
};

// The return code and the state left in g_run are checked separately, so a wrong code does not
// hide wrong fields.
TEST_P(Options, FillTheRunOptions) {
  const OptionCase& c = GetParam();
  EXPECT_EQ(parse_options(c.args, c.command), c.result);
  c.check(g_run);
}

std::string case_name(const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; }

// Many rows come in pairs because the order of the words decides the result: UNIQUE then SKIP is a
// conflict, SKIP then UNIQUE is accepted. IMAGE, TEXT and DFS conflict as shown in the orders
// listed. Keep both orders when changing a rule, since a symmetric check would break the accepted
// ones. Keywords may be cut short, but not below a minimum: "imag" works and "IMA" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Copy, Options,
    ::testing::Values(
        OptionCase{"UniqueThenSkip", CMD_ZOR2DOS, {"UNIQUE", "SKIP"}, ERR_CONFLICT, no_check},
        OptionCase{"SkipThenUnique",
                   CMD_ZOR2DOS,
                   {"SKIP", "UNIQUE"},
                   0,
                   [](const RunOptions& r) {
                     EXPECT_EQ(r.skip, 1);
                     // After SKIP the value is 1; the rows that give UNIQUE without SKIP expect 2.
                     EXPECT_EQ(r.unique, 1);
                   }},
        OptionCase{
            "SwitchesAndCaseAlike", CMD_DOS2ZOR, {"/skip", "-Overwrite"}, ERR_CONFLICT, no_check},
        OptionCase{"OverwriteThenSkip", CMD_ZOR2DOS, {"OVER", "SKIP"}, ERR_CONFLICT, no_check},
        OptionCase{"ImageThenDfs", CMD_ZOR2DOS, {"IMAGE", "DFS"}, ERR_CONFLICT, no_check},
        OptionCase{"DfsThenImage", CMD_DOS2ZOR, {"DFS", "IMAGE"}, ERR_CONFLICT, no_check},
        OptionCase{"TextThenImage", CMD_ZOR2DOS, {"TEXT", "IMAGE"}, ERR_CONFLICT, no_check},
        OptionCase{"ImageThenText", CMD_ZOR2DOS, {"IMAGE", "TEXT"}, ERR_CONFLICT, no_check},
        OptionCase{"TextThenDfs", CMD_ZOR2DOS, {"TEXT", "DFS"}, ERR_CONFLICT, no_check},
        OptionCase{"ImageOnFourLetters",
                   CMD_ZOR2DOS,
                   {"imag"},
                   0,
                   [](const RunOptions& r) {
                     EXPECT_EQ(r.image, 1);
                     // IMAGE leaves no text conversion pending.
                     EXPECT_EQ(r.text_count, 0);
                   }},
        OptionCase{"ImageNeedsFourLetters", CMD_ZOR2DOS, {"IMA"}, ERR_UNKNOWN_OPTION, no_check},
        OptionCase{
            "ExtensionThenTruncate", CMD_ZOR2DOS, {"EXT", "TRUNCATE"}, ERR_CONFLICT, no_check},
        OptionCase{"TruncateThenExtension",
                   CMD_ZOR2DOS,
                   {"TRUN", "EXTENSION"},
                   0,
                   [](const RunOptions& r) {
                     // Accepted only in this order; the row above has EXT first and gets a
                     // conflict.
                     EXPECT_EQ(r.truncate, 1);
                     EXPECT_EQ(r.extension, 1);
                   }},
        OptionCase{"ToshibaEndsTheParsing",
                   CMD_ZOR2DOS,
                   {"TOSHIBA", "IMAGE", "BOGUS"},
                   0,
                   [](const RunOptions& r) {
                     // Parsing stops at TOSHIBA with success, so IMAGE is not applied and even the
                     // unknown word BOGUS goes unreported.
                     EXPECT_EQ(r.toshiba, 1);
                     EXPECT_EQ(r.image, 0);
                   }},
        OptionCase{"PauseCounts",
                   CMD_ZOR2DOS,
                   {"PAUSE", "PAUS"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.pause, 2); }},
        OptionCase{"BformatOff",
                   CMD_ZOR2DOS,
                   {"BFORMATOFF", "FORMATOFF"},
                   0,
                   [](const RunOptions& r) {
                     // BFORMATOFF still selects the BDAT format and destination type and only
                     // leaves its switch off. FORMATOFF is a separate word that acts on format_on.
                     EXPECT_EQ(r.bdat_format, 1);
                     EXPECT_EQ(r.bdat_format_on, 0);
                     EXPECT_EQ(r.dest_type, TYPE_BDAT);
                     EXPECT_EQ(r.format_on, 0);
                   }},
        OptionCase{"EscapeTakesTheNextCharacter",
                   CMD_ZOR2DOS,
                   {"ESCAPE", "~x"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.escape_char, '~'); }},
        OptionCase{"EscapeLeavesALetter",
                   CMD_ZOR2DOS,
                   {"ESCAPE", "UNIQUE"},
                   0,
                   [](const RunOptions& r) {
                     // A letter is not taken as the escape character, so UNIQUE is parsed as an
                     // option of its own. In the row above, "~x" starts with a non-letter and
                     // gives '~'.
                     EXPECT_EQ(r.escape_char, 0);
                     EXPECT_EQ(r.unique, 2);
                   }},
        OptionCase{"EscapeAtTheEnd", CMD_ZOR2DOS, {"ESCAPE"}, 0, no_check},
        OptionCase{"TextIsZor2dosOnly", CMD_DOS2ZOR, {"TEXT"}, ERR_UNKNOWN_OPTION, no_check},
        OptionCase{"UseholeIsDos2zorOnly", CMD_ZOR2DOS, {"USEHOLE"}, ERR_UNKNOWN_OPTION, no_check}),
    case_name);

// Mostly options that take a value from the next word, with the limits of each. BDAT lengths are
// decimal, forced even and kept from 2 to 65534: 1 becomes 2 and 99999 becomes 65534, the largest
// even number in sixteen bits. SYSTM, FTYPE and IMP read hexadecimal and report a missing
// parameter when the value is absent or unusable. TAB carries its number in the same word; 0 is
// kept and 81 falls back to 8.
INSTANTIATE_TEST_SUITE_P(
    Dos2zor, Options,
    ::testing::Values(
        OptionCase{"BdatLengthMadeEven",
                   CMD_DOS2ZOR,
                   {"BDAT", "301"},
                   0,
                   [](const RunOptions& r) {
                     // The odd length 301 is rounded down to 300, not up.
                     EXPECT_EQ(r.bdat_record_bytes, 300);
                     EXPECT_EQ(r.image, 1);
                     EXPECT_EQ(r.text_count, 0);
                     EXPECT_EQ(r.dest_type, TYPE_BDAT);
                   }},
        OptionCase{"BdatWithoutNumber",
                   CMD_DOS2ZOR,
                   {"BDAT", "UNIQUE"},
                   0,
                   [](const RunOptions& r) {
                     // UNIQUE is no number, so the length falls back to 256 and the word is then
                     // parsed as an option, as the next check shows.
                     EXPECT_EQ(r.bdat_record_bytes, 256);
                     EXPECT_EQ(r.unique, 2);
                   }},
        OptionCase{"BdatAtLeastTwo",
                   CMD_DOS2ZOR,
                   {"BDAT", "1"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.bdat_record_bytes, 2); }},
        OptionCase{
            "BdatZeroIsNotALength", CMD_DOS2ZOR, {"BDAT", "0"}, ERR_UNKNOWN_OPTION, no_check},
        OptionCase{"BdatLengthFitsSixteenBits",
                   CMD_DOS2ZOR,
                   {"BDAT", "99999"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.bdat_record_bytes, 65534); }},
        OptionCase{"Systm",
                   CMD_DOS2ZOR,
                   {"SYSTM", "1Fh"},
                   0,
                   [](const RunOptions& r) {
                     // The trailing "h" is accepted and dropped, so "1Fh" reads as 0x1F.
                     EXPECT_EQ(r.systm_value, 0x1Fu);
                     EXPECT_EQ(r.dest_type, TYPE_SYSTM);
                     EXPECT_EQ(r.image, 1);
                   }},
        OptionCase{"SystmZero", CMD_DOS2ZOR, {"SYSTM", "0"}, ERR_MISSING_PARAM, no_check},
        OptionCase{"SystmMissing", CMD_DOS2ZOR, {"SYSTM"}, ERR_MISSING_PARAM, no_check},
        OptionCase{"SystmNotHex", CMD_DOS2ZOR, {"SYSTM", "12g"}, ERR_MISSING_PARAM, no_check},
        OptionCase{"Ftype",
                   CMD_DOS2ZOR,
                   {"FTYPE", "12345"},
                   0,
                   [](const RunOptions& r) {
                     // Only the low sixteen bits are kept: 0x12345 becomes 0x2345. The next row's
                     // 1FFFF would leave 0xFFFF, and that value is refused.
                     EXPECT_EQ(r.dest_type, 0x2345);
                     EXPECT_EQ(r.image, 1);
                   }},
        OptionCase{
            "FtypeEndOfDirectory", CMD_DOS2ZOR, {"FTYPE", "1FFFF"}, ERR_MISSING_PARAM, no_check},
        OptionCase{"Implementation",
                   CMD_DOS2ZOR,
                   {"IMP", "8001"},
                   0,
                   [](const RunOptions& r) {
                     EXPECT_EQ(r.implementation, 0x8001u);
                     // A flag apart from the value, so a given number can be told from none. All
                     // ones is not accepted as a number, as the next row shows.
                     EXPECT_EQ(r.implementation_given, 1);
                   }},
        OptionCase{"ImplementationAllOnes",
                   CMD_DOS2ZOR,
                   {"IMPLEMENTATION", "ffffffff"},
                   ERR_MISSING_PARAM,
                   no_check},
        OptionCase{"AppendThenZero", CMD_DOS2ZOR, {"APPEND", "ZERO"}, ERR_CONFLICT, no_check},
        OptionCase{"ZeroThenAppend",
                   CMD_DOS2ZOR,
                   {"ZERO", "APP"},
                   0,
                   [](const RunOptions& r) {
                     EXPECT_EQ(r.zero_disk, 1);
                     // APPEND after ZERO is accepted with the value 2, while the opposite order
                     // above is a conflict.
                     EXPECT_EQ(r.append, 2);
                   }},
        OptionCase{"CrlfThenLf", CMD_DOS2ZOR, {"CRLF", "LF"}, ERR_CONFLICT, no_check},
        OptionCase{"LfThenCrlf", CMD_DOS2ZOR, {"LF", "CRLF"}, ERR_CONFLICT, no_check},
        OptionCase{"Tab",
                   CMD_DOS2ZOR,
                   {"TAB4"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.tab_width, 4); }},
        OptionCase{"TabZero",
                   CMD_DOS2ZOR,
                   {"tab0"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.tab_width, 0); }},
        OptionCase{"TabTooWide",
                   CMD_DOS2ZOR,
                   {"TAB81"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.tab_width, 8); }},
        OptionCase{"AsciiThenNorx",
                   CMD_DOS2ZOR,
                   {"ASCII", "NORX"},
                   0,
                   [](const RunOptions& r) {
                     // NORX coming after ASCII takes back the ASCII records, so the last word
                     // decides the destination type.
                     EXPECT_EQ(r.ascii_records, 0);
                     EXPECT_EQ(r.text_count, 0);
                     EXPECT_EQ(r.dest_type, TYPE_NORIX);
                   }}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Others, Options,
    ::testing::Values(
        OptionCase{"General",
                   CMD_ZORCAT,
                   {"PAUSE", "PAUSE", "NULL", "T90", "WSTN"},
                   0,
                   [](const RunOptions& r) {
                     // Repeating PAUSE leaves 1 for this command, whereas the two words in the
                     // PauseCounts row for ZOR2DOS add up to 2.
                     EXPECT_EQ(r.pause, 1);
                     EXPECT_EQ(r.show_deleted, 1);
                     EXPECT_EQ(r.t90, 1);
                     EXPECT_EQ(r.wstn, 1);
                   }},
        OptionCase{"NoCopyOptionsElsewhere", CMD_HEXDUMP, {"UNIQUE"}, ERR_UNKNOWN_OPTION, no_check},
        OptionCase{"ZerodiskOwnOptions",
                   CMD_ZERODISK,
                   {"D300", "/lVolume1", "NOPAUSE"},
                   0,
                   [](const RunOptions& r) {
                     // The number follows the option letter directly. 300 comes out as 256, while
                     // the 12 in the next row is kept and its trailing "x" ignored.
                     EXPECT_EQ(r.new_dir_blocks, 256);
                     // The label is cut to six characters, so "Volume1" loses its digit.
                     EXPECT_EQ(r.new_label, "Volume");
                   }},
        OptionCase{"ZerodiskDigitsUpToANonDigit",
                   CMD_ZERODISK,
                   {"-d12x"},
                   0,
                   [](const RunOptions& r) { EXPECT_EQ(r.new_dir_blocks, 12); }},
        OptionCase{"ZerodiskOtherWords", CMD_ZERODISK, {"X"}, ERR_UNKNOWN_OPTION, no_check},
        OptionCase{"MenuKnowsFewWords",
                   CMD_MENU,
                   {"ESCAPE", "#", "BOGUS", "TAB0", "PAUSE"},
                   0,
                   [](const RunOptions& r) {
                     // The menu start passes over words it does not know instead of failing: BOGUS
                     // gives no error and PAUSE leaves its count at 0, yet TAB0 after BOGUS still
                     // takes effect.
                     EXPECT_EQ(r.escape_char, '#');
                     EXPECT_EQ(r.tab_width, 0);
                     EXPECT_EQ(r.pause, 0);
                   }}),
    case_name);

// The third argument set to true lets parsing continue after TOSHIBA, so IMAGE is applied here but
// not in the ToshibaEndsTheParsing row.
TEST(Options, ToshibaMayLetTheParsingGoOn) {
  // A plain TEST does not run the fixture's SetUp, so the reset has to be done by hand.
  reset_run_options();
  std::vector<std::string_view> args{"TOS", "IMAGE"};
  EXPECT_EQ(parse_options(args, CMD_ZOR2DOS, true), 0);
  EXPECT_EQ(g_run.toshiba, 1);
  EXPECT_EQ(g_run.image, 1);
}

// Decides whether a word without a switch character is an option or something else, such as a file
// name. A shortened keyword counts ("uni", "Tosh"), but "TO" is too short, "IMAGES" too long, and
// "UNIX" and "EXTRA" differ from the keyword's letters. USEHOLE is refused because it belongs to
// the other copy direction.
TEST(Options, BareWordsThatSpellAnOption) {
  for (const char* word : {"UNIQUE", "uni", "TOSHIBA", "Tosh", "IMAGE", "TEXT", "EXTENS"})
    EXPECT_TRUE(is_option_keyword(word, CMD_ZOR2DOS)) << word;
  for (const char* word : {"UNIX", "TO", "IMAGES", "OUT", "EXTRA", "USEHOLE", ""})
    EXPECT_FALSE(is_option_keyword(word, CMD_ZOR2DOS)) << word;
}

// --- Numbers ----------------------------------------------------------------------------------

TEST(Numbers, Decimal) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Leading blanks are skipped and reading stops at the first non-digit, so "  12x" gives 12. At
  // least one digit is needed and a sign is not accepted. A number too large for the type is held
  // at INT32_MAX instead of wrapping.
  for (const Case& c :
       {Case{"12", true, 12}, Case{"  12x", true, 12}, Case{"007", true, 7}, Case{"x1", false, 0},
        Case{"", false, 0}, Case{"-5", false, 0}, Case{"99999999999", true, INT32_MAX}}) {
    // No row expects -1, so a reader that reports success without storing a value fails the check.
    int32_t value = -1;
    EXPECT_EQ(read_decimal(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// Stricter than the decimal form about what follows the digits: a blank or one "h" may end the
// number, but "12g" and "0x10" are refused. A lone "h" has no digits and fails too.
TEST(Numbers, Hexadecimal) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  // Too many digits do not fail or saturate: the nine digits of "123456789" lose the first one and
  // leave the low 32 bits, 0x23456789.
  for (const Case& c :
       {Case{"1F", true, 0x1F}, Case{" ffh", true, 0xFF}, Case{"ab cd", true, 0xAB},
        Case{"12H", true, 0x12}, Case{"123456789", true, 0x23456789}, Case{"12g", false, 0},
        Case{"h", false, 0}, Case{"", false, 0}, Case{"0x10", false, 0}}) {
    // Chosen to differ from every expected value, so a result that was never stored shows up.
    uint32_t value = 7;
    EXPECT_EQ(read_hex(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace

}  // namespace zor
