// Barcodes through tarconv, run as a user would: the wand file, the summary lines, the VGX
// raster file read back bar by bar, the PostScript pages, and the PostScript rendered by
// Ghostscript with its bars read back from the bitmap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarconv_fixture.h"

namespace tarconv_test {
namespace {

// A program of one-byte functions and an END that makes exactly `rows` rows, the last of 5 bytes.
Bytes program_of_rows(std::size_t rows) { return functions_program(13 * (rows - 1) + 2) + kEnd; }

// The registers text once filled in: the count in the five places left for it.
std::string registers_filled(std::size_t program_bytes) {
  std::string text = "Program Registers Needed: " + std::to_string((program_bytes + 6) / 7);
  return text + std::string(30 - text.size(), ' ');
}

struct WandRow {
  std::string label;
  std::string hex;
};

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  lines.push_back(text.substr(at));
  return lines;
}

std::vector<WandRow> wand_rows(const std::string& text) {
  std::vector<WandRow> rows;
  std::vector<std::string> lines = crlf_lines(text);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind("Row ", 0) == 0) rows.push_back({lines[i], lines[++i]});
  return rows;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Bars read back: the widths of the black runs across a row, each a zero or a one by
// `threshold`, framed by two zero bits in front and a one and a zero behind. Gives the row's
// bytes in hex, or a note of what is wrong.
std::string bytes_from_bars(const std::vector<int>& widths, int threshold) {
  std::vector<int> bits;
  for (int w : widths) bits.push_back(w >= threshold ? 1 : 0);
  if (bits.size() < 12 || (bits.size() - 4) % 8 != 0)
    return "bad bar count " + std::to_string(bits.size());
  if (bits[0] != 0 || bits[1] != 0 || bits[bits.size() - 2] != 1 || bits.back() != 0)
    return "bad frame";
  Bytes out;
  for (std::size_t i = 2; i + 2 < bits.size(); i += 8) {
    int b = 0;
    for (std::size_t k = 0; k < 8; ++k) b = b << 1 | bits[i + k];
    out += static_cast<char>(b);
  }
  return hex_text(out);
}

// Widths of the black runs in a row of packed dots (most significant bit first, 1 = black).
std::vector<int> black_runs(const uint8_t* packed, std::size_t dots) {
  std::vector<int> runs;
  int run = 0;
  for (std::size_t i = 0; i < dots; ++i) {
    bool black = (packed[i / 8] >> (7 - i % 8)) & 1;
    if (black) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return runs;
}

// A VGX file taken apart: the text before each row's raster (page break and label), the row's
// bytes read from its raster lines, and the text after the last row.
struct VgxFile {
  std::vector<std::string> text_before;
  std::vector<std::string> hex;
  std::string tail;
  std::string problem;
};

VgxFile read_vgx(const Bytes& f) {
  VgxFile v;
  std::size_t at = 0;
  for (std::size_t start; (start = f.find("\x1B*rA", at)) != std::string::npos;) {
    v.text_before.push_back(f.substr(at, start - at));
    at = start + 4;
    for (int blank = 0; blank < 2; ++blank, at += 5)
      if (f.compare(at, 5, "\x1B*b0W") != 0) v.problem = "no empty raster lines";
    std::string first;
    for (int line = 0; line < 24; ++line) {
      std::size_t w = f.find('W', at);
      if (f.compare(at, 3, "\x1B*b") != 0 || w == std::string::npos) {
        v.problem = "bad raster line";
        return v;
      }
      std::size_t n = std::stoul(f.substr(at + 3, w - at - 3));
      std::string dots = f.substr(w + 1, n);
      if (line == 0) first = dots;
      if (dots != first) v.problem = "raster lines differ";
      at = w + 1 + n;
    }
    std::vector<int> runs =
        black_runs(reinterpret_cast<const uint8_t*>(first.data()), 8 * first.size());
    std::size_t margin = 0;
    while (margin < 8 * first.size() && !((first[margin / 8] >> (7 - margin % 8)) & 1)) ++margin;
    if (margin != 26)
      v.problem = "margin of " + std::to_string(margin) + " dots before the first bar";
    for (int r : runs)
      if (r != 1 && r != 3) v.problem = "bar of " + std::to_string(r) + " dots";
    v.hex.push_back(bytes_from_bars(runs, 2));
    if (f.compare(at, 6, "\x1B*rB\r\n") != 0) v.problem = "raster not closed";
    at += 6;
  }
  v.tail = f.substr(at);
  return v;
}

using Barcodes = TarconvRun;

TEST_F(Barcodes, WandFileHoldsTitleRegistersAndRows) {
  struct WandCase {
    Bytes program;
    std::vector<std::string> args;
    std::string file;
  };
  const WandCase cases[] = {
      {bytes({0x02, 0x11, 0xC0, 0x00, 0x0D}),
       {"/r=prog", "/w", "My Title"},
       "My Title\r\n\r\nProgram Registers Needed: 1   \r\n\r\nRow 1 (1 - "
       "3)\r\nF010000211C0000D\r\n\f"},
      // 15 bytes need 3 registers; the END from the 13th byte splits over two rows.
      {Bytes(12, '\x40') + kEnd,
       {"/r=prog", "/w"},
       "Program Registers Needed: 3   \r\n\r\nRow 1 (1 - "
       "13)\r\nD41001404040404040404040404040C0\r\n"
       "Row 2 ( 13 )\r\n131120000D\r\n\f"},
  };
  for (const WandCase& c : cases) {
    put("prog.raw", raw_file(c.program));
    run(c.args);
    EXPECT_EQ(get("prog.wnd"), c.file);
    std::remove(path("prog.wnd").c_str());
  }
}

TEST_F(Barcodes, SummaryLinesNameTheKindThePathsAndTheSize) {
  struct SummaryCase {
    std::string input;
    std::vector<std::string> args;
    std::string kind;
    std::string output;
  };
  const SummaryCase cases[] = {
      {"prog.raw", {"/r=prog", "/h"}, "QV VGX", "prog.vgx"},
      {"PROG.RAW", {"/r=PROG", "/s", "Title"}, "Postcript", "PROG.PS"},
      {"prog.raw", {"/r=prog.raw", "/w"}, "Hex Dump", "prog.wnd"},
      {"prog.raw", {"/r=prog", "/s=sheet.eps"}, "Postcript", "sheet.eps"},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.output);
    put(c.input, raw_file(functions_program(12) + kEnd));
    std::vector<std::string> out = lines(c.args);
    std::vector<std::string> want = {
        "Barcode[ " + c.kind + " ]:  [ " + path(c.input) + " ] => [ " + path(c.output) + " ]",
        " Program Size[ 000F ]  ( 15 bytes )", " Program Registers Needed: 3",
        std::to_string(get(c.output).size()) + " bytes written."};
    EXPECT_EQ(out, want);
    std::remove(path(c.input).c_str());
    std::remove(path(c.output).c_str());
  }
}

TEST_F(Barcodes, VgxRasterLinesReadBackAsTheRowsOnPagesOfTwenty) {
  // 45 rows: 19 on the first page, then 20, then 6.
  put("prog.raw", raw_file(program_of_rows(45)));
  run({"/r=prog", "/w"});
  std::vector<WandRow> want = wand_rows(get("prog.wnd"));
  ASSERT_EQ(want.size(), 45u);
  run({"/r=prog", "/h", "Title"});
  VgxFile v = read_vgx(get("prog.vgx"));
  EXPECT_EQ(v.problem, "");
  ASSERT_EQ(v.hex.size(), want.size());
  const std::string page = "\f\x1B&k0S    \x1B(s1BTitle\x1B(s0B\x1B&k2S\r\n\r\n";
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].label);
    EXPECT_EQ(v.hex[i], want[i].hex);
    std::string label = "      " + upper(want[i].label);
    if (i > 0) {
      EXPECT_EQ(v.text_before[i], (i == 19 || i == 39 ? page : "") + label);
    }
  }
  EXPECT_EQ(v.text_before[0], "\x1B&k0S\x1B&l8D\x1B*r640S    \x1B(s1BTitle\x1B(s0B\r\n\r\n    " +
                                  registers_filled(program_of_rows(45).size()) +
                                  "\r\n\r\n\x1B&k2S      ROW 1 (1 - 13)");
  EXPECT_EQ(v.tail, "\f");

  // Without a title the head and the page breaks carry none.
  run({"/r=prog", "/h=plain.vgx"});
  v = read_vgx(get("plain.vgx"));
  EXPECT_EQ(v.text_before[0].substr(0, 21), "\x1B&k0S\x1B&l8D\x1B*r640S\r\n\r\n");
  EXPECT_EQ(v.text_before[19], "\f\r\n\r\n      " + upper(want[19].label));
}

