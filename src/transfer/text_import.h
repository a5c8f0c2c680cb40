// DOS text into the line or record format of a ZOR file, one chunk of the DOS file at a time.
//
// Two layouts:
// - a byte stream (NORIX, and BDAT text): lines end in CR LF, LF or NUL as the options say;
// - ASCII records: per line a 2-byte big-endian length, the line's bytes and a blank when the
//   length is odd. A length field of 0xFFFF, reserved ahead of each record, ends the file; the
//   bytes of a last line without a line end stay behind it.
// Either way TABs become blanks up to the next tab stop (or stay), and the escape character makes
// the byte after it part of the line whatever it is. Converted bytes collect in a fixed buffer;
// once it holds more than 2048 bytes its whole blocks go to the sink, so memory does not grow
// with the file. The last block is filled up with 0xFF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/run_options.h"
#include "volume/zor_format.h"

namespace zor {

struct TextImportRules {
  bool ascii_records = false;  // the record layout, else a byte stream
  bool keep_cr = false;        // a CR of the DOS file is stored
  bool lf_line_ends = true;    // a line ends in LF (CR LF with `crlf`), else in NUL
  bool crlf = true;            // a CR goes before the LF unless the line already had one
  uint8_t escape_char = 0;     // 0: none
  int tab_width = 8;           // 0: a TAB is stored as it is
};
// The rules the run options give.
TextImportRules text_import_rules(const RunOptions& run);

// Where whole blocks of converted data go, in order. 0 or a negative code.
class BlockSink {
 public:
  virtual ~BlockSink() = default;
  virtual int write(const uint8_t* blocks, uint32_t count) = 0;
};

// The conversion state of one file (reset by making a new one for each file).
class TextImport {
 public:
  TextImport(const TextImportRules& rules, BlockSink* sink);

  // Converts `length` bytes of the DOS file. With `last_chunk` the bytes still held are written
  // too, in whole blocks filled up with 0xFF. Returns the number of blocks written so far, or
  // the sink's negative code (nothing more may be passed after an error).
  long write_converted(const uint8_t* data, std::size_t length, bool last_chunk);

  // Every byte produced: the file's byte count (the 0xFF fill of the last block not included).
  uint64_t byte_count() const { return byte_count_; }
  uint32_t blocks_written() const { return blocks_written_; }

 private:
  void take(uint8_t c);
  void end_line(uint8_t c);
  void close_record();
  void put(uint8_t c);
  void put_in_line(uint8_t c);
  int flush(bool last);

  TextImportRules rules_;
  BlockSink* sink_;
  // Text mode holds at most 2048 bytes plus one byte's expansion (a TAB: up to 80 blanks) before
  // a flush; the record layout also keeps the block holding the open record's length field, and
  // a record is at most 2048 characters plus one TAB. 4096 bytes cover both.
  std::array<uint8_t, 4096> buffer_{};
  std::size_t fill_ = 0;
  std::size_t record_field_ = 0;  // the open record's length field (record layout)
  int line_length_ = 0;           // characters since the line start
  bool cr_seen_ = false;
  bool escape_pending_ = false;
  bool started_ = false;
  uint64_t byte_count_ = 0;
  uint32_t blocks_written_ = 0;
};

}  // namespace zor
