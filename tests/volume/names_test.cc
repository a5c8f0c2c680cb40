// Name conversion between ZOR and DOS, the uniqueness walk, and the pattern language.
#include "volume/names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zor {

namespace {

// Case texts in test names, with bytes outside printable ASCII as \xNN.
std::string shown(const std::string& text) {
  std::string out = "\"";
  // The unsigned type matters for the table lookups below: 0xE9 splits into indexes 14 and 9 and
  // prints as \xE9, where a negative char would index outside the table.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}

// --- DOS character table ---

TEST(DosChar, KeepsTheDosSetAndTurnsTheRestIntoUnderscores) {
  for (char c : std::string("ABCXYZ0189!#$%&'()-^{}~`@")) EXPECT_EQ(dos_char(c), c) << c;
  EXPECT_EQ(dos_char('a'), 'A');
  EXPECT_EQ(dos_char('z'), 'Z');
  // A literal underscore is in this list as well, so it maps to itself, and a result with an
  // underscore does not tell which character was given.
  for (char c : std::string(" \"*+,./:;<=>?[\\]|_\x7f\x01\x1f")) {
    EXPECT_EQ(dos_char(static_cast<uint8_t>(c)), '_') << static_cast<int>(c);
  }
  EXPECT_EQ(dos_char(0), '_');
  // Bytes from 0x80 up pass through unchanged. The expected values are char literals, so the
  // comparison holds whether char is signed or not.
  EXPECT_EQ(dos_char(0x80), '\x80');
  EXPECT_EQ(dos_char(0xE9), '\xE9');
  EXPECT_EQ(dos_char(0xFF), '\xFF');
}

// --- ZOR -> DOS ---

struct MakeCase {
  std::string zor;
  int k;
  bool keep_extension;
  std::string dos;
};

std::ostream& operator<<(std::ostream& os, const MakeCase& c) {
  return os << shown(c.zor) << " k=" << c.k << (c.keep_extension ? "" : " truncating");
}

class MakeDosName : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakeDosName, Converts) {
  const MakeCase& c = GetParam();
  EXPECT_EQ(make_dos_name(c.zor, c.k, c.keep_extension), c.dos) << c.zor << " k=" << c.k;
}

// The first eight characters form the base and the other two the extension. With k 2 the letter B
// goes to the end: DATAFILE12 becomes DATAFILE.12B, ABC becomes ABCB, and the full base ABCDEFGH
// has to open an extension, ABCDEFGH.B. When the extension is truncated, DATAFILE12 with k 1 gives
// DATAFILE.A. A blank ends the name, so a leading blank leaves nothing and a single underscore
// stands in; a dot inside the ten bytes is an ordinary character and turns into an underscore.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeDosName,
    ::testing::Values(MakeCase{"Prog_1    ", 0, true, "PROG_1"},
                      MakeCase{"DATAFILE12", 0, true, "DATAFILE.12"},
                      MakeCase{"DATAFILE12", 0, false, "DATAFILE"},
                      MakeCase{"DATAFILE12", 2, true, "DATAFILE.12B"},
                      MakeCase{"DATAFILE12", 1, false, "DATAFILE.A"},
                      MakeCase{"DATAFILE1 ", 0, true, "DATAFILE.1"},
                      MakeCase{"ABC", 2, true, "ABCB"}, MakeCase{"ABCDEFGH", 2, true, "ABCDEFGH.B"},
                      MakeCase{"FILE", 1, true, "FILEA"}, MakeCase{"FILE", 26, true, "FILEZ"},
                      MakeCase{" abc      ", 0, true, "_"}, MakeCase{" abc      ", 1, true, "_A"},
                      MakeCase{"", 0, true, "_"}, MakeCase{"a.b c", 0, true, "A_B"},
                      MakeCase{"x+y*z?", 0, true, "X_Y_Z_"},
                      MakeCase{"caf\xE9", 0, true, "CAF\xE9"},
                      // Only ten bytes are ever read.
                      MakeCase{"ABCDEFGHIJKLMNOP", 0, true, "ABCDEFGH.IJ"}));

