// The program containers, run through tarconv: every conversion byte by byte against the
// layouts, the size edge cases, the end scan, and every header and label-block message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarconv_fixture.h"

namespace tarconv_test {
namespace {

// LBL "AB", a number, a text holding C0 00 0D (not an END), an empty text, END, then junk.
const Bytes kProgram = bytes({0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42, 0x11, 0x1A, 0x15, 0xF3,
                              0xC0, 0x00, 0x0D, 0xF0, 0x1D, 0xF0, 0x25, 0xC1, 0x12, 0x0D});

// One file format under test: the letter builds the options ("b" gives "/b"), the extension names
// the files, and make builds the complete expected file around a bare program. The tests use make
// both to write inputs and to compare outputs.
struct Container {
  const char* letter;
  const char* ext;
  Bytes (*make)(const Bytes& program);
};

// Thin wrappers give every builder the same signature, so that it fits the function pointer in
// Container.
Bytes as_bin(const Bytes& p) { return bin_file(p); }
Bytes as_dat(const Bytes& p) { return dat_file(p); }
Bytes as_raw(const Bytes& p) { return raw_file(p); }
// P41 and ZOR files store a name. It is fixed as PROG here, so the conversions must arrive at that
// same name for the bytes to match.
Bytes as_p41(const Bytes& p) { return p41_file(p, "PROG"); }
Bytes as_zor(const Bytes& p) { return zor_image({{"PROG", p}}); }

// The loops tell a container from its partner by its address in this array, and
// MalformedInputsEndCleanly picks entries with round % 5, so its size must change together with
// that 5.
const Container kContainers[] = {
    {"b", "bin", as_bin}, {"d", "dat", as_dat}, {"r", "raw", as_raw},
    {"p", "p41", as_p41}, {"l", "zor", as_zor},
};

using Containers = TarconvRun;

// The program is PROG in every container that holds a name; a name argument goes only where the
// action takes one.
std::vector<std::string> with_name(const Container& from, const Container& to,
                                   std::vector<std::string> args) {
  char f = from.letter[0], t = to.letter[0];
  // An image as source needs the name to select a program. A P41 source brings its own name, so
  // only the nameless sources get one when the target is P41 or ZOR: b to p adds PROG, p to l does
  // not.
  if (f == 'l' || (f != 'p' && (t == 'l' || t == 'p'))) args.push_back("PROG");
  return args;
}

// No name argument is passed here, unlike in the round trips. The PROG inside the P41 and ZOR
// results has to come from the file name prog in upper case.
TEST_F(Containers, EveryConversionWritesTheLayoutByteForByte) {
  for (const Container& from : kContainers) {
    for (const Container& to : kContainers) {
      if (&from == &to) continue;
      SCOPED_TRACE(std::string(from.ext) + " => " + to.ext);
      put(std::string("prog.") + from.ext, from.make(kProgram));
      ProgramResult r =
          run({std::string("/") + from.letter + "=prog", std::string("/") + to.letter});
      EXPECT_EQ(get(std::string("prog.") + to.ext), to.make(kProgram)) << r.out;
      // The next pair uses the same base name, so both files go now; otherwise a leftover output
      // could pass for the result of a conversion that wrote nothing.
      std::remove(path(std::string("prog.") + to.ext).c_str());
      std::remove(path(std::string("prog.") + from.ext).c_str());
    }
  }
}

// Converts a to b and back to a with each ordered pair of different containers, then compares the
// complete files, headers and trailers included.
TEST_F(Containers, RoundTripsThroughEveryPairKeepTheProgram) {
  // Bytes after the END are cut on the first pass; from then on every pass keeps the program.
  const Bytes program = kProgram.substr(0, kProgram.size() - 3) + functions_program(300) + kEnd;
  for (const Container& a : kContainers) {
    for (const Container& b : kContainers) {
      if (&a == &b) continue;
      SCOPED_TRACE(std::string(a.ext) + " => " + b.ext + " => " + a.ext);
      put(std::string("first.") + a.ext, a.make(program));
      run(with_name(
          a, b,
          {std::string("/") + a.letter + "=first", std::string("/") + b.letter + "=mid." + b.ext}));
      // The way back names its input without an extension, so it also depends on the extension
      // that goes with the option letter.
      run(with_name(
          b, a,
          {std::string("/") + b.letter + "=mid", std::string("/") + a.letter + "=back." + a.ext}));
      EXPECT_EQ(get(std::string("back.") + a.ext), get(std::string("first.") + a.ext));
      // All fifteen name and extension combinations are tried, though only three files belong to a
      // pair. Removing a missing file just fails, and the result is ignored.
      for (const char* n : {"first.", "mid.", "back."})
        for (const Container& c : kContainers) std::remove(path(std::string(n) + c.ext).c_str());
    }
  }
}

TEST_F(Containers, ProgramsBeyondTheLargestSizeKeepTheirFirst65535Bytes) {
  // No END anywhere (0x01 is a one-byte function): the program is cut at the largest size, so
  // the 16-bit size of the container stays true.
  const Bytes raw(70000, '\x01');
  put("big.raw", raw);
  run({"/r=big", "/b"});
  EXPECT_EQ(get("big.bin"), bin_file(raw.substr(0, 65535)));
  // A size header of 0 means "to the end of the file": that end is held to the largest
  // program too.
  struct Unsized {
    const char* option;
    const char* file;
    Bytes content;
  };
  // Each entry puts a zero size before the same 70000 bytes: two binary bytes for BIN, four hex
  // digits for DAT, and a 32-byte entry for P41.
  const Unsized inputs[] = {
      {"/b=", "big.bin", be16(0) + raw},
      {"/d=", "big.dat", "0000" + hex_text(raw)},
      {"/p=", "big.p41", program_entry("BIG", 0, 0) + raw},
  };
  for (const Unsized& in : inputs) {
    SCOPED_TRACE(in.file);
    put(in.file, in.content);
    auto said = lines({in.option + std::string(in.file), "/r=out.raw", "/k"});
    EXPECT_EQ(said[2], " size[ FFFF ]  ( 65535 bytes )");
    EXPECT_EQ(get("out.raw"), raw.substr(0, 65535));
    std::remove(path("out.raw").c_str());
  }
}

TEST_F(Containers, SummaryAndEntryLinesName) {
  put("prog.raw", raw_file(kProgram));
  // The name argument keeps its lower-case letters. The 20 program bytes appear as 0014 in the
  // size and again in the first half of the implementation, and the file is 32 header bytes plus
  // one 256-byte block, 288 in all.
  auto out = lines({"/r=prog", "/p", "Demo1"});
  std::vector<std::string> want = {
      "raw[ " + path("prog.raw") + " ] => p41[ " + path("prog.p41") + " ]",
      " name[ Demo1 ]",
      " type[ E080 ]",
      " size[ 0014 ]  ( 20 bytes )",
      " implementation[ 00140020 ]",
      "288 bytes written."};
  EXPECT_EQ(out, want);
  // A BIN target has no type, name or implementation lines. Its 2 size bytes, 20 program bytes and
  // checksum make 23, filled up to one block of 128.
  out = lines({"/p=prog", "/b"});
  want = {"p41[ " + path("prog.p41") + " ] => bin[ " + path("prog.bin") + " ]",
          " size[ 0014 ]  ( 20 bytes )", "128 bytes written."};
  EXPECT_EQ(out, want);
  out = lines({"/p=prog", "/r=out.raw"});
  EXPECT_EQ(out[1], " type[ E080 ]");
  // The five lines are summary, type, size, implementation and bytes written; a RAW target shows
  // no name line.
  EXPECT_EQ(out.size(), 5u);
  // A header name that is no entry name is refused only where an entry name is written.
  put("odd.p41", p41_file(kProgram, "A-B"));
  EXPECT_EQ(lines({"/p=odd", "/r=odd.raw"})[1], " type[ E080 ]");
  // The replacement name is the file name odd in upper case, and the warning follows directly
  // after the summary line.
  EXPECT_EQ(lines({"/p=odd", "/l=odd.zor"})[1],
            "Warning: specified name[ A-B ] ignored, using[ ODD ] instead");
}

// One output size to check: a program of the given length must produce a file of exactly file_size
// bytes, trailer included.
struct SizeCase {
  const char* output;  // output option
  const char* file;
  std::size_t program;
  std::size_t file_size;
};

TEST_F(Containers, TrailersFillTheLastBlockAndStartANewOneWhenFull) {
  // The checksum counts before rounding up. BIN uses 128-byte blocks: 2 + 125 + 1 fills one, and
  // one byte more needs 256. RAW uses 256: 255 + 1 fits, 256 + 1 takes 512. P41 adds 32 in front,
  // so 256 gives 32 + 512 = 544. DAT has no padding: 4 + 20 + 2 characters for 10 bytes.
  const SizeCase cases[] = {
      {"/b", "in.bin", 126, 256}, {"/b", "in.bin", 125, 128}, {"/r", "in.raw", 255, 256},
      {"/r", "in.raw", 256, 512}, {"/p", "in.p41", 10, 288},  {"/p", "in.p41", 256, 544},
      {"/d", "in.dat", 10, 26},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + std::to_string(c.program));
    Bytes p = functions_program(c.program);
    put("src.bin", bin_file(p));
    std::string out = std::string(c.output) + "=" + c.file;
    // BIN output needs a source of another kind, so it starts from a bare RAW file; the other
    // outputs start from src.bin.
    if (std::string(c.output) == "/b") {
      put("src.raw", p);
      run({"/r=src.raw", out});
    } else {
      run({"/b=src.bin", out});
    }
    Bytes f = get(c.file);
    EXPECT_EQ(f.size(), c.file_size);
    std::remove(path(c.file).c_str());
  }
  // 2 + 126 fills the first BIN block: the checksum starts the second one.
  Bytes p = functions_program(126);
  put("src.raw", p);
  run({"/r=src.raw", "/b=x.bin"});
  Bytes f = get("x.bin");
  ASSERT_EQ(f.size(), 256u);
  // Offsets 0 and 1 hold the size and 2 to 127 the program, so the checksum is at 128. The BIN
  // checksum adds the size bytes to the program bytes, hence the + 126; the RAW checksum further
  // down sums the program alone.
  EXPECT_EQ(static_cast<uint8_t>(f[128]), static_cast<uint8_t>(code_sum(p) + 126));
  EXPECT_EQ(f.substr(129), Bytes(127, '\0'));
  // A 255-byte RAW program ends with its checksum as the 256th byte.
  put("b.bin", bin_file(functions_program(255)));
  run({"/b=b.bin", "/r=y.raw"});
  EXPECT_EQ(static_cast<uint8_t>(get("y.raw")[255]), code_sum(functions_program(255)));
  // A 10-byte P41 entry says 1 block and implementation 000A0020.
  run({"/r=src.raw", "/p=z.p41"});
  put("ten.raw", functions_program(10));
  run({"/r=ten.raw", "/p=ten.p41"});
  Bytes e = get("ten.p41").substr(0, 32);
  // Bytes 16 to 19 of the entry hold the block count, high byte first, and bytes 28 to 31 the
  // implementation, which begins with the program size.
  EXPECT_EQ(e.substr(16, 4), bytes({0, 0, 0, 1}));
  EXPECT_EQ(e.substr(28, 4), bytes({0x00, 0x0A, 0x00, 0x20}));
}

TEST_F(Containers, RawWithoutTrailerHoldsTheProgramAlone) {
  put("p.bin", bin_file(kProgram));
  // The option /k leaves out the checksum and the zero padding, so the result is the 20 program
  // bytes instead of a 256-byte block.
  run({"/b=p", "/r", "/k"});
  EXPECT_EQ(get("p.raw"), kProgram);
}

// On Linux every write to /dev/full fails for lack of space. A short output can sit in a buffer
// until the file is closed, so a failure at that point has to be noticed as well.
TEST_F(Containers, AWriteToAFullDeviceIsReportedNotClaimed) {
  // Every output form, including those whose last bytes go out only when the file is closed.
  put("p.bin", bin_file(kProgram));
  for (std::vector<std::string> out : {std::vector<std::string>{"/r=/dev/full", "/k"},
                                       {"/r=/dev/full"},
                                       {"/t=/dev/full"},
                                       {"/d=/dev/full"},
                                       {"/p=/dev/full"},
                                       {"/l=/dev/full"}}) {
    // The trace is taken before the input option is inserted in front, while out[0] still names
    // the output form.
    SCOPED_TRACE(out[0]);
    out.insert(out.begin(), "/b=p");
    std::string said = run(out, "y").out;
    EXPECT_NE(said.find("\nError writing to: /dev/full\n"), std::string::npos) << said;
    // The type and size lines belong to a successful conversion, so they must not appear once the
    // write has failed.
    EXPECT_EQ(said.find(" type[ "), std::string::npos) << said;
    EXPECT_EQ(said.find(" size[ "), std::string::npos) << said;
  }
}

TEST_F(Containers, DatIsUpperCaseHexAndReadsLowerCase) {
  Bytes p = bytes({0xAB, 0xCD, 0xEF, 0x0A}) + kEnd;
  put("p.raw", p);
  run({"/r=p", "/d"});
  // The DAT checksum is the low byte of the program bytes plus the size: the sum here is 345 hex
  // with the 7 included, so the file ends in 45.
  EXPECT_EQ(get("p.dat"),
            "0007ABCDEF0AC0000D" +
                hex_text(bytes({(0xAB + 0xCD + 0xEF + 0x0A + 0xC0 + 0x0D + 7) & 0xFF})));
  // The same program in lower case, but closed with ff where the sum would give 45; the program
  // must still come out whole.
  put("q.dat", "0007abcdef0ac0000dff");
  run({"/d=q", "/r=q.raw", "/k"});
  EXPECT_EQ(get("q.raw"), p);
}

TEST_F(Containers, EndScanCutsAfterTheEndAndSumsTheCutProgram) {
  // The cut program ends with C1 12 0D; the two junk bytes after it are dropped.
  Bytes junk = kProgram + bytes({0x41, 0x42});
  put("j.raw", junk);
  run({"/r=j", "/b"});
  // The expected file is built from the 20-byte program, so its size field and checksum must both
  // be computed after the cut, not from the 22 bytes read.
  EXPECT_EQ(get("j.bin"), bin_file(kProgram));
  // A global label's third byte F2 is a text header, not an END; F0 alone is an empty text.
  Bytes labels = bytes({0xC0, 0x00, 0xF2, 0x00, 0x0D, 0xF0, 0x1F, 0x41}) + kEnd + bytes({0x55});
  put("l.raw", labels);
  run({"/r=l", "/b=cut.bin"});
  EXPECT_EQ(get("cut.bin"), bin_file(labels.substr(0, labels.size() - 1)));
  // Without END the program is taken whole.
  Bytes open = bytes({0x41, 0xF5, 0x41});
  put("o.raw", open);
  run({"/r=o", "/b"});
  EXPECT_EQ(get("o.bin"), bin_file(open));
}

TEST_F(Containers, BinHeaderOfZeroOrTooLargeReadsToTheEnd) {
  // A size written in the header and the number of program bytes that must come out of a file
  // holding six.
  struct HeaderCase {
    int header;
    std::size_t expected_size;
  };
  const Bytes body = functions_program(6);  // 6 bytes after the header
  // Zero, 7 and FFFF all fall back to the 6 bytes present, while 4 is believed and cuts the
  // program. The 7 is the smallest size that is too large.
  for (HeaderCase c :
       {HeaderCase{0, 6}, HeaderCase{7, 6}, HeaderCase{0xFFFF, 6}, HeaderCase{4, 4}}) {
    SCOPED_TRACE(c.header);
    put("h.bin", be16(static_cast<std::size_t>(c.header)) + body);
    run({"/b=h", "/r=h.raw", "/k"});
    EXPECT_EQ(get("h.raw"), body.substr(0, c.expected_size));
    std::remove(path("h.raw").c_str());
  }
  // The same rules for DAT (two characters a byte) and P41 (bytes 28-29).
  put("h.dat", "0009" + hex_text(body));
  run({"/d=h", "/r=d.raw", "/k"});
  EXPECT_EQ(get("d.raw"), body);
  put("h.p41", program_entry("X", 0, 2) + body);
  run({"/p=h", "/r=p.raw", "/k"});
  EXPECT_EQ(get("p.raw"), body.substr(0, 2));
}

// A 256-byte directory block holds eight 32-byte entries, so the ninth program forces a second
// one. The label fills blocks 0 and 1 and the directory blocks 2 and 3, which moves the first
// program to block 4.
TEST_F(Containers, ImageOfNineProgramsHasTwoDirectoryBlocks) {
  std::vector<ImageProgram> programs;
  // Single-digit numbers keep the alphabetical order of the files equal to the numeric order,
  // which the expected image relies on.
  for (int i = 1; i <= 9; ++i) {
    std::string name = "P" + std::to_string(i);
    Bytes code = functions_program(static_cast<std::size_t>(100 * i)) + kEnd;
    put("p" + std::to_string(i) + ".raw", raw_file(code));
    programs.push_back({name, code});
  }
  // With a wildcard input the name argument has no effect; each entry is named after its own file,
  // P1 to P9.
  ProgramResult r = run({"/r=*.raw", "/l=all.zor", "IGNORED"});
  Bytes image = get("all.zor");
  EXPECT_EQ(image, zor_image(programs));
  EXPECT_EQ(static_cast<uint8_t>(image[19]), 2);
  EXPECT_EQ(image.substr(512 + 12, 4), bytes({0, 0, 0, 4}));  // first program at block 4
  EXPECT_NE(r.out.find(" name[ P9 ]"), std::string::npos);
  EXPECT_NE(r.out.find(std::to_string(image.size()) + " bytes written."), std::string::npos);
  // Each program can be taken out again by its name.
  for (int i : {1, 5, 9}) {
    // P9 is the entry in the second directory block, so finding it shows that the search continues
    // past the first.
    std::string n = "P" + std::to_string(i);
    run({"/l=all", "/r=out" + n + ".raw", n});
    EXPECT_EQ(get("out" + n + ".raw"), raw_file(programs[static_cast<std::size_t>(i - 1)].code));
  }
}

// The entries must carry the header names KEPT and ALSO, not A and B from the file names.
TEST_F(Containers, ImageFromSeveralContainersKeepsP41Names) {
  put("a.p41", p41_file(kProgram.substr(0, 17), "KEPT"));
  put("b.p41", p41_file(functions_program(3), "ALSO"));
  run({"/p=*.p41", "/l=set.zor"});
  EXPECT_EQ(get("set.zor"),
            zor_image({{"KEPT", kProgram.substr(0, 17)}, {"ALSO", functions_program(3)}}));
}

// ---- Header and label-block messages ----------------------------------------------------------

struct MessageCase {
  const char* file;
  Bytes content;
  std::vector<std::string> args;
  std::string message;  // the line after which nothing is written
};

// Returns a valid one-program image with a single byte changed, so that only the check on that
// byte can fail. The offset must lie within the 1024-byte image.
Bytes image_with(int offset, int value) {
  Bytes image = zor_image({{"PROG", kProgram.substr(0, 17)}});
  image[static_cast<std::size_t>(offset)] = static_cast<char>(value);
  return image;
}

TEST_F(Containers, HeaderErrorsGiveTheirMessagesAndWriteNothing) {
  const Bytes good = zor_image({{"PROG", kProgram.substr(0, 17)}});
  Bytes zero_size = good;
  // The directory starts at offset 512, and bytes 28 and 29 of an entry hold the program size.
  zero_size[512 + 28] = zero_size[512 + 29] = 0;
  Bytes past_end = good;
  // Byte 15 is the low byte of the start block. Block 9 begins at 9 * 256 = 2304, and the 17
  // program bytes make the expected 2321.
  past_end[512 + 15] = 9;
  Bytes huge_block = good;
  // The start block becomes FF000003. Times 256, plus 17, that is 1095216661265, which does not
  // fit in 32 bits, so the size check needs wider arithmetic.
  huge_block[512 + 12] = '\xFF';
  Bytes no_end_entry = good;
  // Zeroes the seven entries after PROG, so that nothing in the first directory block ends a
  // search.
  no_end_entry.replace(512 + 32, 32 * 7, Bytes(32 * 7, '\0'));
  // The cases store pointers from c_str(), so this string must stay alive and unchanged as long as
  // they are used.
  const std::string zor = "z.zor";
  // The first three files hold a header and no program. The image cut to 768 bytes has its label
  // and one directory block but no byte of program, hence 769+. The last four cases use an intact
  // image: a longer name, a prefix, another letter case and the default name taken from the file
  // must all fail to match.
  const MessageCase cases[] = {
      {"e.bin", bytes({0, 1}), {"/b=e", "/r"}, "Error: empty input file: %P"},
      {"e.dat", "0001", {"/d=e", "/r"}, "Error: empty input file: %P"},
      {"e.p41", Bytes(32, ' '), {"/p=e", "/r"}, "Error: empty input file: %P"},
      {"h.dat", "00G1AA", {"/d=h", "/r"}, "Error: invalid ASCII hex-digit in 4-byte header[ 47 ]"},
      {"t.p41",
       p41_file(bytes({0x41}), "X").replace(11, 1, "\x81"),
       {"/p=t", "/r"},
       "Error: invalid file type in 32-byte header: expected[ E080 ], found[ E081 ]"},
      {zor.c_str(), Bytes(100, '\0'), {"/l=z", "/r", "PROG"}, "Error reading ZOR header from: %P"},
      {zor.c_str(),
       good.substr(0, 768),
       {"/l=z", "/r", "PROG"},
       "Error: input file too short: expected[ 769+ ], found[ 768 ]"},
      {zor.c_str(),
       image_with(0, 0x81),
       {"/l=z", "/r", "PROG"},
       "Error: invalid ZOR identifier at offset[ 0 ]: expected[ 80 ], found[ 81 ]"},
      {zor.c_str(),
       image_with(1, 0x01),
       {"/l=z", "/r", "PROG"},
       "Error: invalid ZOR identifier at offset[ 1 ]: expected[ 00 ], found[ 01 ]"},
      {zor.c_str(),
       image_with(8, 0x01),
       {"/l=z", "/r", "PROG"},
       "Error: invalid directory start block at offset[ 8 ]: expected[ 00 ], found[ 01 ]"},
      {zor.c_str(),
       image_with(9, 0x01),
       {"/l=z", "/r", "PROG"},
       "Error: invalid directory start block at offset[ 9 ]: expected[ 00 ], found[ 01 ]"},
      {zor.c_str(),
       image_with(10, 0x01),
       {"/l=z", "/r", "PROG"},
       "Error: invalid directory start block at offset[ 10 ]: expected[ 00 ], found[ 01 ]"},
      {zor.c_str(),
       image_with(11, 0x03),
       {"/l=z", "/r", "PROG"},
       "Error: invalid directory start block at offset[ 11 ]: expected[ 02 ], found[ 03 ]"},
      {zor.c_str(),
       image_with(12, 0x11),
       {"/l=z", "/r", "PROG"},
       "Error: invalid machine identifier at offset[ 12 ]: expected[ 10 ], found[ 11 ]"},
      {zor.c_str(),
       image_with(13, 0x01),
       {"/l=z", "/r", "PROG"},
       "Error: invalid machine identifier at offset[ 13 ]: expected[ 00 ], found[ 01 ]"},
      {zor.c_str(),
       image_with(14, 0x01),
       {"/l=z", "/r", "PROG"},
       "Error: invalid filler at offset[ 14 ]: expected[ 00 ], found[ 01 ]"},
      {zor.c_str(),
       image_with(15, 0x02),
       {"/l=z", "/r", "PROG"},
       "Error: invalid filler at offset[ 15 ]: expected[ 00 ], found[ 02 ]"},
      {zor.c_str(),
       image_with(22, 0x03),
       {"/l=z", "/r", "PROG"},
       "Error: invalid filler at offset[ 22 ]: expected[ 00 ], found[ 03 ]"},
      {zor.c_str(),
       image_with(23, 0x04),
       {"/l=z", "/r", "PROG"},
       "Error: invalid filler at offset[ 23 ]: expected[ 00 ], found[ 04 ]"},
      {zor.c_str(),
       image_with(42, 0x05),
       {"/l=z", "/r", "PROG"},
       "Error: invalid filler at offset[ 42 ]: expected[ 00 ], found[ 05 ]"},
      {zor.c_str(),
       image_with(255, 0xEE),
       {"/l=z", "/r", "PROG"},
       "Error: invalid filler at offset[ 255 ]: expected[ 00 ], found[ EE ]"},
      {zor.c_str(),
       image_with(19, 0),
       {"/l=z", "/r", "PROG"},
       "Error: ZOR header has 0 directory blocks at offset[ 16..19 ]"},
      {zor.c_str(),
       zero_size,
       {"/l=z", "/r", "PROG"},
       "Error: invalid program size[ 0000 ] for[ PROG ]"},
      {zor.c_str(),
       past_end,
       {"/l=z", "/r", "PROG"},
       "Error: input file too short: expected[ 2321+ ], found[ 1024 ] bytes"},
      {zor.c_str(),
       huge_block,
       {"/l=z", "/r", "PROG"},
       "Error: input file too short: expected[ 1095216661265+ ], found[ 1024 ] bytes"},
      {zor.c_str(),
       good,
       {"/l=z", "/r", "PROGR"},
       "No match found for: name[ PROGR ], file type[ E080 ]"},
      {zor.c_str(),
       good,
       {"/l=z", "/r", "PRO"},
       "No match found for: name[ PRO ], file type[ E080 ]"},
      {zor.c_str(),
       good,
       {"/l=z", "/r", "prog"},
       "No match found for: name[ prog ], file type[ E080 ]"},
      {zor.c_str(), good, {"/l=z", "/r"}, "No match found for: name[ Z ], file type[ E080 ]"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.message);
    put(c.file, c.content);
    ProgramResult r = run(c.args);
    std::string message = c.message;
    std::size_t at = message.find("%P");
    if (at != std::string::npos) message.replace(at, 2, path(c.file));
    // The output is compared as a whole, so the message must stand alone, without a summary line
    // before it.
    EXPECT_EQ(r.out, message + "\n");
    EXPECT_FALSE(exists("e.raw") || exists("h.raw") || exists("t.raw") || exists("z.raw"));
    std::remove(path(c.file).c_str());
  }
  // A directory longer than the file: the short read ends the search.
  put("z.zor", no_end_entry.replace(18, 2, bytes({0x10, 0x00})));
  EXPECT_EQ(lines({"/l=z", "/r", "NONE"}),
            (std::vector<std::string>{"Error reading directory block from: " + path("z.zor"),
                                      "No match found for: name[ NONE ], file type[ E080 ]"}));
  // Bytes 24-41 of the label are not examined.
  put("z.zor", image_with(30, 0x07));
  run({"/l=z", "/r", "PROG"});
  EXPECT_EQ(get("z.raw"), raw_file(kProgram.substr(0, 17)));
}

TEST_F(Containers, NamesMatchExactlyAndTenCharacterNamesNeedNoBlank) {
  // ABC is the beginning of the second name, and the ten letters fill the name field completely. A
  // comparison that stopped at the shorter length, or that waited for a blank, would pick the
  // wrong entry or none.
  put("v.zor", zor_image({{"ABC", functions_program(2)}, {"ABCDEFGHIJ", functions_program(3)}}));
  run({"/l=v", "/r=a.raw", "ABC"});
  EXPECT_EQ(get("a.raw"), raw_file(functions_program(2)));
  run({"/l=v", "/r=b.raw", "ABCDEFGHIJ"});
  EXPECT_EQ(get("b.raw"), raw_file(functions_program(3)));
}

TEST_F(Containers, DatDigitErrorsNameTheOffsetOnlyInsideTheProgram) {
  // The offset counts characters from the start of the file: four for the size, then 4 at offset 4
  // and the X, 58 hex, at offset 5.
  put("bad.dat",
      "0002"
      "4X41"
      "00");
  EXPECT_EQ(lines({"/d=bad", "/b"}),
            (std::vector<std::string>{
                "dat[ " + path("bad.dat") + " ] => bin[ " + path("bad.bin") + " ]",
                "Error: invalid ASCII hex-digit[ 58 ] at offset[ 5 ]", "0 bytes written."}));
  EXPECT_FALSE(exists("bad.bin"));  // only its header was written
  put("nl.dat",
      "0002"
      "41\n4");
  // A line break inside the program is not skipped: it takes the place of a digit, at offset 6,
  // and is reported as 0A.
  EXPECT_EQ(lines({"/d=nl", "/b"})[1], "Error: invalid ASCII hex-digit[ 0A ] at offset[ 6 ]");
  put("ok.dat",
      "0001"
      "41"
      "42\n");  // the newline after the checksum is never read
  run({"/d=ok", "/r", "/k"});
  EXPECT_EQ(get("ok.raw"), "A");
}

// ---- Listing and header display ---------------------------------------------------------------

TEST_F(Containers, ListingShowsEveryEntryAndCountsTwoOrMore) {
  Bytes image = zor_image({{"ONE", functions_program(5)}, {"TWO", functions_program(300)}}, 9);
  // Overwrites the third entry with a type other than E080: ten name bytes, two type bytes,
  // sixteen zeros and four implementation bytes, 32 in all. Such an entry shows xxxx in place of a
  // size.
  image.replace(512 + 64, 32,
                Bytes("DATAFILE  ") + bytes({0xE0, 0x10}) + Bytes(16, '\0') + bytes({1, 2, 3, 4}));
  put("vol.zor", image);
  std::vector<std::string> want = {"",
                                   "ZOR directory listing[ " + path("vol.zor") + " ]",
                                   " name        type  size  implementation",
                                   " --------------------------------------",
                                   " ONE         E080  0005  00050020",
                                   " TWO         E080  012C  012C0020",
                                   " DATAFILE    E010  xxxx  01020304",
                                   "3 directory entries found."};
  // The name as a separate argument without its extension and the full name after the equals sign
  // must give the same listing.
  EXPECT_EQ(lines({"/l", "vol"}), want);
  EXPECT_EQ(lines({"/l=vol.zor"}), want);
  // A name limits the listing to its entry, and with a single entry shown there is no count line.
  // The prefix TW matches nothing, and then the heading is left out too.
  EXPECT_EQ(lines({"/l=vol", "TWO"}),
            (std::vector<std::string>{want[0], want[1], want[2], want[3], want[5]}));
  EXPECT_EQ(lines({"/l=vol", "TW"}),
            (std::vector<std::string>{"No match found for: name[ TW ] in: " + path("vol.zor")}));
  put("one.zor", zor_image({{"ONE", functions_program(5)}}));
  // Five lines: the blank one, the title, the column heads, the rule and the entry, with no count
  // for a single entry.
  EXPECT_EQ(lines({"/l=one"}).size(), 5u);
  // A zeroed entry: its name bytes are written as they are, and the line goes on past them.
  image.replace(512 + 32, 32, Bytes(32, '\0'));
  put("vol.zor", image);
  EXPECT_EQ(lines({"/l=vol"})[5], " " + Bytes(10, '\0') + "  0000  xxxx  00000000");
}

// Each matching file gets a complete listing of its own, in name order, and no count line joins
// them.
TEST_F(Containers, P41HeaderShowsAsAOneEntryListing) {
  put("a.p41", p41_file(functions_program(10), "ALPHA"));
  put("b.p41", p41_file(functions_program(300), "BETA"));
  EXPECT_EQ(
      lines({"/p=*.p41"}),
      (std::vector<std::string>{
          "", "ZOR directory listing[ " + path("a.p41") + " ]",
          " name        type  size  implementation", " --------------------------------------",
          " ALPHA       E080  000A  000A0020", "", "ZOR directory listing[ " + path("b.p41") + " ]",
          " name        type  size  implementation", " --------------------------------------",
          " BETA        E080  012C  012C0020"}));
  EXPECT_EQ(lines({"/p", "a"})[1], "ZOR directory listing[ " + path("a.p41") + " ]");
}

TEST_F(Containers, MalformedInputsEndCleanly) {
  // Deterministic noise in every container, with and without a believable header.
  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits, so the same bytes come out on every run and a failing
    // round can be repeated.
    seed = seed * 1103515245 + 12345;
    return static_cast<char>(seed >> 16);
  };
  for (int round = 0; round < 40; ++round) {
    // As 5 and 2 share no factor, each container meets both even and odd rounds. Odd rounds put a
    // real header on the noise for ZOR and P41.
    const Container& c = kContainers[round % 5];
    Bytes noise;
    // Multiplication and remainder go left to right, so the length is between 1 and 1400: round 3
    // gives 291 + 1 = 292.
    std::size_t n = 1 + static_cast<std::size_t>(round * 97 % 1400);
    for (std::size_t i = 0; i < n; ++i) noise += next();
    // With the program at offset 768, the cut at 800 + n falls 32 bytes after its end, so the
    // entry is true but the last block is incomplete.
    if (round % 2 == 1 && c.ext == std::string("zor"))
      noise = zor_image({{"PROG", noise}}).substr(0, 800 + n);
    // Here the header promises n bytes and only half follow: in round 3 it says 292, and the file
    // ends after 32 + 146.
    if (round % 2 == 1 && c.ext == std::string("p41"))
      noise = p41_file(noise, "PROG").substr(0, 32 + n / 2);
    put(std::string("m.") + c.ext, noise);
    for (const char* out : {"/r=o.raw", "/b=o.bin", "/p=o.p41"}) {
      // The character after the slash is the container letter; a conversion into the same
      // container is left out, as in the pair loops.
      if (out[1] == c.letter[0]) continue;
      std::vector<std::string> args = {std::string("/") + c.letter + "=m", out};
      if (c.letter[0] == 'l') args.push_back("PROG");
      ProgramResult r = run(args);
      EXPECT_LE(r.status, 1) << r.out;  // 1 when the noise was refused; never a crash
      // Skipping the three characters of "/r=" leaves the output file name.
      std::remove(path(out + 3).c_str());
    }
  }
}

}  // namespace
}  // namespace tarconv_test
