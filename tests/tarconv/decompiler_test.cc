// The de-compiler: byte sequences and their exact listing lines, fed whole and in pieces, and a
// generated program holding every instruction form, run through tarconv.
#include "tarconv/decompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_runs.h"
#include "tarconv/instruction_table.h"
#include "tarconv_fixture.h"

namespace tarconv_test {
namespace {

using tarconv::DecompilerOptions;

// De-compiles `program` feeding `piece` bytes per call into buffers of `room` bytes.
std::string listing(const Bytes& program, const DecompilerOptions& o, std::size_t piece = 1 << 20,
                    std::size_t room = tarconv::LISTING_BUFFER_BYTES,
                    std::vector<std::string>* buffers = nullptr) {
  DecompileRun run;
  run.options = o;
  run.room = room;
  run.piece = [piece] { return piece; };
  if (buffers != nullptr)
    run.on_buffer = [buffers](const char* text, std::size_t n) { buffers->emplace_back(text, n); };
  return decompile_program(program, run).listing;
}

// The defaults match a run without /n, /a or /x. Here xrom true means names: A6,6E lists as X<>F,
// and with false as XROM 25,46.
DecompilerOptions opts(bool numbers = false, bool append = false, bool xrom = true) {
  DecompilerOptions o;
  o.line_numbers = numbers;
  o.append_style = append;
  o.xrom_names = xrom;
  return o;
}

struct ListingCase {
  Bytes program;
  std::string text;  // lines joined, each ended by CR LF
  DecompilerOptions options = opts();
};

std::string crlf(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Each row is a program of its own and needs no END. At the end of the input an open number such
// as 11 is closed into a line, and a text cut short, F3,41, becomes a comment line with its bytes.
// Bytes after an END give no line, as the 41,42 after C0,00,0D show.
TEST(Decompiler, EveryClassGivesItsLine) {
  // Many lines follow from arithmetic on the bytes. A digit is 10 hex plus its value, 1A the
  // point, 1B the exponent, 1C a minus, and a null splits two numbers. In a postfix the top bit
  // means IND: 85 is IND 05. An XROM pair holds module * 64 + function in its low 11 bits: A6,6E
  // gives 66E hex, 1646, which is 25 * 64 + 46. After C0,00 the low half of Fn counts the key byte
  // and the name, so F4,0B is followed by three characters.
  const ListingCase cases[] = {
      {bytes({0x01, 0x0F, 0x20, 0x2F, 0x30, 0x3F}),
       crlf({"LBL 00", "LBL 14", "RCL 00", "RCL 15", "STO 00", "STO 15"})},
      {bytes({0x40, 0x4E, 0x71, 0x8F}), crlf({"+", "P-R", "X<>Y", "ADV"})},
      {bytes({0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x13, 0x40}), crlf({"1.5 E-3", "+"})},
      {bytes({0x11, 0x00, 0x12, 0x11, 0x12}), crlf({"1", "212"})},
      {bytes({0x11, 0x00, 0x00, 0x40}), crlf({"1", "+"})},
      {bytes({0x25, 0x90, 0x05}), crlf({"RCL 05", "RCL 05"})},
      {bytes({0x90, 0x85, 0x91, 0x75, 0x9F, 0x65, 0x98, 0x63, 0x96, 0xFF}),
       crlf({"RCL IND 05", "STO M", "TONE 101", "VIEW 99", "ISG IND e"})},
      {bytes({0xA8, 0x00, 0xAD, 0x8A, 0xCE, 0x03, 0xCF, 0x66, 0xCF, 0x7B, 0xCF, 0x70}),
       crlf({"SF 00", "FC? IND 10", "X<> 03", "LBL A", "LBL a", "LBL T"})},
      {bytes({0xAE, 0x05, 0xAE, 0x85, 0xAE, 0x7F}),
       crlf({"GTO IND 05", "XEQ IND 05", "GTO IND e"})},
      {bytes({0xB1, 0x00, 0xBF, 0x12, 0xD0, 0x00, 0x05, 0xD3, 0x45, 0xE6, 0xE0, 0x00, 0x7B}),
       crlf({"GTO 00", "GTO 14", "GTO 05", "GTO A", "XEQ a"})},
      {bytes({0xA6, 0x6E, 0xA6, 0x41, 0xA6, 0x70, 0xA6, 0x9E, 0xA6, 0xA3, 0xA1, 0x43, 0xA5, 0xF8}),
       crlf({"X<>F", "ALENG", "XROM 25,48", "XROM 26,30", "SWPT", "XROM 05,03", "XROM 23,56"})},
      {bytes({0xA6, 0x6E, 0xA6, 0xA3}), crlf({"XROM 25,46", "XROM 26,35"}),
       opts(false, false, false)},
      {bytes({0xB0, 0x05, 0xAF, 0x05, 0xAF, 0x85}),
       crlf({";GTO __ (SPARE)  ;B0,05", ";GTO IND __ (SPARE)  ;AF,05",
             ";XEQ IND __ (SPARE)  ;AF,85"})},
      {bytes({0xC0, 0x00, 0xF4, 0x0B, 0x41, 0x42, 0x43, 0xC0, 0x00, 0xF3, 0x21, 0x41, 0x42}),
       crlf({"LBL \"ABC\"  ; Key: -31",
             "LBL \"AB\" KEY 13"})},  // only a key the compiler takes is written as KEY
      {bytes({0xC0, 0x00, 0xF3, 0x00, 0x58, 0x59, 0xC1, 0x00, 0xF3, 0x01, 0x41, 0x0D}),
       crlf({"LBL \"XY\"", "LBL \"A\\0D\" KEY 11"})},
      {bytes({0xC0, 0x00, 0xF0, 0xC0, 0x00, 0xF1, 0x0B}),
       crlf({"LBL \"\"  ;C0,00,F0", "LBL \"\"  ;C0,00,F1,0B Key: -31"})},
      {bytes({0xC0, 0x00, 0xF1, 0x21}), crlf({"LBL \"\" KEY 13  ;C0,00,F1,21"})},
      {bytes({0xF0, 0xF3, 0x41, 0x0D, 0x42, 0xF2, 0x48, 0x49, 0xF1, 0x22}),
       crlf({"\"\"  ;F0", "\"A\\0DB\"", "\"HI\"",
             "\"\\\"\""})},  // bytes beyond ASCII as hex escapes
      // Quotes, backslashes and a first character that would read as the append mark are
      // written so that the compiler reads the same bytes back, in the comment too.
      {bytes({0xF3, 0x5C, 0x6E, 0x22, 0xF2, 0x3E, 0x41, 0xF3, 0x7C, 0x2D,
              0x3E, 0xF2, 0x2D, 0x3E, 0xF2, 0x41, 0x3E, 0xF3, 0x22, 0x0D,
              0x5C, 0x1E, 0xF2, 0x3E, 0x22, 0xF3, 0x7F, 0x3E, 0x41}),
       crlf({"\"\\\\n\\\"\"", "\"\\3EA\"", "\"\\7C->\"", "\"\\2D>\"", "\"A>\"", "\"\\\"\\0D\\\\\"",
             "XEQ \"\\3E\\\"\"", ">\"\\3EA\""})},
      {bytes({0xF1, 0x7F, 0xF3, 0x7F, 0x41, 0x42, 0xF3, 0x41, 0x7F, 0x42, 0xF3, 0x7F, 0x41, 0x01}),
       crlf({">\"\"", ">\"AB\"", "\"A\\7FB\"", ">\"A\\01\""})},
      {bytes({0xF1, 0x7F, 0xF3, 0x7F, 0x41, 0x42}),
       crlf({"\"\xC3\"",
             "\"\xC3"
             "AB\""}),
       opts(false, true)},
      {bytes({0x1D, 0xF3, 0x41, 0x42, 0x43, 0x1E, 0xF0, 0x1F, 0x41, 0x1E, 0xF2, 0x7F, 0x41}),
       crlf({"GTO \"ABC\"", "XEQ \"\"  ;1E,F0", "W \"\"  ;1F,41", "XEQ \"\\7FA\""})},
      {bytes({0x40, 0xC0, 0x00, 0x0D, 0x41, 0x42}), crlf({"+", "END"})},
      {bytes({0x11, 0x12, 0xC0, 0x00, 0x0D}), crlf({"12", "END"})},
      {bytes({0x40, 0xF3, 0x41}), crlf({"+", ";INCOMPLETE  ;F3,41"})},
      {bytes({0x40, 0x11}), crlf({"+", "1"})},
      {bytes({0xC0, 0x00, 0xF4, 0x0B, 0x41, 0x42, 0x43, 0x11, 0x1A, 0x15, 0x1B, 0x1C, 0x13,
              0x30, 0xF2, 0x48, 0x49, 0x1E, 0xF3, 0x41, 0x42, 0x43, 0xC0, 0x00, 0x0D}),
       crlf({" 01 LBL \"ABC\"  ; Key: -31", " 02 1.5 E-3", " 03 STO 00", " 04 \"HI\"",
             " 05 XEQ \"ABC\"", " 06 END"}),
       opts(true)},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(listing(c.program, c.options), c.text);
    // One byte per call makes the de-compiler carry its state from call to call: 1D,F3,41,42,43
    // arrives in five. The text must not depend on the piece or on the room.
    EXPECT_EQ(listing(c.program, c.options, 1, tarconv::LISTING_LINE_MAX), c.text);  // byte by byte
  }
}

TEST(Decompiler, LineNumbersChangeFormatAtHundredAndWrapAfter1999) {
  std::string text = listing(functions_program(2001), opts(true));
  std::vector<std::string> lines = split_lines(text);
  ASSERT_EQ(lines.size(), 2001u);
  EXPECT_EQ(lines[98].substr(0, 4), " 99 ");
  EXPECT_EQ(lines[99].substr(0, 4), "100 ");
  EXPECT_EQ(lines[1998].substr(0, 5), "1999 ");
  EXPECT_EQ(lines[1999].substr(0, 4), " 01 ");
  EXPECT_EQ(lines[2000].substr(0, 4), " 02 ");
}

TEST(Decompiler, ItemsAreNeverSplitBetweenBuffers) {
  // Exponent bytes with nothing between them stay in one number entry, so 600 of them make a
  // single line of 1200 characters plus CR LF, and the buffer has to be handed back in mid-line.
  Bytes exponents(600, '\x1B');
  std::vector<std::string> buffers;
  std::string whole = listing(exponents, opts(), 7, tarconv::LISTING_LINE_MAX, &buffers);
  std::string want;
  for (int i = 0; i < 600; ++i) want += " E";
  EXPECT_EQ(whole, want + "\r\n");
  ASSERT_GT(buffers.size(), 4u);
  // An exponent is written as a space and an E. A buffer ending on the space would have split the
  // pair, so only an E or a finished CR LF may come last.
  for (const std::string& b : buffers)
    EXPECT_TRUE(b.back() == 'E' || b == "\r\n" || b.substr(b.size() - 2) == "\r\n");
  // Whole lines too: a full buffer returns before a line that does not fit.
  Bytes labels;
  for (int i = 0; i < 40; ++i)
    labels += bytes({0xC0, 0x00, 0xF6, 0x01, 0x41, 0x42, 0x43, 0x44, 0x0D});
  buffers.clear();
  // The 40 labels of nine bytes fit in one piece of 1000, so a return before the end comes from a
  // full buffer and not from lack of input.
  std::string text = listing(labels, opts(true), 1000, tarconv::LISTING_LINE_MAX, &buffers);
  for (const std::string& b : buffers) EXPECT_EQ(b.substr(b.size() - 2), "\r\n");
  EXPECT_EQ(text, listing(labels, opts(true)));
}

TEST(InstructionWalk, FindsEveryInstructionsEnd) {
  struct WalkCase {
    Bytes code;
    std::vector<std::size_t> lengths;  // of the instructions in order
    bool ends;                         // the last one is an END
  };
  // The rows hide misleading bytes in operands. F2,C0,00 is a text of two bytes, 90,C0 a register
  // form and D0,C0,0D a three-byte GTO, so none of these C0 bytes begins a label or an END. After
  // a leading C0 the third byte decides: F0 or F3 makes a label. Digits and nulls count as
  // one-byte instructions here, though a listing joins digits into one line.
  const WalkCase cases[] = {
      {bytes({0x1D, 0xF3, 0x41, 0x42, 0x43, 0x1D, 0x41, 0x1E, 0xF0}), {5, 2, 2}, false},
      {bytes({0xC0, 0x00, 0xF0, 0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42, 0xCD, 0xFF, 0x0D}),
       {3, 6, 3},
       true},
      {bytes({0xF0, 0xF2, 0xC0, 0x00, 0x00, 0x11, 0x90, 0xC0, 0xD0, 0xC0, 0x0D}),
       {1, 3, 1, 1, 2, 3},
       false},
      {bytes({0xAF, 0x01, 0xB0, 0x02, 0xCE, 0x03, 0xA7, 0xFF, 0xE0, 0x01, 0x02}),
       {2, 2, 2, 2, 3},
       false},
  };
  for (const WalkCase& c : cases) {
    tarconv::InstructionWalk walk;
    std::vector<std::size_t> lengths;
    std::size_t begun = 0;
    bool ended = false;
    for (std::size_t i = 0; i < c.code.size(); ++i) {
      int e = tarconv::walk_byte(&walk, static_cast<uint8_t>(c.code[i]));
      // The result is a set of flags, and a one-byte instruction raises both of these on the same
      // byte. Taking the start first gives it the length 1.
      if (e & tarconv::WALK_BEGIN) begun = i;
      if (e & tarconv::WALK_COMPLETE) lengths.push_back(i - begun + 1);
      // Overwritten on every byte, so after the loop it tells about the last byte alone, as ends
      // wants.
      ended = (e & tarconv::WALK_END) != 0;
    }
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(ended, c.ends);
    EXPECT_FALSE(tarconv::walk_in_instruction(walk));
  }
}

TEST(ModuleFunctions, ListsHoldEveryNameInTheirFixedOrder) {
  auto main_list = tarconv::module_functions_main();
  auto short_list = tarconv::module_functions_short();
  ASSERT_EQ(main_list.size(), 353u);
  ASSERT_EQ(short_list.size(), 8u);
  // The order in which the list is searched, which is not numeric. It matters for shared names:
  // DDL is both 23,56 and 22,15.
  const int order[] = {25, 26, 29, 28, 23, 17, 18, 22, 24, 27};
  std::size_t at = 0;
  for (int module : order) {
    // Starting at 0 and asking for a strictly greater number rules out function 0, duplicates and
    // disorder inside a module. The index at runs on from module to module.
    int last = 0;
    for (; at < main_list.size() && main_list[at].module == module; ++at) {
      EXPECT_GT(main_list[at].function, last);
      last = main_list[at].function;
    }
  }
  EXPECT_EQ(at, main_list.size());
  // The first DDL in search order is module 23's.
  for (const auto& f : main_list) {
    if (std::string(f.name) == "DDL") {
      EXPECT_EQ(f.module, 23);
      EXPECT_EQ(f.function, 56);
      break;
    }
  }
  struct Named {
    int module, function;
    const char* name;
  };
  for (Named n :
       {Named{17, 1, "CLIPUU"}, Named{17, 39, "YAXISO"}, Named{18, 4, "NEWPLOT"},
        Named{18, 20, "BCXS"}, Named{22, 61, "X<>FLAG"}, Named{22, 15, "DDL"}, Named{23, 62, "UNT"},
        Named{23, 50, "XREFCL"}, Named{24, 20, "Y-AX"}, Named{25, 46, "X<>F"},
        Named{25, 62, "X>=NN?"}, Named{26, 35, "SWPT"}, Named{27, 6, "WNDTST"},
        Named{28, 30, "IND"}, Named{28, 41, "TRIGGER"}, Named{29, 25, "FMT"}})
    EXPECT_STREQ(tarconv::module_function_name(n.module, n.function), n.name);
  // A pair without a name gives a null pointer, which is why A6,70 lists as XROM 25,48 above even
  // with names on.
  EXPECT_EQ(tarconv::module_function_name(25, 48), nullptr);
  EXPECT_EQ(tarconv::module_function_name(23, 8), nullptr);
  EXPECT_EQ(short_list[7].module, 27);
  EXPECT_STREQ(short_list[5].name, "Y?");
}

TEST(KeyAssignment, DecodesShiftedAndUnshiftedKeys) {
  // The byte is (column - 1) * 16 + row, plus 8 for a shifted key. 0B is 3 + 8: shifted, row 3,
  // column 1, listed as -31. Shifted row 8 carries into the upper half: in column 5 it is 64 + 8 +
  // 8 = 80, hex 50.
  struct KeyCase {
    int byte;
    bool shifted;
    int row, column;
  };
  for (KeyCase k :
       {KeyCase{0x0B, true, 3, 1}, KeyCase{0x21, false, 1, 3}, KeyCase{0x01, false, 1, 1},
        KeyCase{0x09, true, 1, 1}, KeyCase{0x48, false, 8, 5}, KeyCase{0x50, true, 8, 5}}) {
    auto d = tarconv::key_decode(static_cast<uint8_t>(k.byte));
    EXPECT_TRUE(d.assigned);
    EXPECT_EQ(d.shifted, k.shifted) << k.byte;
    EXPECT_EQ(d.row, k.row) << k.byte;
    EXPECT_EQ(d.column, k.column) << k.byte;
    EXPECT_EQ(tarconv::key_encode(k.row, k.column, k.shifted), k.byte);
  }
  EXPECT_FALSE(tarconv::key_decode(0).assigned);
}

// ---- A generated program with every instruction form, through tarconv ------------------------

const char* const kFunctionNames[80] = {
    "+",    "-",    "*",     "/",    "X<Y?",  "X>Y?", "X<=Y?", "S+",    "S-",     "HMS+",
    "HMS-", "MOD",  "%",     "%CH",  "P-R",   "R-P",  "LN",    "X^2",   "SQRT",   "Y^X",
    "CHS",  "E^X",  "LOG",   "10^X", "E^X-1", "SIN",  "COS",   "TAN",   "ASIN",   "ACOS",
    "ATAN", "DEC",  "1/X",   "ABS",  "FACT",  "X#0?", "X>0?",  "LN1+X", "X<0?",   "X=0?",
    "INT",  "FRC",  "D-R",   "R-D",  "HMS",   "HR",   "RND",   "OCT",   "CLS",    "X<>Y",
    "PI",   "CLST", "R^",    "RDN",  "LASTX", "CLX",  "X=Y?",  "X#Y?",  "SIGN",   "X<=0?",
    "MEAN", "SDEV", "AVIEW", "CLD",  "DEG",   "RAD",  "GRAD",  "ENTER", "STOP",   "RTN",
    "BEEP", "CLA",  "ASHF",  "PSE",  "CLRG",  "AOFF", "AON",   "OFF",   "PROMPT", "ADV"};

std::string postfix(int p) {
  // The top bit is left to the caller, which turns it into IND or, after AE, into the choice of
  // GTO or XEQ.
  p &= 0x7F;
  if (p < 100)
    return std::string(1, static_cast<char>('0' + p / 10)) + static_cast<char>('0' + p % 10);
  if (p < 102) return std::to_string(p);
  // 102 to 127 index the 26 letters exactly. 75 hex is 117, index 15, so M; FF loses its top bit
  // and gives e.
  return std::string(1, "ABCDEFGHIJTZYXLMNOPQRabcde"[p - 102]);
}

// Program bytes and expected lines grow side by side, one line for each instruction, so want can
// also be used by index for the numbered listing. Number digits are left out, as neighbouring ones
// would share a line.
TEST_F(TarconvRun, GeneratedProgramListsEveryForm) {
  const char* const prefixes[] = {"RCL ", "STO ", "ST+ ",  "ST- ",  "ST* ",  "ST/ ",
                                  "ISG ", "DSE ", "VIEW ", "SREG ", "ASTO ", "ARCL ",
                                  "FIX ", "SCI ", "ENG ",  "TONE "};
  const char* const flags[] = {"SF ", "CF ", "FS?C ", "FC?C ", "FS? ", "FC? "};
  Bytes program;
  std::vector<std::string> want;
  for (int b = 0x40; b <= 0x8F; ++b) {
    program += static_cast<char>(b);
    want.push_back(kFunctionNames[b - 0x40]);
  }
  auto prefixed = [&](int first, const std::string& name) {
    for (int p = 0; p < 256; ++p) {
      program += bytes({first, p});
      want.push_back(name + (p & 0x80 ? "IND " : "") + postfix(p));
    }
  };
  for (int i = 0; i < 16; ++i) prefixed(0x90 + i, prefixes[i]);
  for (int i = 0; i < 6; ++i) prefixed(0xA8 + i, flags[i]);
  prefixed(0xCE, "X<> ");
  prefixed(0xCF, "LBL ");
  // AE needs its own loop because both halves are indirect: 05 gives GTO IND 05 and 85 gives XEQ
  // IND 05.
  for (int p = 0; p < 256; ++p) {
    program += bytes({0xAE, p});
    want.push_back(std::string(p & 0x80 ? "XEQ IND " : "GTO IND ") + postfix(p));
  }
  for (auto list : {tarconv::module_functions_main(), tarconv::module_functions_short()}) {
    for (const auto& f : list) {
      uint8_t x[2];
      tarconv::xrom_encode(f.module, f.function, x);
      program += bytes({x[0], x[1]});
      char numbers[16];
      std::snprintf(numbers, sizeof numbers, "XROM %02d,%02d", f.module, f.function);
      // Only functions of modules 25 and 26 are expected by name. 23,56 has the name DDL but comes
      // out as XROM 23,56.
      want.push_back(f.module == 25 || f.module == 26 ? f.name : numbers);
    }
  }
  for (int n = 1; n <= 15; ++n) {
    std::string chars;
    for (int i = 0; i < n; ++i) chars += static_cast<char>('A' + i);
    program += static_cast<char>(0xF0 + n) + chars;
    want.push_back("\"" + chars + "\"");
    for (int j = 0; j < 3; ++j) {
      program += static_cast<char>(0x1D + j) + std::string(1, static_cast<char>(0xF0 + n)) + chars;
      want.push_back(std::string(j == 0 ? "GTO" : j == 1 ? "XEQ" : "W") + " \"" + chars + "\"");
    }
    // In a label Fn counts the key byte too, leaving n - 1 characters of name. With n = 1 the name
    // would be empty, and such a label is listed with its bytes in a comment.
    if (n >= 2) {
      program +=
          bytes({0xC0, 0x00, 0xF0 + n, 0x00}) + chars.substr(0, static_cast<std::size_t>(n - 1));
      want.push_back("LBL \"" + chars.substr(0, static_cast<std::size_t>(n - 1)) + "\"");
    }
  }
  program += kEnd;
  want.push_back("END");
  put("all.raw", program);
  ProgramResult r = run({"/r=all", "/t"});
  std::string text = get("all.txt");
  std::string expected;
  for (const std::string& w : want) expected += w + "\r\n";
  EXPECT_EQ(text, expected);
  EXPECT_NE(r.out.find(std::to_string(expected.size()) + " bytes written."), std::string::npos);
  // With /n every line carries its number; more than 1999 lines wrap to 1 again.
  run({"/r=all", "/t=num.txt", "/n"});
  std::vector<std::string> numbered = split_lines(get("num.txt"));
  ASSERT_EQ(numbered.size(), want.size());
  EXPECT_EQ(numbered[0], " 01 +\r");
  EXPECT_EQ(numbered[1999], " 01 " + want[1999] + "\r");
  EXPECT_EQ(numbered[2097], " 99 " + want[2097] + "\r");
  EXPECT_EQ(numbered[2098], "100 " + want[2098] + "\r");
}

TEST_F(TarconvRun, EveryContainerDecompilesAndOptionsReachTheListing) {
  // The 40 after kEnd must not reach the listing, whatever the container. The leading 7F gives the
  // append mark, and the null keeps 1 and 2 on separate lines.
  const Bytes program =
      bytes({0xF3, 0x7F, 0x41, 0x42, 0xA6, 0x6E, 0x11, 0x00, 0x12}) + kEnd + bytes({0x40});
  const std::string plain = crlf({">\"AB\"", "X<>F", "1", "2", "END"});
  put("p.raw", program);
  put("p.bin", bin_file(program));
  put("p.dat", dat_file(program));
  put("p.p41", p41_file(program, "P"));
  put("p.zor", zor_image({{"P", program}}));
  for (const char* in : {"/r=p.raw", "/b=p.bin", "/d=p.dat", "/p=p.p41", "/l=p.zor"}) {
    SCOPED_TRACE(in);
    std::vector<std::string> args = {in, "/t=out.txt"};
    if (in[1] == 'l') args.push_back("P");
    auto out = lines(args);
    EXPECT_EQ(out.back(), std::to_string(plain.size()) + " bytes written.");
    EXPECT_EQ(get("out.txt"), plain);
    // Without this, a run that wrote nothing could pass on the previous container's file.
    std::remove(path("out.txt").c_str());
  }
  run({"/r=p.raw", "/t=opt.txt", "/a", "/n", "/x"});
  // The literal is split after the C3 escape because A and B are hex digits and would be read as
  // part of it. /a puts that byte inside the quotes in place of the > before them.
  EXPECT_EQ(get("opt.txt"), crlf({" 01 \"\xC3"
                                  "AB\"",
                                  " 02 XROM 25,46", " 03 1", " 04 2", " 05 END"}));
  EXPECT_EQ(lines({"/r=p.raw", "/t=x.txt", "NAME"})[0], "RAW Format:");
}

}  // namespace
}  // namespace tarconv_test