struct NormalizeCase {
  std::string given;
  int k;
  std::string dos;
};

std::ostream& operator<<(std::ostream& os, const NormalizeCase& c) {
  return os << shown(c.given) << " k=" << c.k;
}

class NormalizeDosName : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeDosName, Converts) {
  const NormalizeCase& c = GetParam();
  EXPECT_EQ(normalize_dos_name(c.given, c.k), c.dos) << c.given << " k=" << c.k;
}

// Here the first dot splits the name, the base is cut to eight characters and the extension to
// three. The letter is appended where there is room and otherwise replaces the third extension
// character: longname.text with k 1 is cut to TEX and ends as TEA, while report.tx with k 3 gives
// TXC. Later dots are dropped, so a.b.c gives A.BC, and a leading dot becomes an underscore.
// Unlike the conversion above, a blank does not end the name but becomes an underscore too.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeDosName,
    ::testing::Values(NormalizeCase{"longname.text", 0, "LONGNAME.TEX"},
                      NormalizeCase{"longname.text", 1, "LONGNAME.TEA"},
                      NormalizeCase{"report.tx", 3, "REPORT.TXC"}, NormalizeCase{"a.b", 2, "A.BB"},
                      NormalizeCase{"out", 1, "OUTA"}, NormalizeCase{"abcdefgh", 1, "ABCDEFGH.A"},
                      NormalizeCase{"abcdefghijkl", 0, "ABCDEFGH"},
                      NormalizeCase{"abcdefghijkl.c", 0, "ABCDEFGH.C"},
                      NormalizeCase{".profile", 0, "_PROFILE"}, NormalizeCase{"name.", 0, "NAME"},
                      NormalizeCase{"a.b.c", 0, "A.BC"},
                      NormalizeCase{"my file+1.t*t", 0, "MY_FILE_.T_T"},
                      NormalizeCase{"", 1, "A"}));

// --- DOS -> ZOR ---

struct ToZorCase {
  std::string source;
  int k;
  bool keep_extension;
  std::string zor;
};

std::ostream& operator<<(std::ostream& os, const ToZorCase& c) {
  // Cut to 20 characters to keep the 300-character case from flooding the test output.
  return os << shown(c.source.substr(0, 20)) << " k=" << c.k << (c.keep_extension ? "" : " prefix");
}

class DosToZorName : public ::testing::TestWithParam<ToZorCase> {};

TEST_P(DosToZorName, GivesTenBlankPaddedBytes) {
  const ToZorCase& c = GetParam();
  EXPECT_EQ(dos_to_zor_name(c.source, c.k, c.keep_extension), c.zor) << c.source << " k=" << c.k;
}

// The dot is dropped and the two parts are joined, keeping their case. The letter follows the last
// character while there is room, and otherwise overwrites the tenth: VERYLONGNA.ME with k 3 is cut
// to VERYLONGNA and ends as VERYLONGNC. Without the extension at most eight characters are kept,
// so ABCDEFGHIJ with k 2 gives ABCDEFGHB and one blank. Characters such as the hyphen, the tilde
// and bytes above ASCII become underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DosToZorName,
                         ::testing::Values(ToZorCase{"REPORT.TXT", 0, true, "REPORTTXT "},
                                           ToZorCase{"REPORT.TXT", 0, false, "REPORT    "},
                                           ToZorCase{"REPORT.TXT", 1, true, "REPORTTXTA"},
                                           ToZorCase{"MY-FILE.C", 0, true, "MY_FILEC  "},
                                           ToZorCase{"VERYLONGNA.ME", 3, true, "VERYLONGNC"},
                                           ToZorCase{"ABCDEFGHIJ", 1, true, "ABCDEFGHIA"},
                                           ToZorCase{"ABCDEFGHIJ", 0, false, "ABCDEFGH  "},
                                           ToZorCase{"ABCDEFGHIJ", 2, false, "ABCDEFGHB "},
                                           ToZorCase{"Data_1", 1, true, "Data_1A   "},
                                           ToZorCase{"a b", 0, true, "a         "},
                                           ToZorCase{"caf\xE9.~x", 0, true, "caf__x    "},
                                           ToZorCase{std::string(300, 'q') + ".x", 26, true,
                                                     "qqqqqqqqqZ"}));