// The lines of a PostScript file that begin with `start`, trailing blanks removed.
std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  for (std::string line : crlf_lines(text)) {
    if (line.rfind(start, 0) != 0) continue;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    found.push_back(line);
  }
  return found;
}

TEST_F(Barcodes, PostScriptPagesHoldSixteenRowsThenSeventeenAndAreNumberedAtTheEnd) {
  struct PagesCase {
    std::size_t rows;
    std::vector<std::string> comments;
  };
  const PagesCase cases[] = {
      {16, {"%%Page: 1 1"}},
      {17, {"%%Page: 1 2", "%%Page: 2 2"}},
      {33, {"%%Page: 1 2", "%%Page: 2 2"}},
      {34, {"%%Page: 1 3", "%%Page: 2 3", "%%Page: 3 3"}},
  };
  for (const PagesCase& c : cases) {
    SCOPED_TRACE(c.rows);
    put("prog.raw", raw_file(program_of_rows(c.rows)));
    run({"/r=prog", "/s", "Sum (x) \\ y"});
    std::string ps = get("prog.ps");
    EXPECT_EQ(lines_starting(ps, "%%Page:"), c.comments);
    EXPECT_EQ(lines_starting(ps, "  16#").size(), c.rows);
    EXPECT_EQ(lines_starting(ps, "86.00 748.00 moveto (Sum \\(x\\) \\\\ y) show").size(),
              c.comments.size());
    EXPECT_EQ(
        lines_starting(ps, "86.00 709.80 moveto (Program"),
        std::vector<std::string>{"86.00 709.80 moveto (" +
                                 registers_filled(program_of_rows(c.rows).size()) + ") show"});
    EXPECT_EQ(ps.substr(ps.size() - 29), "showpage\r\ngrestore\r\n%%Trailer");
    std::remove(path("prog.ps").c_str());
  }
}

