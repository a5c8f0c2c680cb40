// The DOS text forms of the ZOR text types: ASCII records, NORIX byte streams, TEXT files and
// Series-T90 DATA files. A converter takes a file's data chunk by chunk (32 blocks at a time) and
// keeps its state across the chunks, so memory stays the same whatever the size of the file.
//
//   TextOutput out(sink, format_on);
//   out.set_threshold(text_flush_threshold(TextKind::kNorix));
//   TextConverter conv(TextKind::kNorix, byte_count, 0);
//   for each chunk: r = conv.feed(chunk, bytes, out); stop when r != 0 (1: the data ended)
//   conv.finish(out);   // the last line end and the closing 0x1A
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zor {

// Converted text collects in a 1024-byte buffer and goes to the sink when it is nearly full.
class TextOutput {
 public:
  // Writes bytes out; 0 or a negative error code.
  using Sink = std::function<int(const uint8_t* data, std::size_t size)>;
  static constexpr std::size_t kBufferBytes = 1024;

  // `format_on`: a line end is CR LF; otherwise a NUL byte.
  TextOutput(Sink sink, bool format_on) : sink_(std::move(sink)), format_on_(format_on) {}

  // The fill at which the buffer is written (1020 ASCII and NORIX, 768 TEXT, 992 T90 DATA).
  void set_threshold(std::size_t threshold) { threshold_ = threshold; }

  void put(uint8_t byte);
  void put(const char* text, std::size_t size);
  void line_end();
  // Writes what the buffer holds.
  void flush();
  // The first error the sink gave (0 while none). Once set, nothing more is written.
  int error() const { return error_; }

 private:
  void write_out();

  Sink sink_;
  bool format_on_;
  std::size_t threshold_ = 1020;
  std::size_t fill_ = 0;
  int error_ = 0;
  uint8_t buffer_[kBufferBytes] = {};
};

enum class TextKind { kAscii, kNorix, kText, kT90Data };

// The buffer fill at which each kind's text is written: one item's longest output must still fit
// (a TEXT indentation is up to 223 blanks, a T90 number up to 23 characters and a line end).
std::size_t text_flush_threshold(TextKind kind);

class TextConverter {
 public:
  // `norix_bytes`: the exact length of a NORIX stream. `record_length`: the logical record of a
  // T90 DATA file (0 counts as 65536, the 16-bit counter's full turn).
  TextConverter(TextKind kind, uint64_t norix_bytes, uint32_t record_length);

  // Converts one chunk. 0: more data wanted; 1: the data ended within this chunk (the rest is
  // not text); or the sink's negative error code.
  int feed(const uint8_t* data, std::size_t size, TextOutput& out);
  // Ends the text: a line end when the data ended without its own end mark (the blocks ran
  // out, or the NORIX count was used up), then 0x1A; and writes the buffer out. 0 or an error.
  int finish(TextOutput& out);

 private:
  enum class T90State { kItem, kLength1, kLength2, kString, kPart, kSkip, kNumber };

  void feed_ascii(uint8_t byte, TextOutput& out);
  void feed_norix(uint8_t byte, TextOutput& out);
  void feed_text(uint8_t byte, TextOutput& out);
  void feed_t90(uint8_t byte, TextOutput& out);
  // T90: counts a byte of the current logical record.
  void t90_advance();
  // T90: skips or copies to the end of the logical record (nothing when at its start already).
  void t90_to_record_end(T90State state);

  TextKind kind_;
  bool stopped_ = false;     // no more input is text
  bool end_marked_ = false;  // the data ended with its own end mark (ASCII 0xFF.., T90 0xFF)

  // ASCII records: 0 first length byte, 1 second, 2 data, 3 pad byte.
  int ascii_state_ = 0;
  uint32_t ascii_length_ = 0;
  uint32_t ascii_left_ = 0;

  uint64_t norix_left_ = 0;

  uint32_t text_header_left_ = 1024;
  bool text_indent_next_ = false;

  uint32_t record_length_ = 0;
  uint32_t record_pos_ = 0;  // bytes of the current logical record consumed
  T90State t90_state_ = T90State::kItem;
  bool t90_whole_string_ = false;
  uint32_t t90_length_ = 0;
  uint8_t number_[8] = {};
  int number_fill_ = 0;
};

}  // namespace zor