// --- Uniqueness walk ---

struct UniqueFixture {
  std::set<std::string> taken;
  int asked = 0;
  // Follows the callback's convention: 1 for a taken name, 0 for a free one. A negative value
  // would be an error. The count lets a test check how many names were tried.
  int exists(const std::string& name) {
    ++asked;
    return taken.count(name) ? 1 : 0;
  }
};

TEST(ChooseUniqueName, TakesTheFirstFreeLetter) {
  UniqueFixture f{{"FILE", "FILEA"}};
  std::string name;
  // Starts at a value the walk does not give here, so the check below proves that k was written.
  int k = -1;
  EXPECT_EQ(choose_unique_name([](int n) { return make_dos_name("FILE", n, true); },
                               [&](const std::string& s) { return f.exists(s); }, true, &name, &k),
            NAME_FREE);
  EXPECT_EQ(name, "FILEB");
  EXPECT_EQ(k, 2);

  // The base is already full, so the first letter tried lands in an extension. The call also
  // leaves out the pointer for k, which is optional.
  UniqueFixture g{{"ABCDEFGH"}};
  EXPECT_EQ(choose_unique_name([](int n) { return make_dos_name("ABCDEFGH", n, true); },
                               [&](const std::string& s) { return g.exists(s); }, true, &name),
            NAME_FREE);
  EXPECT_EQ(name, "ABCDEFGH.A");
}

TEST(ChooseUniqueName, StopsAtATakenNameWithoutLetters) {
  UniqueFixture f{{"REPORTTXT "}};
  std::string name;
  // With letters switched off, the bare name is the only candidate: the walk asks once, reports
  // NAME_TAKEN and still hands back the name that collided.
  EXPECT_EQ(choose_unique_name([](int n) { return dos_to_zor_name("REPORT.TXT", n, true); },
                               [&](const std::string& s) { return f.exists(s); }, false, &name),
            NAME_TAKEN);
  EXPECT_EQ(name, "REPORTTXT ");
  EXPECT_EQ(f.asked, 1);
}

TEST(ChooseUniqueName, GivesUpAfterZAndPassesErrorsOn) {
  std::string name;
  int k = -1;
  int asked = 0;
  EXPECT_EQ(choose_unique_name([](int n) { return make_dos_name("X", n, true); },
                               [&](const std::string&) {
                                 ++asked;
                                 return 1;
                               },
                               true, &name, &k),
            NAME_EXHAUSTED);
  // The bare name plus the 26 letters make 27 questions. The name and k keep the last candidate,
  // XZ and 26, although nothing was found.
  EXPECT_EQ(asked, 27);
  EXPECT_EQ(name, "XZ");
  EXPECT_EQ(k, 26);

  // X and XA are taken, then the question about XB fails with -4. The walk stops there, returns
  // that code instead of trying XC, and leaves the failing name in place.
  EXPECT_EQ(
      choose_unique_name([](int n) { return make_dos_name("X", n, true); },
                         [](const std::string& s) { return s == "XB" ? -4 : 1; }, true, &name),
      -4);
  EXPECT_EQ(name, "XB");
}

// --- Pattern compiler ---

struct CompileCase {
  std::string text;
  int status;
  std::string compiled;  // '\xFF' for a range
  // One entry for each position: a literal or wildcard as its own character code, a range as its
  // low end in the high byte and its high end in the low byte.
  std::vector<uint16_t> ranges;
  int has_wildcard, has_range;
};

std::ostream& operator<<(std::ostream& os, const CompileCase& c) { return os << shown(c.text); }