TEST_F(Barcodes, ARawFileWithoutEndIsCutAtTheLargestProgramAndItsNumbersFitTheirPlaces) {
  put("huge.raw", functions_program(100000));
  std::vector<std::string> out = lines({"/r=huge", "/s"});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1], " Program Size[ FFFF ]  ( 65535 bytes )");
  EXPECT_EQ(out[2], " Program Registers Needed: 9363");
  std::string ps = get("huge.ps");
  std::vector<std::string> pages = lines_starting(ps, "%%Page:");
  ASSERT_EQ(pages.size(), 297u);
  EXPECT_EQ(pages[0], "%%Page: 1 297");
  EXPECT_EQ(pages[296], "%%Page: 297 297");
  EXPECT_EQ(lines_starting(ps, "86.00 709.80 moveto (Program"),
            std::vector<std::string>{"86.00 709.80 moveto (Program Registers Needed: 9363) show"});
  EXPECT_EQ(lines_starting(ps, "  16#").size(), 5042u);
}

// ---- Ghostscript reads the PostScript ----------------------------------------------------------

struct Bitmap {
  std::size_t width = 0, height = 0, stride = 0;
  Bytes bits;
  bool black(std::size_t x, std::size_t y) const {
    return (static_cast<uint8_t>(bits[y * stride + x / 8]) >> (7 - x % 8)) & 1;
  }
};

// A raw PBM file ("P4", comments, width, height, packed rows).
bool read_pbm(const Bytes& f, Bitmap* b) {
  std::size_t at = 0;
  std::vector<std::size_t> numbers;
  auto skip_space = [&] {
    while (at < f.size() && (std::isspace(static_cast<unsigned char>(f[at])) || f[at] == '#')) {
      if (f[at] == '#') at = f.find('\n', at);
      ++at;
    }
  };
  if (f.compare(0, 2, "P4") != 0) return false;
  at = 2;
  while (numbers.size() < 2) {
    skip_space();
    std::size_t end = at;
    while (end < f.size() && std::isdigit(static_cast<unsigned char>(f[end]))) ++end;
    if (end == at) return false;
    numbers.push_back(std::stoul(f.substr(at, end - at)));
    at = end;
  }
  ++at;  // the single blank before the data
  b->width = numbers[0];
  b->height = numbers[1];
  b->stride = (b->width + 7) / 8;
  b->bits = f.substr(at);
  return b->bits.size() >= b->stride * b->height;
}

