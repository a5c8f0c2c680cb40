// The text converters and their output buffer.
#include "transfer/text_converters.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "transfer/t90_number.h"

namespace zor {

namespace {

constexpr uint8_t kNul = 0x00;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kCtrlZ = 0x1A;

constexpr uint32_t kTextHeaderBytes = 1024;
constexpr uint32_t kFullCounterTurn = 65536;

// T90 item types.
constexpr uint8_t kT90WholeString = 0xDF;
constexpr uint8_t kT90LastPart = 0x6F;
constexpr uint8_t kT90FirstPart = 0xCF;
constexpr uint8_t kT90MiddlePart = 0x7F;
constexpr uint8_t kT90SkipRecord = 0xEF;
constexpr uint8_t kT90End = 0xFF;
// A number needs more than this many bytes after its first one left in the record.
constexpr uint32_t kT90ShortestRest = 3;

}  // namespace

// --- Output ----------------------------------------------------------------------------------

void TextOutput::write_out() {
  if (error_ == 0 && fill_ > 0) error_ = sink_(buffer_, fill_);
  fill_ = 0;
}

void TextOutput::put(uint8_t byte) {
  if (fill_ == kBufferBytes) write_out();
  buffer_[fill_++] = byte;
  if (fill_ >= threshold_) write_out();
}

void TextOutput::put(const char* text, std::size_t size) {
  // Written as one piece so the threshold applies after the whole item, as the buffer expects.
  while (size > 0) {
    if (fill_ == kBufferBytes) write_out();
    std::size_t n = std::min(size, kBufferBytes - fill_);
    std::memcpy(buffer_ + fill_, text, n);
    fill_ += n;
    text += n;
    size -= n;
  }
  if (fill_ >= threshold_) write_out();
}

void TextOutput::line_end() {
  if (format_on_) {
    put("\r\n", 2);
  } else {
    put(kNul);
  }
}

void TextOutput::flush() { write_out(); }

std::size_t text_flush_threshold(TextKind kind) {
  switch (kind) {
    case TextKind::kText:
      return 768;
    case TextKind::kT90Data:
      return 992;
    default:
      return 1020;
  }
}

// --- Converters ------------------------------------------------------------------------------

TextConverter::TextConverter(TextKind kind, uint64_t norix_bytes, uint32_t record_length)
    : kind_(kind),
      norix_left_(norix_bytes),
      text_header_left_(kTextHeaderBytes),
      record_length_(record_length == 0 ? kFullCounterTurn : record_length) {
  if (kind_ == TextKind::kNorix && norix_left_ == 0) stopped_ = true;
}

int TextConverter::feed(const uint8_t* data, std::size_t size, TextOutput& out) {
  for (std::size_t i = 0; i < size && !stopped_; ++i) {
    switch (kind_) {
      case TextKind::kAscii:
        feed_ascii(data[i], out);
        break;
      case TextKind::kNorix:
        feed_norix(data[i], out);
        break;
      case TextKind::kText:
        feed_text(data[i], out);
        break;
      case TextKind::kT90Data:
        feed_t90(data[i], out);
        break;
    }
  }
  if (out.error()) return out.error();
  return stopped_ ? 1 : 0;
}

int TextConverter::finish(TextOutput& out) {
  if (!end_marked_) out.line_end();
  out.put(kCtrlZ);
  out.flush();
  return out.error();
}

// ASCII: records of a 2-byte big-endian length, the bytes, and a pad byte after an odd length.
// A length whose first byte is 0xFF ends the data.
void TextConverter::feed_ascii(uint8_t byte, TextOutput& out) {
  switch (ascii_state_) {
    case 0:
      if (byte == 0xFF) {
        end_marked_ = stopped_ = true;
        return;
      }
      ascii_length_ = static_cast<uint32_t>(byte) << 8;
      ascii_state_ = 1;
      return;
    case 1:
      ascii_length_ |= byte;
      if (ascii_length_ == 0) {
        out.line_end();
        ascii_state_ = 0;
      } else {
        ascii_left_ = ascii_length_;
        ascii_state_ = 2;
      }
      return;
    case 2:
      out.put(byte);
      if (--ascii_left_ == 0) {
        out.line_end();
        ascii_state_ = (ascii_length_ & 1) ? 3 : 0;
      }
      return;
    default:  // the pad byte
      ascii_state_ = 0;
      return;
  }
}

// NORIX: CR is dropped, LF and NUL end a line. The stream's last byte ends the text: a line-end
// byte (LF, NUL, or a CR) gives the one closing line end; any other last byte is kept and the
// closing line end follows it.
void TextConverter::feed_norix(uint8_t byte, TextOutput& out) {
  bool last = --norix_left_ == 0;
  if (last) {
    if (byte != kLf && byte != kNul && byte != kCr) out.put(byte);
    stopped_ = true;
    return;
  }
  if (byte == kCr) return;
  if (byte == kLf || byte == kNul) {
    out.line_end();
  } else {
    out.put(byte);
  }
}

// TEXT: a 1024-byte header, then lines ended by CR; DLE and a byte b indent by b - 32 blanks;
// NUL bytes are ignored.
void TextConverter::feed_text(uint8_t byte, TextOutput& out) {
  if (text_header_left_ > 0) {
    --text_header_left_;
    return;
  }
  if (text_indent_next_) {
    text_indent_next_ = false;
    if (byte > ' ') {
      static const std::string blanks(255, ' ');
      out.put(blanks.data(), static_cast<std::size_t>(byte - ' '));
    }
    return;
  }
  switch (byte) {
    case kNul:
      return;
    case kDle:
      text_indent_next_ = true;
      return;
    case kCr:
      out.line_end();
      return;
    default:
      out.put(byte);
      return;
  }
}

void TextConverter::t90_advance() {
  if (++record_pos_ == record_length_) record_pos_ = 0;
}

void TextConverter::t90_to_record_end(T90State state) {
  t90_state_ = record_pos_ == 0 ? T90State::kItem : state;
}

// T90 DATA: items in logical records; see the item types above. Strings lose their CR and LF
// bytes; whole strings and numbers end with a line end.
void TextConverter::feed_t90(uint8_t byte, TextOutput& out) {
  switch (t90_state_) {
    case T90State::kItem:
      t90_advance();
      switch (byte) {
        case kT90WholeString:
        case kT90LastPart:
          t90_whole_string_ = true;
          t90_state_ = T90State::kLength1;
          return;
        case kT90FirstPart:
        case kT90MiddlePart:
          t90_whole_string_ = false;
          t90_state_ = T90State::kLength1;
          return;
        case kT90SkipRecord:
          t90_to_record_end(T90State::kSkip);
          return;
        case kT90End:
          end_marked_ = stopped_ = true;
          return;
        default: {
          uint32_t rest = record_pos_ == 0 ? 0 : record_length_ - record_pos_;
          if (rest <= kT90ShortestRest) {
            t90_to_record_end(T90State::kSkip);
            return;
          }
          number_[0] = byte;
          number_fill_ = 1;
          t90_state_ = T90State::kNumber;
          return;
        }
      }
    case T90State::kLength1:
      t90_advance();
      t90_length_ = byte;
      t90_state_ = T90State::kLength2;
      return;
    case T90State::kLength2:
      t90_advance();
      t90_length_ |= static_cast<uint32_t>(byte) << 8;
      if (!t90_whole_string_) {
        t90_to_record_end(T90State::kPart);
      } else if (t90_length_ == 0) {
        out.line_end();
        t90_state_ = T90State::kItem;
      } else {
        t90_state_ = T90State::kString;
      }
      return;
    case T90State::kString:
      t90_advance();
      if (byte != kCr && byte != kLf) out.put(byte);
      if (--t90_length_ == 0) {
        out.line_end();
        t90_state_ = T90State::kItem;
      }
      return;
    case T90State::kPart:
      t90_advance();
      if (byte != kCr && byte != kLf) out.put(byte);
      if (record_pos_ == 0) t90_state_ = T90State::kItem;
      return;
    case T90State::kSkip:
      t90_advance();
      if (record_pos_ == 0) t90_state_ = T90State::kItem;
      return;
    case T90State::kNumber: {
      t90_advance();
      number_[number_fill_++] = byte;
      if (number_fill_ < kT90NumberBytes) return;
      std::string text = t90_number_text(number_);
      out.put(text.data(), text.size());
      out.line_end();
      t90_state_ = T90State::kItem;
      return;
    }
  }
}

}  // namespace zor
