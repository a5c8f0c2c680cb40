// The compiler: listing lines and the exact bytes they compile to, fed whole and in pieces
// into small output areas; the messages of every error; the END and its chain; the size limit;
// generated garbage.
#include "tarconv/compiler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "listing_runs.h"
#include "tarconv/compile_pass.h"
#include "tarconv/instruction_table.h"
#include "tarconv_fixture.h"

namespace tarconv_test {
namespace {

using tarconv::CompilerOptions;
using namespace std::string_literals;

// Both switches start off, which is how most tables below run. With `global` set, a quoted letter
// such as the A in LBL "A" becomes a global label (C0 00 F2 00 41) instead of the local form CF
// 66.
CompilerOptions opts(bool numbers = false, bool global = false) {
  CompilerOptions o;
  o.line_numbers = numbers;
  o.global_letters = global;
  return o;
}

// The result of one whole compile. `program` ends with the three bytes of the END when the listing
// compiled; after an error it holds only what had gone out before the failing instruction, with no
// END.
struct Compiled {
  Bytes program;
  std::vector<std::string> lines;  // what the compiler said
  tarconv::ListingOutcome outcome = tarconv::LISTING_EMPTY;
};

// Compiles `listing` as the TXT reader does, handing it over `piece` characters at a time.
Compiled compile_text(const std::string& listing, const CompilerOptions& o = opts(),
                      std::size_t piece = 1024) {
  // `o` and `piece` change how the listing is read and how it is cut up, and the cutting must not
  // show in the result: callers compare runs with different pieces against the same expected
  // bytes.
  CompileRun run;
  run.options = o;
  // The piece size is captured by value and returned on each call, so the whole listing arrives in
  // equal pieces; with 1, every multi-character token, escape and UTF-8 sequence is split across
  // calls.
  run.piece = [piece] { return piece; };
  CompiledListing done = compile_listing_text(listing, run);
  // The size the compiler reports has to match the bytes that reached the program, so a miscount
  // shows up in every test that goes through here, including those that expect an error.
  EXPECT_EQ(static_cast<std::size_t>(done.result.size), done.program.size());
  return Compiled{std::move(done.program), std::move(done.said), done.result.outcome};
}

// Drives the compiler directly with an output area of `room` bytes, so that instructions wait
// for the next call; returns the bytes it produced (without an appended END).
Bytes compile_raw(const std::string& listing, const CompilerOptions& o, std::size_t piece,
                  std::size_t room) {
  // The state lives in `c` between calls, so one compiler must serve the whole listing. Starting a
  // fresh one inside the loop would lose a half-read instruction and the memory that the last
  // instruction was a number.
  tarconv::Compiler c;
  tarconv::start_compiler(&c, o);
  std::vector<uint8_t> area(room);
  Bytes out;
  // The 1A byte ends the text for the compiler. Without it an instruction on a last line that has
  // no line end, such as a bare RCL 00, would have nothing to finish it here.
  std::string text = listing + '\x1A';
  std::size_t at = 0;
  // The guard turns a compiler that stops making progress into a wrong result the caller can
  // compare, rather than a test that hangs.
  for (int guard = 0; guard < 1000000; ++guard) {
    // Once the text is used up n becomes 0, and the loop still goes on while the status is normal,
    // because instructions may be waiting for room in the output area.
    std::size_t n = std::min(piece, text.size() - at);
    tarconv::CompileStep step = tarconv::compile(&c, text.data() + at, n, area.data(), room);
    out.append(reinterpret_cast<const char*>(area.data()), step.produced);
    // The position moves by what was consumed, not by n: a call may stop early when the area is
    // full, and the unread characters have to be offered again.
    at += step.consumed;
    // Both the end of the listing and an error leave the loop here, and the status is not
    // returned. A caller therefore notices an error only by bytes that are missing.
    if (step.status != tarconv::COMPILE_NORMAL) break;
  }
  return out;
}

// `distance` runs from the first byte of the last global label to the first byte of the END. For a
// 6-byte label followed by one 1-byte instruction it is 7, which gives C0 01 0D.
Bytes end_for(long distance) {
  uint8_t e[3];
  tarconv::end_bytes(distance, e);
  return Bytes(reinterpret_cast<const char*>(e), 3);
}

// One listing and the exact program it must give. `code` has to end with a three-byte END, because
// expect_compiles cuts three bytes off to get what the raw run should produce.
struct ByteCase {
  std::string listing;
  Bytes code;  // the program, END included
  CompilerOptions options = opts();
};

// Runs one case in three ways: in large pieces, one character at a time, and directly against a
// tiny output area. The comparison is made on hex text so that a failure prints readable bytes
// instead of control characters.
void expect_compiles(const ByteCase& c) {
  SCOPED_TRACE(c.listing);
  Compiled whole = compile_text(c.listing, c.options);
  EXPECT_EQ(whole.outcome, tarconv::LISTING_COMPILED);
  EXPECT_EQ(hex_text(whole.program), hex_text(c.code));
  // The same bytes when the listing arrives a character at a time and every instruction has to
  // wait for an output area of its own.
  EXPECT_EQ(hex_text(compile_text(c.listing, c.options, 1).program), hex_text(c.code));
  // compile_raw appends no END, so its output is compared with the program less its last three
  // bytes. For a listing that is only END this leaves an empty string, which is the right
  // expectation.
  Bytes before_end = c.code.substr(0, c.code.size() - 3);
  // The area holds just one instruction of the greatest length, the tightest setting in which each
  // instruction still fits as a whole.
  EXPECT_EQ(hex_text(compile_raw(c.listing, c.options, 1, tarconv::MAX_INSTRUCTION_BYTES)),
            hex_text(before_end));
}

// In the expected bytes a digit d is 10 + d in hex, 1A is the point, 1B the exponent and 1C the
// minus. So 1.5-3 gives 11 1A 15 1B 1C 13: a minus after the mantissa opens an exponent even
// without an E. The separating 00 appears only where one number directly follows another, which is
// why 1, +, 2 has none.
TEST(Compiler, Numbers) {
  const ByteCase cases[] = {
      {"1\n2\n", bytes({0x11, 0x00, 0x12}) + kEnd},  // a null keeps two numbers apart
      {"1\n+\n2\n", bytes({0x11, 0x40, 0x12}) + kEnd},
      {".\n", bytes({0x11}) + kEnd},  // a point without a digit is the digit 1
      {"-.\n", bytes({0x1C, 0x11}) + kEnd},
      {".E5\n", bytes({0x11, 0x1B, 0x15}) + kEnd},
      {"1.5 E-3\n", bytes({0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x13}) + kEnd},
      {"1.5E-3\n", bytes({0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x13}) + kEnd},
      {"1.5-3\n", bytes({0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x13}) + kEnd},
      {"1.5 e -3\r\n",
       bytes({0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x13}) + kEnd},  // a blank may follow the E
      {"+5\n-5\n", bytes({0x15, 0x00, 0x1C, 0x15}) + kEnd},  // a plus sign is dropped
      {"1E+5\n", bytes({0x11, 0x1B, 0x15}) + kEnd},
      {"E3\n", bytes({0x1B, 0x13}) + kEnd},
      {" E\r\n", bytes({0x1B}) + kEnd},
      {",5\n1,5\n", bytes({0x1A, 0x15, 0x00, 0x11, 0x1A, 0x15}) + kEnd},  // a comma as the point
      {"1.5, 2\n", bytes({0x11, 0x1A, 0x15, 0x00, 0x12}) + kEnd},  // a second comma separates
      {"-1.234567890 E-12\n", bytes({0x1C, 0x11, 0x1A, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                     0x19, 0x10, 0x1B, 0x1C, 0x11, 0x12}) +
                                  kEnd},
      {"12345678\n", bytes({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}) + kEnd},
      // Ten digits without a point; the limit of 8 holds before a point that is written.
      {"1234567890\n-9876543210 E-12\n",
       bytes({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x10, 0x00, 0x1C, 0x19,
              0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 0x10, 0x1B, 0x1C, 0x11, 0x12}) +
           kEnd},
      // A doubled point is a point without digits, kept as the point.
      {"..\n-..\n.. E5\n-..E-5\n",
       bytes({0x1A, 0x00, 0x1C, 0x1A, 0x00, 0x1A, 0x1B, 0x15, 0x00, 0x1C, 0x1A, 0x1B, 0x1C, 0x15}) +
           kEnd},
      {"1E3;c\n1E3\r\n", bytes({0x11, 0x1B, 0x13, 0x00, 0x11, 0x1B, 0x13}) + kEnd},
      {"+\n-  ; minus\n+, -\n", bytes({0x40, 0x41, 0x40, 0x41}) + kEnd},
      {"-, 5\n", bytes({0x41, 0x15}) + kEnd},
      // A number that cannot go on becomes a word.
      {"1/X\n10^X\nE^X\nENTER\nENTER^\nE**X-1\n.END.\n",
       bytes({0x60, 0x57, 0x55, 0x83, 0x83, 0x58}) + kEnd},
  };
  for (const ByteCase& c : cases) expect_compiles(c);
}

// A text starts with F0 plus its length, and an append form counts its leading 7F, so ABC appended
// is F4 7F 41 42 43 and at most 14 characters fit behind the mark. A backslash takes one or two
// hex digits before anything else: \5x is 05 78, and \a is 0A, not a bell. An unknown escape such
// as \q keeps its backslash. Some literals are split after a hex escape because C++ would read a
// following A, B or C as more hex digits.
TEST(Compiler, TextsEscapesAndAppendForms) {
  // Every spelling of the append form has to compile to these same bytes, whether the mark stands
  // before the opening quote or just inside it.
  const Bytes abc_appended = bytes({0xF4, 0x7F, 0x41, 0x42, 0x43}) + kEnd;
  const ByteCase cases[] = {
      {"\"\\0D\\0A\\n\"\n", bytes({0xF3, 0x0D, 0x0A, 0x0A}) + kEnd},
      {"\"\"\n", bytes({0xF0}) + kEnd},
      {"\"\\5x\\x41\\q\\\\\\a\\ab\\?\"\n",
       bytes({0xF9, 0x05, 0x78, 0x41, 0x5C, 0x71, 0x5C, 0x0A, 0xAB, 0x3F}) + kEnd},
      {"\"\\t\\v\\r\\'\"\n", bytes({0xF4, 0x09, 0x0B, 0x0D, 0x27}) + kEnd},
      {"'AB'\n\"A\"\"B\"\n\"A\\\"B\"\n'A\"B'\n",
       bytes({0xF2, 0x41, 0x42, 0xF3, 0x41, 0x22, 0x42, 0xF3, 0x41, 0x22, 0x42, 0xF3, 0x41, 0x22,
              0x42}) +
           kEnd},
      {"\"A;B, C\"  ; comment\n", bytes({0xF6, 0x41, 0x3B, 0x42, 0x2C, 0x20, 0x43}) + kEnd},
      {"T\"ABC\"\nt  \"ABC\"\n", bytes({0xF3, 0x41, 0x42, 0x43, 0xF3, 0x41, 0x42, 0x43}) + kEnd},
      {"\">ABC\"\n", abc_appended},
      {"APPEND \"ABC\"\n", abc_appended},
      {"apnd\"ABC\"\n", abc_appended},
      {"APPND \"ABC\"\n", abc_appended},
      {">\"ABC\"\n", abc_appended},
      {"> \"ABC\"\n", abc_appended},
      {"\xC3\"ABC\"\n", abc_appended},
      {"\xE2\x94\x9C\"ABC\"\n", abc_appended},  // the append mark in UTF-8
      {"\"\xC3"
       "ABC\"\n",
       abc_appended},
      {"\"\xE2\x94\x9C"
       "ABC\"\n",
       abc_appended},
      {"\"|-ABC\"\n", abc_appended},
      {"\"->ABC\"\n", abc_appended},
      {"\">-ABC\"\n", abc_appended},
      {"\"\\-ABC\"\n", abc_appended},
      {"|-\"ABC\"\n->\"ABC\"\n",
       bytes({0xF4, 0x7F, 0x41, 0x42, 0x43, 0xF4, 0x7F, 0x41, 0x42, 0x43}) + kEnd},
      {"\"A>B\\-\"\n", bytes({0xF5, 0x41, 0x3E, 0x42, 0x5C, 0x2D}) + kEnd},  // only at the start
      {"\"\xCE\xA3\xE4\xE2\x94\x9C\"\n",
       bytes({0xF3, 0xE4, 0xE4, 0xC3}) + kEnd},  // Σ and ├ as characters
      {"\"\\3EA\"\n", bytes({0xF2, 0x3E, 0x41}) + kEnd},
      {"\"ABCDEFGHIJKLMNO\"\n", bytes({0xFF}) + "ABCDEFGHIJKLMNO" + kEnd},  // 15 characters
      {">\"ABCDEFGHIJKLMN\"\n", bytes({0xFF, 0x7F}) + "ABCDEFGHIJKLMN" + kEnd},
  };
  for (const ByteCase& c : cases) expect_compiles(c);
}

// Small operands take short forms: RCL 05 is 25 and LBL 05 is 06, while RCL 16 needs 90 10 and LBL
// 15 needs CF 0F. IND sets the top bit of the postfix, so 16 (hex 10) becomes 90. GTO IND and XEQ
// IND share the prefix AE, and there the top bit tells them apart: AE 05 against AE 85.
TEST(Compiler, WordsPostfixesAndIndirectForms) {
  // For XROM m,f the first byte is A0 plus m / 4, and the second is the rest of m times 64 plus f.
  // XROM 25,46 gives 25 = 6 * 4 + 1, so A6, then 64 + 46 = 110, so 6E. A function given by name
  // goes through the same codes, as X<>F shows.
  const ByteCase cases[] = {
      {"RCL 05\nRCL 16\nRCL IND 16\nrcl M\nSTO+ 01\n",
       bytes({0x25, 0x90, 0x10, 0x90, 0x90, 0x90, 0x75, 0x92, 0x01}) + kEnd},
      {"RCL 5\nsto 15\nSTO 16\n", bytes({0x25, 0x3F, 0x91, 0x10}) + kEnd},
      {"LBL 05\nLBL 15\nLBL 14\n", bytes({0x06, 0xCF, 0x0F, 0x0F}) + kEnd},
      {"GTO 05\nGTO 15\nXEQ 05\nGOTO 14\n",
       bytes({0xB6, 0x00, 0xD0, 0x00, 0x0F, 0xE0, 0x00, 0x05, 0xBF, 0x00}) + kEnd},
      {"GTO IND 05\nXEQ IND 05\nX<> IND e\nLBL IND 05\nsf ind 101\n",
       bytes({0xAE, 0x05, 0xAE, 0x85, 0xCE, 0xFF, 0xCF, 0x85, 0xA8, 0xE5}) + kEnd},
      // Postfixes: letters a-e differ from A-E, the others are read in either case.
      {"lbl a\nlbl A\nrcl x\nRCL X\nRCL f\nRCL 102\nRCL 111\n",
       bytes({0xCF, 0x7B, 0xCF, 0x66, 0x90, 0x73, 0x90, 0x73, 0x90, 0x6B, 0x90, 0x66, 0x90, 0x6F}) +
           kEnd},
      {"RCL [\nRCL \\\nRCL ]\nRCL ^\nRCL _\nRCL `\n",
       bytes({0x90, 0x75, 0x90, 0x76, 0x90, 0x77, 0x90, 0x78, 0x90, 0x79, 0x90, 0x7A}) + kEnd},
      {"RCL \xC3\nRCL >\nRCL |-\nRCL \\-\nRCL >-\nRCL ->\n",
       bytes({0x90, 0x7A, 0x90, 0x7A, 0x90, 0x7A, 0x90, 0x7A, 0x90, 0x7A, 0x90, 0x7A}) + kEnd},
      {"ST- 00\nSTO* 00\nSTO/ 00\nTONE 9\nFC?C 55\nVIEW 99\n",
       bytes({0x93, 0x00, 0x94, 0x00, 0x95, 0x00, 0x9F, 0x09, 0xAB, 0x37, 0x98, 0x63}) + kEnd},
      // Σ as the PC's code page writes it (0xE4) and in UTF-8, and its spelled-out forms.
      {"\xE4+\n\xCE\xA3-\nSIGMA+\n\xE4REG 05\nSIGMAREG IND 05\nSIGREG 01\nCL\xE4\n",
       bytes({0x47, 0x48, 0x47, 0x99, 0x05, 0x99, 0x85, 0x99, 0x01, 0x70}) + kEnd},
      {"X\x1D"
       "0?\nX!=Y?\nX<>Y?\nX<>Y\nRUP\nP->R\nY**X\n",
       bytes({0x63, 0x79, 0x79, 0x71, 0x74, 0x4E, 0x53}) + kEnd},
      {"X#0?\nX=Y?\nCLST\nadv\n", bytes({0x63, 0x78, 0x73, 0x8F}) + kEnd},
      // Module functions by name: the main list before the short list, module 23 before 22.
      {"ALENG\nX<>F\nXROM 25,46\nDDL\nXROM 5,3\nNEWPLOT\nwndtst\nIND\n",
       bytes({0xA6, 0x41, 0xA6, 0x6E, 0xA6, 0x6E, 0xA5, 0xF8, 0xA1, 0x43, 0xA4, 0x84, 0xA6, 0xC6,
              0xA7, 0x1E}) +
           kEnd},
      {"XROM \"ALENG\"\nxrom \"y?\"\n", bytes({0xA6, 0x41, 0xA4, 0x89}) + kEnd},
  };
  for (const ByteCase& c : cases) expect_compiles(c);
}

// A global label is C0 00, then F0 plus the name length plus one, the key byte, and the name. The
// extra one counts the key byte, so a name of 14 characters already gives FF. Quoted jumps have no
// key byte and their length counts the characters alone.
TEST(Compiler, QuotedOperandsLabelsAndKeys) {
  // The key byte is the units digit less one times 16, plus the tens digit, plus 8 for a negative
  // key. Key 13 gives 2 * 16 + 1 = 21 hex, and -84 gives 3 * 16 + 8 + 8 = 40 hex. With two labels
  // in a listing, the END measures from the second, hence 6 for the AB and CD pair and not 12.
  const ByteCase cases[] = {
      {"LBL \"A\"\n", bytes({0xCF, 0x66}) + kEnd},
      {"LBL \"A\"\n", bytes({0xC0, 0x00, 0xF2, 0x00, 0x41}) + end_for(5), opts(false, true)},
      {"LBL \"K\"\n", bytes({0xC0, 0x00, 0xF2, 0x00, 0x4B}) + end_for(5)},
      // Only A-J and a-e name local labels, exactly as written: f to j are global names.
      {"LBL \"f\"\nGTO \"g\"\nXEQ \"j\"\n",
       bytes({0xC0, 0x00, 0xF2, 0x00, 0x66, 0x1D, 0xF1, 0x67, 0x1E, 0xF1, 0x6A}) + end_for(11)},
      {"GTO \"A\"\nGOTO \"e\"\nXEQ \"J\"\nW \"A\"\n",
       bytes({0xD0, 0x00, 0x66, 0xD0, 0x00, 0x7F, 0xE0, 0x00, 0x6F, 0x1F, 0xF1, 0x41}) + kEnd},
      {"GTO \"A\"\nXEQ \"a\"\n", bytes({0x1D, 0xF1, 0x41, 0x1E, 0xF1, 0x61}) + kEnd,
       opts(false, true)},
      {"XEQ \"ALENG\"\nALENG\n", bytes({0x1E, 0xF5}) + "ALENG" + bytes({0xA6, 0x41}) + kEnd},
      {"XEQ \"\"\nW \"\\0D\"\n", bytes({0x1E, 0xF0, 0x1F, 0xF1, 0x0D}) + kEnd},
      // END's chain: after the 6-byte label A1 and one instruction the distance is 7.
      {"LBL \"A1\"\n+\n", bytes({0xC0, 0x00, 0xF3, 0x00, 0x41, 0x31, 0x40, 0xC0, 0x01, 0x0D})},
      {"LBL \"ABCDEFGHIJKLMN\"\n",
       bytes({0xC0, 0x00, 0xFF, 0x00}) + "ABCDEFGHIJKLMN" + end_for(18)},
      {"LBL \"\"\n", bytes({0xC0, 0x00, 0xF1, 0x00}) + end_for(4)},
      // Key assignments make the label global.
      {"LBL \"AB\" KEY 11\n", bytes({0xC0, 0x00, 0xF3, 0x01, 0x41, 0x42}) + end_for(6)},
      {"LBL \"AB\" KEY -11\n", bytes({0xC0, 0x00, 0xF3, 0x09, 0x41, 0x42}) + end_for(6)},
      {"LBL \"AB\" key: +13\n", bytes({0xC0, 0x00, 0xF3, 0x21, 0x41, 0x42}) + end_for(6)},
      {"LBL \"AB\" Key=- 84\n", bytes({0xC0, 0x00, 0xF3, 0x40, 0x41, 0x42}) + end_for(6)},
      {"LBL \"AB\":11\nLBL \"CD\" : -32\n",
       bytes({0xC0, 0x00, 0xF3, 0x01, 0x41, 0x42, 0xC0, 0x00, 0xF3, 0x1B, 0x43, 0x44}) +
           end_for(6)},
      {"LBL \"A\" KEY11\n", bytes({0xC0, 0x00, 0xF2, 0x01, 0x41}) + end_for(5)},
      {"LBL \"AB\"  ; Key: -31\n",
       bytes({0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42}) + end_for(6)},  // a comment
      {"LBL \"AB\" KEY 11, +\n", bytes({0xC0, 0x00, 0xF3, 0x01, 0x41, 0x42, 0x40}) + end_for(7)},
  };
  for (const ByteCase& c : cases) expect_compiles(c);
}

// A comma separates instructions only with a blank or tab behind it, and a form feed ends a line
// as a newline does. Reading stops at END or at the 1A byte, so a STO 01 after either leaves no
// trace in the program.
TEST(Compiler, LinesSeparatorsAndLineNumbers) {
  // With line numbers on, an instruction after a comma needs its own number too, as in 10 RCL 00,
  // 11 STO 01. A line holding just a number, or a number and a comment, compiles to nothing and is
  // no error. In the mixed line the label starts at offset 4, so its 6 bytes and the two 2-byte
  // instructions give the distance 10.
  const ByteCase cases[] = {
      {"RCL 00, STO 01\nRCL 00,\tSTO 01\n", bytes({0x20, 0x31, 0x20, 0x31}) + kEnd},
      {"  \t\r\x00RCL 00 \t\r\n\n; comment\n# comment\n\fSTO 01 # c\n"s,
       bytes({0x20, 0x31}) + kEnd},
      {"\"A\", 1, RCL 00, LBL \"AB\", XEQ IND 05, RCL IND 05 ; c\n",
       bytes({0xF1, 0x41, 0x11, 0x20, 0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42, 0xAE, 0x85, 0x90, 0x85}) +
           end_for(10)},
      {"RCL 00", bytes({0x20}) + kEnd},              // no line end at all
      {"RCL 00\x1ASTO 01\n", bytes({0x20}) + kEnd},  // the DOS end-of-file byte ends the text
      {"RCL 00\nEND\nSTO 01\n", bytes({0x20}) + kEnd},
      {"END\n", kEnd},
      {"10 RCL 00, 11 STO 01\n", bytes({0x20, 0x31}) + kEnd, opts(true)},
      {" 01 1.5 E-3\r\n 02 \"HI\"\r\n 03 END\r\n",
       bytes({0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x13, 0xF2, 0x48, 0x49}) + kEnd, opts(true)},
      {"10\n11 \n12\r\n13 ;GTO __ (SPARE)  ;B0,05\n14 RCL 00\n", bytes({0x20}) + kEnd, opts(true)},
      {"1 1\n2 2\n", bytes({0x11, 0x00, 0x12}) + kEnd, opts(true)},
      // Lines of only a comment need no number.
      {"; title\r\n  # author\r\n01 CLX\r\n02 END\r\n", bytes({0x77}) + kEnd, opts(true)},
  };
  for (const ByteCase& c : cases) expect_compiles(c);
}

TEST(Compiler, EndAndItsChainDistance) {
  // The chain bytes at the edges of the register count (7 bytes a register, 9 bits of them).
  struct Chain {
    long distance;
    Bytes bytes;
  };
  // The distance splits into whole registers and a remainder: the remainder times 2 and the ninth
  // register bit go into the first byte, the low eight bits into the second. 3583 = 511 * 7 + 6
  // gives C0 + 0C + 01 = CD, then FF. From 512 registers on the link is zero and does not wrap:
  // 65000 leaves a remainder of 5, yet its bytes equal those of distance 0.
  for (const Chain& c :
       {Chain{0, bytes({0xC0, 0x00, 0x0D})}, Chain{6, bytes({0xCC, 0x00, 0x0D})},
        Chain{7, bytes({0xC0, 0x01, 0x0D})}, Chain{1791, bytes({0xCC, 0xFF, 0x0D})},
        Chain{1792, bytes({0xC1, 0x00, 0x0D})}, Chain{3583, bytes({0xCD, 0xFF, 0x0D})},
        Chain{3584, bytes({0xC0, 0x00, 0x0D})}, Chain{65000, bytes({0xC0, 0x00, 0x0D})}})
    EXPECT_EQ(hex_text(end_for(c.distance)), hex_text(c.bytes)) << c.distance;
  // A long chain is counted over every batch the compiler hands out, nulls between numbers
  // included; only the last label counts.
  std::string listing = "LBL \"X\"\nLBL \"AB\"\n";
  // Each round adds four bytes, 40 11 00 12. The null stands between the two numbers, while the +
  // of the next round needs none in front of it. That makes 2800 bytes, too many for one piece of
  // the listing to carry.
  for (int i = 0; i < 700; ++i) listing += "+\n1\n2\n";
  Compiled c = compile_text(listing);
  ASSERT_EQ(c.outcome, tarconv::LISTING_COMPILED);
  // 5 and 6 are the bytes of the two labels. Measured from the second label the distance is 6 +
  // 2800 = 2806, or 400 registers and 6 bytes; measured from the first it would be 2811, which
  // gives other bytes.
  ASSERT_EQ(c.program.size(), 5 + 6 + 2800 + 3u);
  EXPECT_EQ(hex_text(c.program.substr(c.program.size() - 3)),
            "CD900D");  // 2806 - 1792 = 144 * 7 + 6
  // A written END is reported with its line, and the message reads .END. for either spelling. The
  // next check adds lower case, a leading blank and an instruction after it on the same line,
  // which must not be compiled.
  EXPECT_EQ(compile_text("RCL 00\nEND\n").lines, std::vector<std::string>{" .END. on line 2"});
  EXPECT_EQ(compile_text("RCL 00\n .end. , STO 01\n").lines,
            std::vector<std::string>{" .END. on line 2"});
  EXPECT_TRUE(compile_text("RCL 00\n").lines.empty());  // an appended END says nothing
}

// A listing without instructions must be told apart from one that is only END: that one gives a
// three-byte program, while these give no bytes at all. The last case has an instruction, but it
// stands behind the end-of-file byte.
TEST(Compiler, NothingToCompileGivesNoProgram) {
  for (const char* listing : {"", "\n\n", "; only\n# comments\n", "  \r\n\t\n",
                              "\x1A"
                              "RCL 00\n"}) {
    Compiled c = compile_text(listing);
    EXPECT_EQ(c.outcome, tarconv::LISTING_EMPTY) << listing;
    EXPECT_EQ(c.program, "");
  }
}

struct ErrorCase {
  std::string listing;
  std::vector<std::string> lines;  // the messages, ending with the line of the error
  CompilerOptions options = opts();
};

constexpr const char* kExponentBlank =
    "Error: no blank or tab may follow the exponent; write a comment or \", \" right after it.";
constexpr const char* kCommaAlone =
    "Error: a comma separates two instructions only with a blank or tab after it.";
constexpr const char* kUnclosed =
    "Error: the text is not closed: a quote is missing before the line end.";
constexpr const char* kNoLineNumber =
    "Error: line number missing (with /n every instruction starts with its number).";

TEST(Compiler, ErrorsSayWhatAndWhere) {
  const ErrorCase cases[] = {
      {"RCL 00\nFOO\n",
       {"Error: invalid or imcomplete instruction[ FOO ]",
        "If [ FOO ] is an external module function, use: [ XROM mm,ff ]",
        "Compiler error on line 2."}},
      {"GOTO\n",
       {"Error: invalid or imcomplete instruction[ GOTO ]",
        "If [ GOTO ] is an external module function, use: [ XROM mm,ff ]",
        "Compiler error on line 1."}},
      {"RCL ZZ\n", {"Error: unrecognized instruction[ RCL ZZ ]", "Compiler error on line 1."}},
      {"W 05\n", {"Error: unrecognized instruction[ W 05 ]", "Compiler error on line 1."}},
      {"XROM 32,01\n",
       {"Error: unrecognized instruction[ XROM 32,01 ]", "Compiler error on line 1."}},
      {"XROM 25,64\n",
       {"Error: unrecognized instruction[ XROM 25,64 ]", "Compiler error on line 1."}},
      {"RCL IN 05\n",
       {"Error: unrecognized instruction[ RCL IN 05 ]", "Compiler error on line 1."}},
      {"GTO IND 112\n",
       {"Error: unrecognized instruction[ GTO IND 112 ]", "Compiler error on line 1."}},
      {"FOO \"X\"\n", {"Error: unrecognized prefix[ FOO ]", "Compiler error on line 1."}},
      {"XROM \"NOPE\"\n",
       {"Error: unrecognized alpha-postfix[ \"NOPE\" ], use: [ XROM mm,ff ]",
        "Compiler error on line 1."}},
      {"\n\nLBL \"ABCDEFGHIJKLMNO\"\n",
       {"Error: alpha (global) postfix too long.", "Compiler error on line 3."}},
      {"LBL \"ABCDEFGHIJKLMNOP\"\n",
       {"Error: alpha (global) postfix too long.", "Compiler error on line 1."}},
      {">\"ABCDEFGHIJKLMNO\"\n",
       {"Error: alpha (global) postfix too long.", "Compiler error on line 1."}},
      {"APPEND \"ABCDEFGHIJKLMNO\"\n",
       {"Error: alpha (global) postfix too long.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 85\n", {"Error: invalid KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 31\n", {"Error: invalid KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 45\n", {"Error: invalid KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 91\n",
       {"Error: invalid syntax for KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 16\n",
       {"Error: invalid syntax for KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 1 1\n",
       {"Error: invalid syntax for KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 112\n",
       {"Error: invalid syntax for KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY\n",
       {"Error: invalid syntax for KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEX 11\n",
       {"Error: invalid syntax for KEY assignment.", "Compiler error on line 1."}},
      {"LBL \"AB\" KEY 11,x\n",
       {"Error: invalid syntax for KEY assignment.", "Compiler error on line 1."}},
      // Every other refusal says what is wrong, before the line of the error.
      {"XEQ \"AB\" KEY 11\n", {"Error: only LBL \"name\" takes a key assignment."}},
      {"LBL \"AB\" X\n", {"Error: [ X ] cannot follow the quoted operand here."}},
      {"LBL \"AB\" =11\n", {"Error: [ = ] cannot follow the quoted operand here."}},
      {"12345678901\n", {"Error: the mantissa of a number holds at most 10 digits."}},
      {"123456789.\n", {"Error: at most 8 digits may stand before a decimal point."}},
      {"1.2345678901\n", {"Error: the mantissa of a number holds at most 10 digits."}},
      {"1E123\n", {"Error: an exponent holds at most 2 digits."}},
      {"1 E3 ; c\n", {kExponentBlank}},  // a blank after an exponent digit
      {"2 E-3 ; c\n", {kExponentBlank}},
      {"1E- 3\n", {kExponentBlank}},
      {"1.2.3\n", {"Error: a second decimal point in the number."}},
      {"1..5\n", {"Error: a second decimal point in the number."}},
      {"..5\n", {"Error: a digit after a doubled point (.. is a point without digits)."}},
      {"1E3,5\n", {"Error: a decimal point in the exponent."}},
      {"1 5\n", {"Error: [ 5 ] cannot follow the number here."}},
      {"12 X\n",
       {"Error: [ X ] cannot follow the number; a listing with line numbers is read with /n."}},
      {"12345678X\n", {"Error: [ X ] cannot follow the number here."}},  // too long to be a word
      {"1,\n", {kCommaAlone}},
      {"1,,5\n", {kCommaAlone}},
      {"- 5\n", {"Error: [ 5 ] cannot follow the sign here."}},
      {"\"ABCDEFGHIJKLMNOP\"\n", {"Error: a text holds at most 15 bytes."}},  // 16 characters
      {"\"ABC\n", {kUnclosed}},
      {"\"ABC", {kUnclosed}},
      {"RCL 00\n'ABC\"\n", {kUnclosed, "Compiler error on line 2."}},
      {"\"AB\\\"\n", {kUnclosed}},
      {"\"" + std::string(61, 'A') + "\"\n",
       {"Error: at most 60 characters may stand between the quotes."}},
      {"\"AB\" C\n", {"Error: [ C ] cannot follow the text here."}},
      {"X\"AB\"\n", {"Error: a blank must stand between an instruction and its quoted operand."}},
      {"ABCDEFGHI\n", {"Error: an instruction name holds at most 8 characters."}},
      {"RCL ABCDEF\n", {"Error: a postfix holds at most 5 characters."}},
      {"RCL IND ABCD\n", {"Error: the word after IND holds at most 3 characters."}},
      {"RCL IND 05 X\n", {"Error: [ X ] cannot follow the instruction here."}},
      {"RCL\r 05\n", {"Error: only blanks or a comment may follow a CR in the line, not [ 0 ]."}},
      {"RCL 00,STO 01\n", {kCommaAlone}},
      {"RCL 00,\n", {kCommaAlone}},
      {"RCL 00\0\n"s, {"Error: [ \\00 ] cannot follow the instruction here."}},
      {"RCL 00\n", {kNoLineNumber}, opts(true)},
      {"10 RCL 00, STO 01\n", {kNoLineNumber}, opts(true)},
      {"10RCL 00\n", {"Error: a blank must follow the line number, not [ R ]."}, opts(true)},
      {"10 \nRCL 00\n", {kNoLineNumber, "Compiler error on line 2."}, opts(true)},
      {"RCL 00\n\fSTO 01\nFOO\n",
       {"Error: invalid or imcomplete instruction[ FOO ]",
        "If [ FOO ] is an external module function, use: [ XROM mm,ff ]",
        "Compiler error on line 4."}},
  };
  // Each case is taken by value because its expected lines may be completed inside the loop.
  for (ErrorCase c : cases) {
    SCOPED_TRACE(c.listing);
    // A search limited to position 0 is a test for a prefix: only an entry that begins with the
    // words counts as the line of the error.
    if (c.lines.back().rfind("Compiler error", 0) != 0)
      c.lines.push_back("Compiler error on line 1.");
    Compiled whole = compile_text(c.listing, c.options);
    EXPECT_EQ(whole.outcome, tarconv::LISTING_FAILED);
    EXPECT_EQ(whole.lines, c.lines);
    // One character at a time must give the same messages. The text quoted in brackets and the
    // line number have to survive any number of calls.
    EXPECT_EQ(compile_text(c.listing, c.options, 1).lines, c.lines);
  }
  // What was compiled before the error has gone out; no END follows it.
  EXPECT_EQ(hex_text(compile_text("RCL 00\nSTO 01\nFOO\n").program), "2031");
}

TEST(Compiler, ProgramIsCutBeforeTheBatchThatWouldOutgrowTheLimit) {
  // One-byte instructions with a global label at 65,400 and another that would end beyond
  // 65,532 bytes: the batch holding the second is dropped, the program ends within the limit,
  // and its END chains to the first label, the last one written.
  std::string listing;
  // The first label lands at 65,400 and ends at 65,406. The 124 one-byte instructions after it
  // bring the program to 65,530, so the 6 bytes of the second label would end at 65,536.
  for (int i = 0; i < 65400; ++i) listing += "+\n";
  listing += "LBL \"AB\"\n";
  for (int i = 0; i < 124; ++i) listing += "CLX\n";
  listing += "LBL \"CD\"\n";
  for (int i = 0; i < 5000; ++i) listing += "-\n";
  Compiled c = compile_text(listing);
  // The cut is no error: the outcome is still compiled and there is no message, so a caller learns
  // of it only from the size.
  ASSERT_EQ(c.outcome, tarconv::LISTING_COMPILED);
  EXPECT_TRUE(c.lines.empty());
  std::size_t body = c.program.size() - 3;
  // Only a range is checked, since where the cut falls depends on how the instructions were
  // grouped into batches. The lower bound shows that some of the instructions behind the first
  // label were kept.
  ASSERT_LE(body, static_cast<std::size_t>(tarconv::PROGRAM_BYTES_BEFORE_END));
  ASSERT_GT(body, 65406u);
  EXPECT_EQ(c.program.substr(65400, 6), bytes({0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42}));
  // Neither letter of the dropped name occurs in the filler, whose bytes are 40, 77 and 41, so
  // finding CD could only mean that the second label was written.
  EXPECT_EQ(c.program.find("CD"), std::string::npos);
  // The distance must be recomputed for the program as it was cut. If the dropped label had
  // already moved the start of the chain, the END would carry a link to a label that is not there.
  EXPECT_EQ(hex_text(c.program.substr(body)), hex_text(end_for(static_cast<long>(body - 65400))));
}

// The fixed seed makes each run repeat the same listings, so a failure can be reproduced.
TEST(Compiler, GarbageNeverCrashesOrHangs) {
  // Generated listings: random bytes, and random mixtures of the characters and words that
  // steer the state machine. Each compile ends, and an error names a line that exists.
  std::mt19937 random(7);
  // The fragments include halves of things: E2 94 is the append mark without its last byte, CE is
  // a Σ without its second, and a lone quote or backslash leaves a text or escape open.
  const std::vector<std::string> pieces = {
      "RCL",   " ",   "IND",  "05",       "\"",   "'",    ",",  ", ",  ";", "#", "\r",
      "\n",    "LBL", "KEY",  ":",        "=",    "-",    "+",  ".",   "E", "1", "XROM",
      "25,46", "\\",  "\xC3", "\xE2\x94", "\xCE", "\x1A", "\t", "\0"s, "T", ">", "A"};
  for (int round = 0; round < 3000; ++round) {
    std::string listing;
    int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) {
      // Even rounds use raw bytes, odd rounds the fragments. The options depend on the remainders
      // by 3 and 5, so both kinds of listing meet each of the four combinations of line numbers
      // and global letters.
      if (round % 2 == 0)
        listing += static_cast<char>(random() % 256);
      else
        listing += pieces[random() % pieces.size()];
    }
    Compiled c = compile_text(listing, opts(round % 3 == 0, round % 5 == 0), 1 + random() % 300);
    // This is the most a program can hold with its END: 65,532 bytes before it and 3 for the END
    // itself.
    ASSERT_LE(c.program.size(), 65535u);
    if (c.outcome == tarconv::LISTING_FAILED) {
      // This has to stop the test before the last line is read, because back() on an empty vector
      // is undefined.
      ASSERT_FALSE(c.lines.empty());
      int line = 0;
      ASSERT_EQ(std::sscanf(c.lines.back().c_str(), "Compiler error on line %d.", &line), 1)
          << c.lines.back();
      int lines = 1;
      // Newlines and form feeds both advance the compiler's line count, a CR does not. Starting
      // from 1 covers a last line without an end; the text may stop earlier at a 1A byte, so this
      // is an upper bound.
      for (char ch : listing) lines += ch == '\n' || ch == '\f';
      EXPECT_GE(line, 1);
      EXPECT_LE(line, lines);
    } else if (c.outcome == tarconv::LISTING_COMPILED) {
      EXPECT_GE(c.program.size(), 3u);
    }
  }
  // A long listing without a line end, and one long comment line.
  EXPECT_EQ(compile_text(std::string(100000, 'X')).lines,
            (std::vector<std::string>{"Error: an instruction name holds at most 8 characters.",
                                      "Compiler error on line 1."}));
  EXPECT_EQ(compile_text("; " + std::string(100000, 'X')).outcome, tarconv::LISTING_EMPTY);
}

}  // namespace
}  // namespace tarconv_test

namespace tarconv_test {
namespace {

// ---- Through tarconv, as a user runs it -------------------------------------------------------

TEST_F(TarconvRun, CompilesIntoEveryContainer) {
  // The RCL 00 behind END is there to be ignored: its byte 20 must not appear in any of the
  // containers below.
  put("prog.txt",
      "LBL \"AB\" KEY 11\r\n1.5 E-3\r\nSTO 00\r\n\"HI\"\r\nXEQ \"AB\"\r\nEND\r\nRCL 00\r\n");
  // The same 23 program bytes are expected in each format, so a difference between the checks can
  // only come from the container around them.
  const Bytes program = bytes({0xC0, 0x00, 0xF3, 0x01, 0x41, 0x42, 0x11, 0x1A, 0x15, 0x1B,
                               0x1C, 0x13, 0x30, 0xF2, 0x48, 0x49, 0x1E, 0xF2, 0x41, 0x42}) +
                        bytes({0xCC, 0x02, 0x0D});  // 20 = 2 * 7 + 6 bytes from the label
  auto out = lines({"/t=prog.txt", "/b"});
  EXPECT_EQ(out[0], "txt[ " + path("prog.txt") + " ] => bin[ " + path("prog.bin") + " ]");
  EXPECT_EQ(out[1], " .END. on line 6");
  EXPECT_EQ(out[2], " size[ 0017 ]  ( 23 bytes )");
  // The count is of bytes in the file, not in the program: the .bin file takes 128 for a program
  // of 23.
  EXPECT_EQ(out.back(), "128 bytes written.");
  EXPECT_EQ(get("prog.bin"), bin_file(program));
  run({"/t=prog.txt", "/d"});
  EXPECT_EQ(get("prog.dat"), dat_file(program));
  run({"/t=prog.txt", "/r"});
  EXPECT_EQ(get("prog.raw"), raw_file(program));
  // /k writes the bare program with nothing around it, which is why later tests use it when they
  // compare exact bytes.
  run({"/t=prog.txt", "/r=k.raw", "/k"});
  EXPECT_EQ(get("k.raw"), program);
  out = lines({"/t=prog.txt", "/p", "DEMO"});
  EXPECT_EQ(out[2], " name[ DEMO ]");
  EXPECT_EQ(get("prog.p41"), p41_file(program, "DEMO"));
  // No name is given here, so the image uses the listing's file name in capitals; the /p run above
  // takes DEMO from the command line instead.
  run({"/t=prog.txt", "/l"});
  EXPECT_EQ(get("prog.zor"), zor_image({{"PROG", program}}));
}

// Two things must start afresh for each listing: the memory that the last instruction was a
// number, which would put a 00 before the 2 in b.txt, and the position of the last label, which
// would give B a chain into A. A itself has a distance of 6 + 1 = 7, hence C0 01 0D.
TEST_F(TarconvRun, SeveralListingsGoIntoOneImageEachCompiledAfresh) {
  put("a.txt", "LBL \"A1\"\n1\n");
  put("b.txt", "2\n");  // no null in front: the number run does not carry over
  auto out = lines({"/t=*.txt", "/l=all.zor"});
  EXPECT_EQ(out.back(), std::to_string(256 * 5) + " bytes written.");
  EXPECT_EQ(get("all.zor"),
            zor_image({{"A", bytes({0xC0, 0x00, 0xF3, 0x00, 0x41, 0x31, 0x11, 0xC0, 0x01, 0x0D})},
                       {"B", bytes({0x12}) + kEnd}}));
}

TEST_F(TarconvRun, EmptyListingsLeaveNoOutput) {
  put("empty.txt", "; nothing but\r\n# comments\r\n\r\n");
  // The four names are checked in each round, so an output left behind by an earlier round would
  // be caught as well. The two lines expected are the heading and the byte count.
  for (const char* out : {"/r", "/b", "/l", "/p"}) {
    SCOPED_TRACE(out);
    auto said = lines({"/t=empty.txt", out});
    EXPECT_EQ(said.size(), 2u);
    EXPECT_EQ(said.back(), "0 bytes written.");
    for (const char* name : {"empty.raw", "empty.bin", "empty.zor", "empty.p41"})
      EXPECT_FALSE(exists(name));
  }
  // A file of zero bytes is refused before compiling, with a single error line and no byte count.
  // A file of comments, in contrast, is accepted and compiles to nothing.
  put("none.txt", "");
  EXPECT_EQ(lines({"/t=none.txt", "/r"}),
            std::vector<std::string>{"Error: empty input file: " + path("none.txt")});
  // An output that is no plain file (a pipe here, /dev/null elsewhere) is not deleted.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(lines({"/t=empty.txt", "/r=pipe"}, "y").back(), "0 bytes written.");
  struct stat st {};
  // stat returns 0 while the name still exists, which is what shows that cleaning up the empty
  // output left the pipe alone.
  EXPECT_EQ(stat(path("pipe").c_str(), &st), 0);
}

// The first two lines compile before the third fails, so a file is left with the bytes 20 31 under
// a size of zero. The reported 4 bytes are two for the size and two for the program.
TEST_F(TarconvRun, AnErrorEndsTheProgramWithSizeZero) {
  put("bad.txt", "RCL 00\nSTO 01\nRCL 99 X\n");
  auto out = lines({"/t=bad.txt", "/b"});
  EXPECT_EQ(out, (std::vector<std::string>{
                     "txt[ " + path("bad.txt") + " ] => bin[ " + path("bad.bin") + " ]",
                     "Error: unrecognized instruction[ RCL 99 X ]", "Compiler error on line 3.",
                     "4 bytes written."}));
  EXPECT_EQ(get("bad.bin"), bytes({0x00, 0x00, 0x20, 0x31}));  // what was compiled, no checksum
  run({"/t=bad.txt", "/p"});
  EXPECT_EQ(get("bad.p41"), program_entry("BAD", 0, 0) + bytes({0x20, 0x31}));
  put("worse.txt", "FOO\n");
  out = lines({"/t=worse.txt", "/d"});
  EXPECT_EQ(out[1], "Error: invalid or imcomplete instruction[ FOO ]");
  EXPECT_EQ(out.back(), "0 bytes written.");
  // When the first instruction already fails there is nothing to keep, and the output is removed
  // as it is for an empty listing.
  EXPECT_FALSE(exists("worse.dat"));
}

TEST_F(TarconvRun, LineNumbersAndGlobalLettersFromTheCommandLine) {
  put("n.txt", " 01 LBL \"A\"\r\n 02 GTO \"A\"\r\n");
  run({"/t=n.txt", "/r", "/k", "/n"});
  EXPECT_EQ(get("n.raw"), bytes({0xCF, 0x66, 0xD0, 0x00, 0x66}) + kEnd);
  // The next run writes the same name. Removing the file first ensures that the bytes read
  // afterwards come from that run and not from the one before.
  std::remove(path("n.raw").c_str());
  run({"/t=n.txt", "/r", "/k", "/n", "/g"});
  // With /g the label takes 5 bytes and the jump 3, a distance of 8. That is one register and 1
  // byte, so the END starts with C0 + 2 = C2, then 01.
  EXPECT_EQ(get("n.raw"),
            bytes({0xC0, 0x00, 0xF2, 0x00, 0x41, 0x1D, 0xF1, 0x41}) + bytes({0xC2, 0x01, 0x0D}));
  std::remove(path("n.raw").c_str());
  // Without /n the 01 is read as a number to compile, and the L behind it cannot continue one. The
  // message points to the missing switch.
  auto said = lines({"/t=n.txt", "/r", "/k"});  // numbers without /n
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said[1],
            "Error: [ L ] cannot follow the number; a listing with line numbers is read with /n.");
  EXPECT_EQ(said[2], "Compiler error on line 1.");
}

// ---- Round trips: de-compile, compile, the same bytes -----------------------------------------

// A program of every instruction the de-compiler writes in a form that reads back as the same
// bytes: every one-byte instruction, every prefix with every postfix (bar the short forms'
// duplicates), every XROM code, numbers, texts of every printable character (quotes,
// backslashes and append-mark look-alikes among them), append texts, jumps with texts, global
// labels, and the END chained to the last label.
Bytes exact_program() {
  Bytes p;
  // Holds no position until the label loop further down sets it. The END at the bottom relies on
  // at least one label having been added.
  std::size_t last_label = std::string::npos;
  auto add = [&](const Bytes& b) { p += b; };
  // The four loops cover instructions that stand alone: 40 to 8F, then the short labels 01 to 0F,
  // the short RCL and STO forms 20 to 3F, and the short jumps B1 to BF. The jumps carry a zero
  // distance because that is what the compiler writes.
  for (int b = 0x40; b <= 0x8F; ++b) add(bytes({b}));
  for (int b = 0x01; b <= 0x0F; ++b) add(bytes({b}));
  for (int b = 0x20; b <= 0x3F; ++b) add(bytes({b}));
  for (int b = 0xB1; b <= 0xBF; ++b) add(bytes({b, 0x00}));
  std::vector<int> prefixed;
  for (int b = 0x90; b <= 0x9F; ++b) prefixed.push_back(b);
  for (int b = 0xA8; b <= 0xAD; ++b) prefixed.push_back(b);
  for (int b : {0xCE, 0xCF, 0xAE}) prefixed.push_back(b);
  // Left out are the direct operands for which the compiler picks a short form: 90 05 is listed as
  // RCL 05 and would come back as 25. Indirect postfixes from 128 up stay in, as they have no
  // short form.
  for (int first : prefixed)
    for (int post = 0; post < 256; ++post)
      if (!((first == 0x90 || first == 0x91) && post < 16) && !(first == 0xCF && post < 15))
        add(bytes({first, post}));
  // Starts at 15 because GTO 00 to 14 compile to the two-byte form. XEQ has no such form, so its
  // loop starts at 0.
  for (int post = 15; post < 128; ++post) add(bytes({0xD0, 0x00, post}));
  for (int post = 0; post < 128; ++post) add(bytes({0xE0, 0x00, post}));
  // Eight first bytes with 256 second bytes each are the 2048 codes of modules 0 to 31 with
  // functions 0 to 63, named functions among them.
  for (int first = 0xA0; first <= 0xA7; ++first)
    for (int second = 0; second < 256; ++second) add(bytes({first, second}));
  // Numbers, with the null the compiler puts between two of them.
  add(bytes({0x11, 0x00, 0x12, 0x40}));
  // The closing 40 keeps this number from running into the next one, which would otherwise need a
  // null between them. The bytes read -1.5E-12.
  add(bytes({0x1C, 0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x11, 0x12, 0x40}));
  add(bytes(
      {0x11, 0x1A, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x10, 0x1B, 0x19, 0x19, 0x40}));
  // Five numbers in a row, each parted by a null: eight digits, .5, E5, E-3, and a 1 with an
  // exponent sign but no exponent digit.
  add(bytes({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x00, 0x1A, 0x15, 0x00,
             0x1B, 0x15, 0x00, 0x1B, 0x1C, 0x13, 0x00, 0x11, 0x1B, 0x1C, 0x40}));
  // Texts.
  std::string printable;
  for (int c = 0x20; c <= 0x7E; ++c) printable += static_cast<char>(c);
  std::vector<std::string> texts = {"",    "\"", "\\", "'",   ">A",  "|-", "->",
                                    "\\-", ">-", " A", ";#,", "A\\", "\\n"};
  // 95 printable characters cut at 15, the longest a text can be, give six full texts and one of
  // 5. Each character thus passes through a listing at least once.
  for (std::size_t at = 0; at < printable.size(); at += 15)
    texts.push_back(printable.substr(at, 15));
  // The texts that look like append marks must come back as plain ones, so the listing has to
  // write them in a way that does not turn >A into 7F 41.
  for (const std::string& t : texts) add(static_cast<char>(0xF0 + t.size()) + t);
  // The mark takes one of the 15 places, so the length byte starts from F1 and the longest text
  // here has 14 characters.
  for (const std::string& t : {std::string(), std::string("AB"), std::string(">A"),
                               std::string("\""), printable.substr(1, 14)})
    add(static_cast<char>(0xF1 + t.size()) + std::string("\x7F") + t);
  const std::string chars = "0123456789ABCDE";
  // The texts start with a digit, since a single letter such as A after GTO or XEQ would be read
  // as a local label and compile to other bytes.
  for (std::size_t n = 1; n <= 15; ++n)
    for (int lead : {0x1D, 0x1E, 0x1F})
      add(bytes({lead, static_cast<int>(0xF0 + n)}) + chars.substr(0, n));
  add(bytes({0x1E, 0xF3}) + "\"\\>");
  // The names avoid single letters A to J and a to e for the same reason. Their length byte starts
  // from F1 because it also counts the key byte.
  for (const std::string& name : {std::string("0"), std::string("K"), std::string("\"\\>"),
                                  chars.substr(0, 14), chars.substr(0, 2)}) {
    // Taken before the label is appended, so it points at the C0. After the loop it belongs to the
    // last name, 01, whose label has 6 bytes; with the 40 and 41 added below, the distance to the
    // END is 8.
    last_label = p.size();
    add(bytes({0xC0, 0x00, static_cast<int>(0xF1 + name.size()), 0x00}) + name);
  }
  add(bytes({0x40, 0x41}));
  uint8_t end[3];
  tarconv::end_bytes(static_cast<long>(p.size() - last_label), end);
  return p + Bytes(reinterpret_cast<const char*>(end), 3);
}

// Instructions whose listing reads back differently (short forms, lost jump distances and key
// comments, local-looking labels, unprintable characters, spare codes): compiled once, they
// must stay as they are.
Bytes ambiguous_program() {
  // For instance 90 05 and 25 are both listed as RCL 05, so the long form returns as the short
  // one, and the 12 in B3 12 is a jump distance that returns as 00.
  return bytes({0x90, 0x05, 0xCF, 0x05, 0xD0, 0x00, 0x05, 0xB3, 0x12, 0xD3, 0x45, 0x66, 0xE6, 0xE0,
                0x7B, 0xC1, 0x23, 0xF4, 0x0B, 0x41, 0x42, 0x43, 0x1D, 0xF1, 0x41, 0x1E, 0xF1, 0x61,
                0xC0, 0x00, 0xF2, 0x00, 0x41, 0xF3, 0x41, 0x0D, 0x42, 0xF3, 0x41, 0x7F, 0x42, 0x1F,
                0x41, 0xC0, 0x00, 0xF0, 0x1C, 0xB0, 0x05, 0xAF, 0x85, 0x1A, 0x40, 0x1A, 0x1B, 0x15,
                0x40, 0x11, 0x1C, 0x00, 0x00, 0x12, 0x1E, 0xF0, 0xCA, 0x00, 0x0D});
}

// Takes a program through both directions on disk. The files have fixed names within the fixture's
// directory, so each call has to clear them before use.
class RoundTrip : public TarconvRun {
 protected:
  // De-compiles `program` with `listing_options`, compiles the listing back (with /n when the
  // listing has line numbers, and `compile_options`), and returns the program.
  Bytes through_listing(const Bytes& program, const std::vector<std::string>& listing_options,
                        const std::vector<std::string>& compile_options = {}) {
    // Without this a run that failed to write its output could leave the file of an earlier call
    // in place, and the comparison would pass on old bytes.
    std::remove(path("p.raw").c_str());
    std::remove(path("p.txt").c_str());
    std::remove(path("back.raw").c_str());
    put("p.raw", raw_file(program));
    std::vector<std::string> args = {"/r=p.raw", "/t=p.txt"};
    args.insert(args.end(), listing_options.begin(), listing_options.end());
    run(args);
    args = {"/t=p.txt", "/r=back.raw", "/k"};
    // Only /n is handed on, because it changes how the listing must be read. The other listing
    // options affect the listing alone, and what they produce has to compile without a switch.
    for (const std::string& o : listing_options)
      if (o == "/n") args.push_back(o);
    args.insert(args.end(), compile_options.begin(), compile_options.end());
    auto said = lines(args);
    // Because of /k the file is just the program, so the reported count can be checked against its
    // size. A compile error would show in the comparison of bytes made by the caller.
    EXPECT_EQ(said.back(), std::to_string(get("back.raw").size()) + " bytes written.");
    return get("back.raw");
  }
};

TEST_F(RoundTrip, EveryExactFormComesBackAsTheSameBytes) {
  const Bytes program = exact_program();
  // Keeps the generated program within what a raw file and the compiler can take; a longer one
  // would be cut and fail for the wrong reason.
  ASSERT_LT(program.size(), 65535u);
  for (const auto& options :
       std::vector<std::vector<std::string>>{{}, {"/n"}, {"/a"}, {"/x"}, {"/a", "/n", "/x"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    Bytes back = through_listing(program, options);
    // Equal sizes are required first, which makes the index into both programs valid. The bytes
    // are then compared one by one so that a failure names the first differing position instead of
    // printing two programs of many thousand bytes.
    ASSERT_EQ(back.size(), program.size());
    for (std::size_t i = 0; i < program.size(); ++i)
      ASSERT_EQ(static_cast<uint8_t>(back[i]), static_cast<uint8_t>(program[i])) << "at byte " << i;
  }
}

TEST_F(RoundTrip, LonePointsUnprintableTextsTenDigitsAndKeysComeBack) {
  // A lone 1A needs a spelling of its own, since a single point compiles to the digit 11; two
  // points give back 1A. The last program has two labels with keys, and its distance of 5 is the
  // length of the second.
  const Bytes programs[] = {
      bytes({0x1A}) + kEnd,
      bytes({0x1C, 0x1A, 0x00, 0x1A, 0x1B, 0x15, 0x00, 0x11}) + kEnd,
      bytes({0xF2, 0x00, 0x08, 0xF4, 0x7F, 0x41, 0x8D, 0x7F, 0x1E, 0xF2, 0x0D, 0x04}) + kEnd,
      bytes({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x10}) + kEnd,
      bytes({0xC0, 0x00, 0xF3, 0x21, 0x41, 0xE4, 0xC0, 0x00, 0xF2, 0x09, 0x41}) + end_for(5),
  };
  for (const Bytes& program : programs) {
    for (const auto& options : std::vector<std::vector<std::string>>{{}, {"/n", "/a"}}) {
      SCOPED_TRACE(hex_text(program) + ::testing::PrintToString(options));
      EXPECT_EQ(hex_text(through_listing(program, options)), hex_text(program));
    }
  }
}

TEST_F(RoundTrip, AmbiguousFormsSettleAfterOneCompile) {
  for (const auto& options : std::vector<std::vector<std::string>>{{}, {"/n"}, {"/a", "/x"}}) {
    for (const auto& global : std::vector<std::vector<std::string>>{{}, {"/g"}}) {
      SCOPED_TRACE(::testing::PrintToString(options) + ::testing::PrintToString(global));
      // The first trip may change bytes, so its result is compared with nothing. It serves as the
      // input of the second trip, which must return it unchanged under the same options.
      Bytes first = through_listing(ambiguous_program(), options, global);
      // A result of just an END would also come back unchanged, and the check below would then
      // prove nothing.
      ASSERT_GT(first.size(), 3u);
      EXPECT_EQ(hex_text(through_listing(first, options, global)), hex_text(first));
    }
  }
}

}  // namespace
}  // namespace tarconv_test
