// The DOS text forms of ZOR files, byte for byte, whatever the chunks the data comes in; and the
// Series-T90 numbers in text.
#include "transfer/text_converters.h"

#include <gtest/gtest.h>

#include <string>

#include "transfer/t90_number.h"

namespace zor {

namespace {

struct Converted {
  std::string text;
  std::size_t largest_write = 0;
  int result = 0;  // of the last feed
};

// Feeds `data` in chunks of `chunk` bytes until the converter says the data ended.
Converted convert(TextKind kind, const std::string& data, std::size_t chunk, bool format_on = true,
                  uint64_t norix_bytes = 0, uint32_t record_length = 0) {
  Converted c;
  TextOutput out(
      [&c](const uint8_t* bytes, std::size_t size) {
        c.text.append(reinterpret_cast<const char*>(bytes), size);
        c.largest_write = std::max(c.largest_write, size);
        return 0;
      },
      format_on);
  out.set_threshold(text_flush_threshold(kind));
  TextConverter converter(kind, norix_bytes ? norix_bytes : data.size(), record_length);
  for (std::size_t pos = 0; pos < data.size() && c.result == 0; pos += chunk) {
    std::string piece = data.substr(pos, chunk);
    c.result = converter.feed(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), out);
  }
  EXPECT_EQ(converter.finish(out), 0);
  return c;
}

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

const std::string kEnd = "\x1A";

struct Case {
  const char* what;
  TextKind kind;
  std::string data;
  std::string text;      // with FORMATON
  std::string text_off;  // with FORMATOFF
  uint32_t record_length = 0;
};

std::string text_header() { return std::string(1024, 'H'); }

// A T90 record of 32 bytes: a whole string with a CR in it, a real, an integer, and the first
// part of a string that runs to the record's end; then a second record with the last part and
// the end mark.
std::string t90_records() {
  std::string r1 = bytes({0xDF, 0x04, 0x00}) + "a\rbc" +          // 7 bytes
                   bytes({0x02, 0x00, 0, 0, 0, 0, 0, 0x15}) +     // 1.5e2
                   bytes({0, 0, 0, 0, 0xFF, 0x56, 0x34, 0x12}) +  // 123456
                   bytes({0xCF, 0x20, 0x00}) + "pqrs\n";          // to the record end
  EXPECT_EQ(r1.size(), 31u);
  r1 += "t";
  std::string r2 =
      bytes({0x6F, 0x02, 0x00}) + "uv" + bytes({0x97, 0x99, 0, 0, 0, 0, 0, 0x25}) + bytes({0xFF});
  return r1 + r2;
}

TEST(TextConverters, EveryKindByteForByteInAnyChunking) {
  const Case cases[] = {
      {"NORIX lines", TextKind::kNorix, "ab\nc\n", "ab\r\nc\r\n" + kEnd,
       "ab" + bytes({0}) + "c" + bytes({0}) + kEnd},
      {"NORIX CR dropped, NUL ends a line", TextKind::kNorix, std::string("x\r\ny\0z\n", 7),
       "x\r\ny\r\nz\r\n" + kEnd, bytes({'x', 0, 'y', 0, 'z', 0}) + kEnd},
      // The last byte of the stream is kept when it does not end a line.
      {"NORIX without a final line end", TextKind::kNorix, "abc", "abc\r\n" + kEnd,
       "abc" + bytes({0}) + kEnd},
      {"NORIX ending in CR", TextKind::kNorix, "ab\r", "ab\r\n" + kEnd, "ab" + bytes({0}) + kEnd},
      {"ASCII records", TextKind::kAscii,
       bytes({0, 1, 'X', 0, 0, 0, 0, 2, 'y', 'z', 0xFF, 0xFF, 'j'}), "X\r\n\r\nyz\r\n" + kEnd,
       bytes({'X', 0, 0, 'y', 'z', 0}) + kEnd},
      {"ASCII without an end record", TextKind::kAscii, bytes({0, 3, 'a', 'b', 'c', 0, 0, 4, 'd'}),
       "abc\r\nd\r\n" + kEnd, bytes({'a', 'b', 'c', 0, 'd', 0}) + kEnd},
      {"TEXT lines and indentation", TextKind::kText,
       text_header() + "A\r" + bytes({0x10, 0x24}) + "B" + bytes({0}) + "C\r" +
           bytes({0x10, 0x1F}) + "D\r",
       "A\r\n    BC\r\nD\r\n\r\n" + kEnd,
       bytes({'A', 0, ' ', ' ', ' ', ' ', 'B', 'C', 0, 'D', 0, 0}) + kEnd},
      {"TEXT shorter than its header", TextKind::kText, std::string(700, 'H'), "\r\n" + kEnd,
       bytes({0}) + kEnd},
      {"T90 DATA", TextKind::kT90Data, t90_records(),
       "abc\r\n1.50000000000e2\r\n123456\r\npqrst"
       "uv\r\n-2.50000000000e-3\r\n" +
           kEnd,
       bytes({'a', 'b', 'c', 0}) + "1.50000000000e2" + bytes({0}) + "123456" + bytes({0}) +
           "pqrstuv" + bytes({0}) + "-2.50000000000e-3" + bytes({0}) + kEnd,
       32},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{256}, c.data.size()}) {
      SCOPED_TRACE(std::string(c.what) + ", chunks of " + std::to_string(chunk));
      EXPECT_EQ(convert(c.kind, c.data, chunk, true, 0, c.record_length).text, c.text);
      EXPECT_EQ(convert(c.kind, c.data, chunk, false, 0, c.record_length).text, c.text_off);
    }
  }
}