class CompilePattern : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompilePattern, FillsTheRecord) {
  const CompileCase& c = GetParam();
  NamePattern p;
  // Dirties the record first, so that the empty pattern passes only if the compiler writes the
  // terminator itself.
  p.text[0] = 'x';
  EXPECT_EQ(compile_pattern(p, c.text), c.status) << c.text;
  EXPECT_EQ(p.status, c.status) << c.text;
  // A refused pattern promises nothing but its status, so the other fields are not compared.
  if (c.status != 0) return;
  EXPECT_EQ(std::string(p.text), c.compiled) << c.text;
  // Only the positions a case lists are compared; a case with an empty list checks just the text
  // and the flags.
  for (std::size_t i = 0; i < c.ranges.size(); ++i) {
    EXPECT_EQ(p.ranges[i], c.ranges[i]) << c.text << " position " << i;
  }
  EXPECT_EQ(p.has_wildcard, c.has_wildcard) << c.text;
  EXPECT_EQ(p.has_range, c.has_range) << c.text;
}

// The ends of a range may come in either order: [c-a] is stored as a to c. A range also sets
// has_wildcard, even with no star or question mark. An unclosed bracket is no error but ends the
// pattern before it, so PROG[1-3 compiles to PROG, whereas a closed bracket of the wrong form or a
// stray closing one is refused. A literal \xFF shares its byte with the range marker, and its
// entry 0xFFFF, a range from 0xFF to 0xFF, makes it match only itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompilePattern,
    ::testing::Values(
        CompileCase{"FILE", 0, "FILE", {'F', 'I', 'L', 'E'}, 0, 0},
        CompileCase{"DATA*", 0, "DATA*", {'D', 'A', 'T', 'A', '*'}, 1, 0},
        CompileCase{"A?", 0, "A?", {'A', '?'}, 1, 0},
        CompileCase{"[a-c]*", 0, "\xFF*", {('a' << 8) | 'c', '*'}, 1, 1},
        CompileCase{"[c-a]x", 0, "\xFFx", {('a' << 8) | 'c', 'x'}, 1, 1},
        CompileCase{"x[0-9]y", 0, "x\xFFy", {'x', ('0' << 8) | '9', 'y'}, 1, 1},
        CompileCase{"a-b", 0, "a-b", {'a', '-', 'b'}, 0, 0},
        CompileCase{"PROG[1-3", 0, "PROG", {}, 0, 0}, CompileCase{"AB CD*", 0, "AB", {}, 0, 0},
        CompileCase{"", 0, "", {}, 0, 0}, CompileCase{"\xFF", 0, "\xFF", {0xFFFF}, 0, 0},
        CompileCase{"[a-]", -1, "", {}, 0, 0}, CompileCase{"[ab]", -1, "", {}, 0, 0},
        CompileCase{"[[a-b]", -1, "", {}, 0, 0}, CompileCase{"[-a]", -1, "", {}, 0, 0},
        CompileCase{"[a--b]", -1, "", {}, 0, 0}, CompileCase{"[a-b-c]", -1, "", {}, 0, 0},
        CompileCase{"[a-bc]", -1, "", {}, 0, 0}, CompileCase{"[]", -1, "", {}, 0, 0},
        CompileCase{"ab]", -1, "", {}, 0, 0}));

TEST(CompilePattern, RefusesMoreThan49PositionsOrTextsLongerThan67) {
  NamePattern p;
  EXPECT_EQ(compile_pattern(p, std::string(49, 'A')), 0);
  EXPECT_EQ(std::string(p.text), std::string(49, 'A'));
  EXPECT_EQ(compile_pattern(p, std::string(50, 'A')), -1);

  std::string ranges;
  // Thirteen ranges take 65 characters but only 13 positions, which lets the text limit be tested
  // without reaching the position limit.
  for (int i = 0; i < 13; ++i) ranges += "[a-b]";
  EXPECT_EQ(compile_pattern(p, ranges + "xy"), 0);  // 67 characters, 15 positions
  EXPECT_EQ(std::string(p.text).size(), 15u);
  EXPECT_EQ(compile_pattern(p, ranges + "xyz"), -1);  // 68 characters

  // A range as the 50th position.
  EXPECT_EQ(compile_pattern(p, std::string(49, 'A') + "[a-b]"), -1);

  // Only the part before the first blank counts, whatever follows.
  EXPECT_EQ(compile_pattern(p, "NAME" + std::string(500, ' ') + std::string(500, '[')), 0);
  EXPECT_EQ(std::string(p.text), "NAME");
  EXPECT_EQ(compile_pattern(p, std::string(100000, '*')), -1);
}

