// DOS text into NORIX, BDAT and ASCII-record data, checked byte for byte with the 0xFF fill of the
// last block, and the same result whatever the chunks the DOS file comes in.
#include "transfer/text_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/run_options.h"

namespace zor {

namespace {

class BlockCollector : public BlockSink {
 public:
  int write(const uint8_t* blocks, uint32_t count) override {
    if (fail_at == calls++) return ERR_WRITE;
    data.append(reinterpret_cast<const char*>(blocks), count * 256u);
    largest = std::max(largest, count);
    return 0;
  }
  std::string data;
  int calls = 0;
  int fail_at = -1;
  uint32_t largest = 0;
};

struct Converted {
  std::string data;
  uint64_t byte_count = 0;
  uint32_t largest_write = 0;
};

// Feeds `input` in chunks of `chunk` bytes; the last call says it is the last.
Converted convert(const RunOptions& run, const std::string& input, std::size_t chunk = 8192) {
  BlockCollector sink;
  TextImport text(text_import_rules(run), &sink);
  std::size_t pos = 0;
  long r = 0;
  do {
    std::size_t n = std::min(chunk, input.size() - pos);
    r = text.write_converted(reinterpret_cast<const uint8_t*>(input.data()) + pos, n,
                             pos + n == input.size());
    pos += n;
  } while (r >= 0 && pos < input.size());
  EXPECT_EQ(r, static_cast<long>(sink.data.size() / 256));
  return {sink.data, text.byte_count(), sink.largest};
}

// The bytes produced, then 0xFF to the end of the block.
std::string filled(const std::string& bytes) {
  std::string out = bytes;
  out.resize((bytes.size() + 255) / 256 * 256, '\xFF');
  return out;
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

RunOptions with(void (*set)(RunOptions&)) {
  RunOptions run;
  set(run);
  return run;
}

TEST(TextImport, LineEndsTabsAndEscapesByOption) {
  struct Case {
    const char* what;
    RunOptions run;
    std::string input;
    std::string output;
  };
  const RunOptions plain;
  const RunOptions lf = with([](RunOptions& r) { r.crlf = 0; });
  const RunOptions format_off = with([](RunOptions& r) { r.format_on = 0; });
  const RunOptions ascii = with([](RunOptions& r) { r.ascii_records = 1, r.text_count = 0; });
  const RunOptions tab4 = with([](RunOptions& r) { r.tab_width = 4; });
  const RunOptions tab0 = with([](RunOptions& r) { r.tab_width = 0; });
  const RunOptions escape = with([](RunOptions& r) { r.escape_char = '~'; });
  const RunOptions ascii_escape =
      with([](RunOptions& r) { r.ascii_records = 1, r.text_count = 0, r.escape_char = '~'; });
  // The menu's BDAT text: the text layout, CRs kept, a bare LF given its CR.
  const RunOptions bdat = with([](RunOptions& r) { r.text_count = 0, r.bdat_format_on = 1; });
  const std::string sample = "ab\r\nc\n";
  const Case cases[] = {
      {"CR LF kept, LF gets a CR", plain, sample, "ab\r\nc\r\n"},
      {"LF option drops CRs", lf, sample, "ab\nc\n"},
      {"FORMATOFF ends lines in NUL", format_off, sample, bytes({'a', 'b', 0, 'c', 0})},
      {"ASCII records, odd length padded", ascii, sample,
       bytes({0, 2, 'a', 'b', 0, 1, 'c', ' ', 0xFF, 0xFF})},
      {"ASCII empty line is a record of 0", ascii, "\n\nx\n",
       bytes({0, 0, 0, 0, 0, 1, 'x', ' ', 0xFF, 0xFF})},
      {"ASCII last line without LF stays after the end field", ascii, "ab\ncd",
       bytes({0, 2, 'a', 'b', 0xFF, 0xFF, 'c', 'd'})},
      {"NUL is a whole line end even after a CR", plain, bytes({'a', '\r', 0}), "a\r\r\n"},
      {"lone CR stays in the line", plain, "a\rb\n", "a\rb\n"},
      {"TAB at column 3, width 8", plain, "abc\tx\n", "abc     x\r\n"},
      {"TAB at column 3, width 4", tab4, "abc\tx\n", "abc x\r\n"},
      {"TAB at a tab stop moves a whole width", tab4, "\tx\n", "    x\r\n"},
      {"TAB0 keeps the TAB", tab0, "abc\tx\n", "abc\tx\r\n"},
      {"escaped LF stays in the line", escape, "a~\nb\n", "a\nb\r\n"},
      {"escaped escape is stored once", escape, "~~\n", "~\r\n"},
      {"escaped LF inside an ASCII record", ascii_escape, "a~\nb\n",
       bytes({0, 3, 'a', '\n', 'b', ' ', 0xFF, 0xFF})},
      {"escaped TAB is stored as it is", escape, "a~\tb\n", "a\tb\r\n"},
      {"BDAT text keeps CR and completes bare LFs", bdat, "a\r\nb\n", "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    Converted got = convert(c.run, c.input);
    EXPECT_EQ(got.data, filled(c.output)) << c.what;
    EXPECT_EQ(got.byte_count, c.output.size()) << c.what;
  }
}

TEST(TextImport, EmptyInputWritesNothingInEveryLayout) {
  const RunOptions ascii = with([](RunOptions& r) { r.ascii_records = 1, r.text_count = 0; });
  for (const RunOptions& run : {RunOptions{}, ascii}) {
    Converted got = convert(run, "");
    EXPECT_EQ(got.data, "");
    EXPECT_EQ(got.byte_count, 0u);
  }
}

// A long text with long lines, TABs and line ends across every chunk edge: the output must not
// depend on the chunk size, and blocks go out as the text comes in, a few at a time.
TEST(TextImport, ChunkSizeDoesNotChangeTheOutputAndBlocksStreamOut) {
  std::string input;
  for (int line = 0; input.size() < 300000; ++line) {
    input.append(static_cast<std::size_t>((line * 37) % 3000), static_cast<char>('a' + line % 26));
    if (line % 5 == 0) input += '\t';
    input += line % 7 == 0 ? "\r\n" : "\n";
  }
  const RunOptions ascii = with([](RunOptions& r) { r.ascii_records = 1, r.text_count = 0; });
  for (const RunOptions& run : {RunOptions{}, ascii}) {
    Converted whole = convert(run, input, 8192);
    for (std::size_t chunk : {1u, 255u, 256u, 2049u}) {
      Converted pieces = convert(run, input, chunk);
      EXPECT_EQ(pieces.data, whole.data) << chunk;
      EXPECT_EQ(pieces.byte_count, whole.byte_count) << chunk;
    }
    EXPECT_GT(whole.data.size(), 300000u);
    EXPECT_LE(whole.largest_write, 9u);  // just over 2048 bytes held at a time
  }
}

// Lines longer than 2048 characters are cut into records of 2049: each record's length field
// holds its own length, and the file still ends at a 0xFFFF field.
TEST(TextImport, AsciiLinesBeyond2048CharactersGoOnInNewRecords) {
  const RunOptions ascii = with([](RunOptions& r) { r.ascii_records = 1, r.text_count = 0; });
  std::string line(5000, 'x');
  Converted got = convert(ascii, line + "\n");
  std::vector<int> lengths;
  std::size_t pos = 0;
  while (true) {
    int length =
        (static_cast<uint8_t>(got.data[pos]) << 8) | static_cast<uint8_t>(got.data[pos + 1]);
    if (length == 0xFFFF) break;
    lengths.push_back(length);
    EXPECT_EQ(got.data.substr(pos + 2, static_cast<std::size_t>(length)),
              std::string(static_cast<std::size_t>(length), 'x'));
    pos += 2 + static_cast<std::size_t>(length + length % 2);
  }
  EXPECT_EQ(lengths, (std::vector<int>{2049, 2049, 902}));
}

TEST(TextImport, SinkErrorComesBack) {
  BlockCollector sink;
  sink.fail_at = 1;
  TextImport text(text_import_rules(RunOptions{}), &sink);
  std::string input(8192, 'x');
  long r =
      text.write_converted(reinterpret_cast<const uint8_t*>(input.data()), input.size(), false);
  EXPECT_EQ(r, ERR_WRITE);
}

}  // namespace

}  // namespace zor