TEST(TextConverters, NorixStopsAtItsByteCount) {
  Converted c = convert(TextKind::kNorix, "ab\ncd\nGARBAGE", 8192, true, 6);
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.text, "ab\r\ncd\r\n" + kEnd);
}

TEST(TextConverters, T90RecordRules) {
  // 0xEF skips the rest of its record; a number that would start with 3 bytes or fewer left in
  // the record is not one (the rest is skipped); a string part may end exactly at the record end.
  std::string r1 = bytes({0xEF}) + std::string(15, 'z');
  std::string r2 =
      bytes({0xDF, 0x01, 0x00}) + "k" + std::string(8, '\0') + bytes({0x01, 'x', 'y', 'w'});
  std::string r3 = bytes({0x7F, 0x00, 0x00}) + "mn" + std::string(11, 'o');
  std::string r4 = bytes({0xDF, 0x00, 0x00, 0xFF});
  Converted c = convert(TextKind::kT90Data, r1 + r2 + r3 + r4, 5, true, 0, 16);
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.text, "k\r\n0.00000000000\r\nmnooooooooooo\r\n" + kEnd);
}

TEST(TextConverters, BufferIsWrittenBeforeItOverflows) {
  // Long lines of every kind never make the 1024-byte buffer write more than it holds.
  std::string indent;
  for (int i = 0; i < 40; ++i) indent += bytes({0x10, 0xFF}) + "x\r";
  std::string numbers;
  for (int i = 0; i < 200; ++i) numbers += bytes({0x08, 0x53, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99});
  for (const auto& [kind, data] : {std::pair{TextKind::kText, text_header() + indent},
                                   std::pair{TextKind::kNorix, std::string(5000, '\n')},
                                   std::pair{TextKind::kT90Data, numbers}}) {
    Converted c = convert(kind, data, 8192, true, 0, 8192);
    EXPECT_LE(c.largest_write, TextOutput::kBufferBytes);
    EXPECT_GT(c.text.size(), 4000u);
  }
}

TEST(TextConverters, SinkErrorStopsTheCopy) {
  int calls = 0;
  TextOutput out([&calls](const uint8_t*, std::size_t) { return ++calls == 1 ? -36 : 0; }, true);
  TextConverter converter(TextKind::kNorix, 5000, 0);
  std::string data(5000, 'a');
  EXPECT_EQ(converter.feed(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out), -36);
  EXPECT_EQ(converter.finish(out), -36);
  EXPECT_EQ(calls, 1);
}

TEST(T90Numbers, IntegersRealsAndClamping) {
  struct Number {
    std::initializer_list<int> bytes;  // bytes 0 to 7
    const char* text;
  } numbers[] = {
      {{0, 0, 0, 0, 0xFF, 0x56, 0x34, 0x12}, "123456"},
      {{0, 0, 0, 0, 0xFF, 0x99, 0x99, 0x99}, "-1"},
      {{0, 0, 0, 0, 0xFF, 0x00, 0x00, 0x90}, "-100000"},
      {{0, 0, 0, 0, 0xFF, 0x99, 0x99, 0x89}, "899999"},
      {{0x02, 0x00, 0, 0, 0, 0, 0, 0x15}, "1.50000000000e2"},
      {{0x97, 0x99, 0, 0, 0, 0, 0, 0x25}, "-2.50000000000e-3"},
      {{0x00, 0x00, 0x12, 0x90, 0x78, 0x56, 0x34, 0x12}, "1.23456789012"},
      {{0x08, 0x30, 0, 0, 0, 0, 0, 0x10}, "1.00000000000e308"},
      {{0x92, 0x60, 0, 0, 0, 0, 0, 0x50}, "5.00000000000e-308"},
      // Beyond an IEEE double: held at its largest and smallest normal values.
      {{0x09, 0x30, 0, 0, 0, 0, 0, 0x10}, "1.797693134862315e+308"},
      {{0x09, 0x31, 0, 0, 0, 0, 0, 0x50}, "-1.797693134862315e+308"},
      {{0x99, 0x40, 0, 0, 0, 0, 0, 0x10}, "1.797693134862315e+308"},  // 499
      {{0x08, 0x30, 0, 0, 0, 0, 0, 0x18}, "1.797693134862315e+308"},
      {{0x08, 0x30, 0x86, 0x34, 0x31, 0x69, 0x97, 0x17}, "1.79769313486e308"},
      {{0x08, 0x30, 0x87, 0x34, 0x31, 0x69, 0x97, 0x17}, "1.797693134862315e+308"},
      {{0x91, 0x60, 0, 0, 0, 0, 0, 0x10}, "2.225073858507202e-308"},  // -309
      {{0x00, 0x50, 0, 0, 0, 0, 0, 0x10}, "2.225073858507202e-308"},  // 500: -500
      {{0x92, 0x61, 0, 0, 0, 0, 0, 0x10}, "-2.225073858507202e-308"},
      {{0x92, 0x60, 0x50, 0x58, 0x38, 0x07, 0x25, 0x22}, "2.225073858507202e-308"},
      {{0x92, 0x60, 0x51, 0x58, 0x38, 0x07, 0x25, 0x22}, "2.22507385851e-308"},
  };
  for (const Number& n : numbers) {
    uint8_t b[8];
    std::size_t i = 0;
    for (int v : n.bytes) b[i++] = static_cast<uint8_t>(v);
    EXPECT_EQ(t90_number_text(b), n.text);
  }
}

}  // namespace

}  // namespace zor
