#include "transfer/text_import.h"

#include <cstring>

namespace zor {

namespace {

constexpr std::size_t kFlushAbove = 2048;  // bytes held before the whole blocks go out
constexpr int kLongestRecord = 2048;       // characters; a longer line goes on in a new record
constexpr int kWidestTab = 80;

}  // namespace

TextImportRules text_import_rules(const RunOptions& run) {
  TextImportRules rules;
  rules.ascii_records = run.text_count == 0 && !run.bdat_format_on;
  rules.keep_cr = (run.text_count > 0 && run.format_on && run.crlf) || run.bdat_format_on;
  rules.lf_line_ends = run.format_on || run.bdat_format_on;
  rules.crlf = run.crlf != 0;
  rules.escape_char = run.escape_char;
  // The option parser allows 0..80; anything else reads as the default, as it does there.
  rules.tab_width = run.tab_width >= 0 && run.tab_width <= kWidestTab ? run.tab_width : 8;
  return rules;
}

TextImport::TextImport(const TextImportRules& rules, BlockSink* sink)
    : rules_(rules), sink_(sink) {}

void TextImport::put(uint8_t c) {
  buffer_[fill_++] = c;
  ++byte_count_;
}

void TextImport::put_in_line(uint8_t c) {
  put(c);
  ++line_length_;
}

// Gives the open record its length (padded to even) and reserves the next record's field.
void TextImport::close_record() {
  put_be16(buffer_.data(), record_field_, static_cast<uint16_t>(line_length_));
  if (line_length_ % 2 != 0) put(' ');
  record_field_ = fill_;
  put(0xFF);
  put(0xFF);
  line_length_ = 0;
}

void TextImport::end_line(uint8_t c) {
  if (rules_.ascii_records) {
    close_record();
  } else if (rules_.lf_line_ends) {
    // A NUL always becomes a whole line end; an LF gets its CR unless the line had one.
    if (rules_.crlf && (!cr_seen_ || c == 0)) put('\r');
    put('\n');
  } else {
    put(0);
  }
  cr_seen_ = false;
  line_length_ = 0;
}

void TextImport::take(uint8_t c) {
  if (escape_pending_) {
    escape_pending_ = false;
    put_in_line(c);
  } else if (rules_.escape_char != 0 && c == rules_.escape_char) {
    escape_pending_ = true;
  } else if (c == '\r') {
    cr_seen_ = true;
    if (rules_.keep_cr) put(c);
  } else if (c == '\t') {
    if (rules_.tab_width > 0) {
      int blanks = rules_.tab_width - line_length_ % rules_.tab_width;
      while (blanks-- > 0) put_in_line(' ');
    } else {
      put_in_line(c);
    }
  } else if (c == '\n' || c == 0) {
    end_line(c);
  } else {
    put_in_line(c);
  }
  if (rules_.ascii_records && line_length_ > kLongestRecord) close_record();
}

// Writes the whole blocks that are done. The record layout keeps the block that holds the open
// record's length field, which is filled in when the record ends. At the end everything goes,
// the last block filled up with 0xFF.
int TextImport::flush(bool last) {
  std::size_t done = fill_;
  if (last) {
    while (done % kBlockBytes != 0) buffer_[done++] = 0xFF;
  } else {
    if (rules_.ascii_records) done = record_field_;
    done -= done % kBlockBytes;
  }
  const uint32_t blocks = static_cast<uint32_t>(done / kBlockBytes);
  if (blocks == 0) return 0;
  int r = sink_->write(buffer_.data(), blocks);
  if (r < 0) return r;
  blocks_written_ += blocks;
  const std::size_t rest = done < fill_ ? fill_ - done : 0;
  std::memmove(buffer_.data(), buffer_.data() + done, rest);
  fill_ = rest;
  record_field_ = record_field_ >= done ? record_field_ - done : 0;
  return 0;
}

long TextImport::write_converted(const uint8_t* data, std::size_t length, bool last_chunk) {
  if (!started_ && length > 0) {
    started_ = true;
    if (rules_.ascii_records) {
      record_field_ = fill_;
      put(0xFF);
      put(0xFF);
    }
  }
  for (std::size_t i = 0; i < length; ++i) {
    take(data[i]);
    if (fill_ > kFlushAbove) {
      if (int r = flush(false); r < 0) return r;
    }
  }
  if (last_chunk) {
    if (int r = flush(true); r < 0) return r;
  }
  return blocks_written_;
}

}  // namespace zor