// Each band of bars on a page, read across its middle. At 360 dots per inch a bar unit is
// 4 dots: a zero bar 4 dots thick, a one bar 12. The bars begin left of the labels (which start
// at 86 points, dot 430), so dots 400 to 425 show bars only.
std::vector<std::string> rows_on_page(const Bitmap& page) {
  std::vector<std::string> rows;
  std::size_t y = 0;
  while (y < page.height) {
    auto bar_here = [&](std::size_t yy) {
      for (std::size_t x = 400; x < 425; ++x)
        if (page.black(x, yy)) return true;
      return false;
    };
    if (!bar_here(y)) {
      ++y;
      continue;
    }
    std::size_t top = y;
    while (y < page.height && bar_here(y)) ++y;
    if (y - top < 100) {
      rows.push_back("band of " + std::to_string(y - top) + " dots");
      continue;
    }
    std::size_t middle = (top + y) / 2;
    std::vector<int> runs = black_runs(
        reinterpret_cast<const uint8_t*>(page.bits.data()) + middle * page.stride, page.width);
    rows.push_back(bytes_from_bars(runs, 8));
  }
  return rows;
}

TEST_F(Barcodes, GhostscriptRendersThePostScriptAndItsBarsReadBackAsTheRows) {
  ASSERT_STRNE(GHOSTSCRIPT_PATH, "") << "Ghostscript (gs) is missing: scripts/setup installs it";
  // Every instruction shape, so the rows hold all kinds of bytes, over three pages.
  Bytes program;
  const Bytes shapes = bytes({0x11, 0x1A, 0x15, 0x00, 0x12, 0x90, 0x85, 0xA6, 0x6E, 0xF3,
                              0x41, 0x0D, 0x42, 0xC0, 0x00, 0xF4, 0x0B, 0x41, 0x42, 0x43,
                              0x1E, 0xF2, 0xFF, 0xFF, 0xD0, 0x00, 0x66, 0xCF, 0x66});
  while (program.size() < 13 * 39) program += shapes;
  program += kEnd;
  put("prog.raw", raw_file(program));
  run({"/r=prog", "/w"});
  std::vector<WandRow> want = wand_rows(get("prog.wnd"));
  run({"/r=prog", "/s", "Bars (and) \\ more"});

  ProgramRun gs;
  gs.path = GHOSTSCRIPT_PATH;
  gs.args = {"-q",
             "-dSAFER",
             "-dBATCH",
             "-dNOPAUSE",
             "-sDEVICE=pbmraw",
             "-r360",
             "-sPAPERSIZE=letter",
             "-sOutputFile=page%d.pbm",
             "prog.ps"};
  gs.cwd = dir.path();
  ProgramResult r = run_program(gs);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out + r.err, "");

  std::vector<std::string> read_back;
  std::vector<std::size_t> per_page;
  for (int n = 1; exists("page" + std::to_string(n) + ".pbm"); ++n) {
    Bitmap page;
    ASSERT_TRUE(read_pbm(get("page" + std::to_string(n) + ".pbm"), &page)) << "page " << n;
    std::vector<std::string> rows = rows_on_page(page);
    per_page.push_back(rows.size());
    read_back.insert(read_back.end(), rows.begin(), rows.end());
  }
  ASSERT_GT(want.size(), 33u);
  EXPECT_EQ(per_page, (std::vector<std::size_t>{16, 17, want.size() - 33}));
  ASSERT_EQ(read_back.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(read_back[i], want[i].hex) << want[i].label;
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(Barcodes, FailuresSayWhatWentWrongAndLeaveNoFalseOutput) {
  put("empty.raw", "");
  EXPECT_EQ(lines({"/r=empty", "/w"}),
            std::vector<std::string>{"Error: empty input file: " + path("empty.raw")});
  EXPECT_FALSE(exists("empty.wnd"));

  EXPECT_EQ(lines({"/r=none", "/s"}),
            std::vector<std::string>{"Error: could not find input file: none"});

  put("prog.raw", raw_file(program_of_rows(3)));
  EXPECT_EQ(lines({"/r=prog.raw", "/h=PROG.RAW"}),
            std::vector<std::string>{"Error: input file cannot be output file: " +
                                     path("prog.raw") + " => " + path("PROG.RAW")});
  EXPECT_EQ(get("prog.raw"), raw_file(program_of_rows(3)));

  // A device that takes nothing: the run says so and claims no success.
  std::vector<std::string> out = lines({"/r=prog", "/s=/dev/full"}, "y");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1], "Barcode[ Postcript ]:  [ " + path("prog.raw") + " ] => [ /dev/full ]");
  EXPECT_EQ(out[2], "Error writing to: /dev/full");
}

}  // namespace
}  // namespace tarconv_test