// --- Matcher ---

struct MatchCase {
  std::string pattern;
  std::string name;
  int match;
};

std::ostream& operator<<(std::ostream& os, const MatchCase& c) {
  return os << shown(c.pattern) << " vs " << shown(c.name);
}

class MatchNamePattern : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchNamePattern, Matches) {
  const MatchCase& c = GetParam();
  NamePattern p;
  // Has to be an ASSERT: matching against a record that failed to compile would say nothing about
  // the matcher.
  ASSERT_EQ(compile_pattern(p, c.pattern), 0) << c.pattern;
  EXPECT_EQ(match_name_pattern(c.name, p), c.match) << c.pattern << " vs " << c.name;
  // The overload that takes the text and ranges separately must agree with the one that takes the
  // whole record.
  EXPECT_EQ(match_name_pattern(c.name, p.text, p.ranges), c.match);
}

// A star may stand for no characters, as A*B matches AB, but only the last star in a pattern
// accepts a name that is already used up. That is why AB** refuses AB and takes ABC: the first
// star needs a character left to start from, and the second then takes the rest. Matching respects
// case and must cover the whole name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchNamePattern,
    ::testing::Values(
        MatchCase{"[a-c]*", "apple", 1}, MatchCase{"[a-c]*", "cat", 1},
        MatchCase{"[a-c]*", "Apple", 0}, MatchCase{"[a-c]*", "dog", 0}, MatchCase{"[a-c]*", "", 0},
        MatchCase{"[c-a]x", "bx", 1}, MatchCase{"[c-a]x", "dx", 0},
        MatchCase{"PROG[1-3", "PROG", 1}, MatchCase{"PROG[1-3", "PROG1", 0},
        MatchCase{"??*", "A", 0}, MatchCase{"??*", "AB", 1}, MatchCase{"??*", "ABCDEF", 1},
        MatchCase{"A*B", "AB", 1}, MatchCase{"A*B", "AXXB", 1}, MatchCase{"A*B", "AXXBC", 0},
        MatchCase{"A*B", "AXBXB", 1}, MatchCase{"*", "", 1}, MatchCase{"*", "ANYTHING", 1},
        MatchCase{"FILE", "FILE", 1}, MatchCase{"FILE", "file", 0}, MatchCase{"FILE", "FILES", 0},
        MatchCase{"FILE?", "FILE", 0}, MatchCase{"FILE?", "FILEX", 1}, MatchCase{"AB**", "AB", 0},
        MatchCase{"AB**", "ABC", 1}, MatchCase{"**", "", 0}, MatchCase{"*X", "X", 1},
        MatchCase{"*X", "", 0}, MatchCase{"*A*", "A", 1}, MatchCase{"*A*", "BAC", 1},
        MatchCase{"", "", 1}, MatchCase{"", "A", 0}, MatchCase{"?", "", 0},
        MatchCase{"[0-9][0-9]", "42", 1}, MatchCase{"[0-9][0-9]", "4", 0},
        MatchCase{"[\x80-\xFF]", "\xE9", 1}, MatchCase{"[\x80-\xFF]", "z", 0},
        MatchCase{"\xFF", "\xFF", 1}, MatchCase{"\xFF", "A", 0},
        MatchCase{"REPORT.*", "REPORT.TXT", 1}, MatchCase{"*.[A-F]??", "X.EXE", 1},
        MatchCase{"*.[A-F]??", "X.SYS", 0}));

TEST(MatchNamePattern, ManyStarsOnALongNameStillFinish) {
  // Plain backtracking would try billions of splits here.
  NamePattern p;
  // 48 stars and the Z fill all 49 positions a pattern may have, the worst case for the number of
  // splits.
  ASSERT_EQ(compile_pattern(p, std::string(48, '*') + "Z"), 0);
  EXPECT_EQ(match_name_pattern(std::string(60, 'A'), p), 0);
  EXPECT_EQ(match_name_pattern(std::string(60, 'A') + "Z", p), 1);
  // The name holds no B, so every way of spreading the stars fails, and the matcher has to rule
  // them all out.
  ASSERT_EQ(compile_pattern(p, "*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*B"), 0);
  EXPECT_EQ(match_name_pattern(std::string(200, 'A'), p), 0);
}

// The matcher's walk as the rules state it, without remembering failed states: small enough
// inputs make it the reference for the remembering one.
int reference_match(const std::string& name, std::size_t j, const std::string& pat, std::size_t i) {
  for (; i < pat.size(); ++i, ++j) {
    if (pat[i] == '*') {
      // A final star takes whatever is left, including nothing, so the end of the name need not be
      // checked.
      if (i + 1 == pat.size()) return 1;
      // Starting at j lets the star stand for nothing. When the name is used up the loop does not
      // run at all, which gives the rule that ** refuses an empty name.
      for (std::size_t s = j; s < name.size(); ++s) {
        if (reference_match(name, s, pat, i + 1)) return 1;
      }
      // The recursive calls have already walked the rest of the pattern for each start, so there
      // is nothing left to try.
      return 0;
    }
    // The length test must come first, because it keeps name[j] from being read past the end; a
    // question mark needs a character too.
    if (j >= name.size() || (pat[i] != '?' && pat[i] != name[j])) return 0;
  }
  return j == name.size() ? 1 : 0;
}

TEST(MatchNamePattern, AgreesWithThePlainWalkOnRandomInputs) {
  // The fixed seed repeats the same inputs on each run, so a failing pair can be reproduced.
  std::mt19937 rng(1234);
  // No brackets or blanks, since the reference walk knows neither ranges nor the cut at a blank.
  const std::string pattern_chars = "AB*?";
  for (int round = 0; round < 20000; ++round) {
    std::string pat, name;
    // The length is drawn once, in the loop's initializer: 0 to 8 pattern characters here and 0 to
    // 6 name characters below. Empty texts are thus covered, and two letters keep matches
    // frequent.
    for (auto n = rng() % 9; n > 0; --n) pat += pattern_chars[rng() % 4];
    for (auto n = rng() % 7; n > 0; --n) name += "AB"[rng() % 2];
    NamePattern p;
    ASSERT_EQ(compile_pattern(p, pat), 0);
    ASSERT_EQ(match_name_pattern(name, p), reference_match(name, 0, pat, 0))
        << shown(pat) << " vs " << shown(name);
  }
}

// --- Executable names ---

TEST(IsExecutableName, LooksAtTheExtensionOnly) {
  struct Case {
    const char* name;
    int result;
  };
  // The dot is required and the extension must be exactly three letters, in either case: AEXE and
  // A.EXEX are refused. The part before the dot may be empty, so .EXE counts, while SYS.DAT does
  // not, as its SYS is not the extension.
  for (const Case& c :
       {Case{"PROG.EXE", 1}, Case{"A.COM", 1}, Case{"CONFIG.SYS", 1}, Case{"prog.exe", 1},
        Case{"X.Com", 1}, Case{".EXE", 1}, Case{"A.EXEX", 0}, Case{"AEXE", 0}, Case{"A.EX", 0},
        Case{"EXE", 0}, Case{"A.TXT", 0}, Case{"SYS.DAT", 0}, Case{"", 0}}) {
    EXPECT_EQ(is_executable_name(c.name), c.result) << c.name;
  }
}

}  // namespace

}  // namespace zor
