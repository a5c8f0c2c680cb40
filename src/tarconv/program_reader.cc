// The container readers: header rules, messages, chunked program bytes.
#include "tarconv/program_reader.h"

#include <cctype>

#include "tarconv/program_format.h"
#include "tarconv/report.h"
#include "tarconv/zor_image.h"

namespace tarconv {
namespace {

// Gives 0 to 15 for a digit in either case, or -1. Callers test for -1 before they combine digits,
// since a negative value would spoil the sum or the shift.
int hex_value(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool take_bin(ProgramInput* in) {
  uint8_t h[2];
  if (!read_exact(in->file, h, 2)) {
    fail("Error reading 2-byte header from: %s", in->path.c_str());
    return false;
  }
  // The size is stored high byte first: 01 2C gives 300, which is accepted when at least 300 bytes
  // follow the header.
  in->code_size = choose_code_size(h[0] << 8 | h[1], in->length - 2);
  in->offset = 2;
  return true;
}

bool take_dat(ProgramInput* in) {
  uint8_t h[4];
  if (!read_exact(in->file, h, 4)) {
    fail("Error reading 4-byte header from: %s", in->path.c_str());
    return false;
  }
  long value = 0;
  for (uint8_t c : h) {
    int v = hex_value(c);
    if (v < 0) {
      fail("Error: invalid ASCII hex-digit in 4-byte header[ %02X ]", c);
      return false;
    }
    // Most significant digit first: "012C" runs through 0, 1, 18 and 300.
    value = value * 16 + v;
  }
  // Two characters make one program byte, so a 604-byte file offers 300; the division drops an odd
  // last character.
  in->code_size = choose_code_size(value, (in->length - 4) / 2);
  in->offset = 4;
  return true;
}

bool take_p41(ProgramInput* in) {
  uint8_t e[32];
  if (!read_exact(in->file, e, 32)) {
    fail("Error reading 32-byte directory from: %s", in->path.c_str());
    return false;
  }
  in->entry_name.clear();
  // The name is filled in before the type check, so it is set even when the file is then refused.
  for (int i = 0; i < 10 && e[i] != ' '; ++i) in->entry_name += static_cast<char>(e[i]);
  if (e[10] != 0xE0 || e[11] != 0x80) {
    fail("Error: invalid file type in 32-byte header: expected[ E080 ], found[ %02X%02X ]", e[10],
         e[11]);
    return false;
  }
  in->code_size = choose_code_size(e[28] << 8 | e[29], in->length - 32);
  in->offset = 32;
  return true;
}

bool take_zor(ProgramInput* in, const std::string& search_name) {
  long directory_blocks = 0;
  if (!check_zor_label(in->file, in->path, in->length, &directory_blocks)) return false;
  ZorProgram found;
  if (!find_zor_program(in->file, in->path, in->length, directory_blocks, search_name, &found))
    return false;
  in->code_size = found.size;
  // start_block counts 256-byte blocks from the start of the file: block 3 is offset 768. The
  // directory search moves the file position, hence the seek, which the other readers don't need.
  in->offset = found.start_block * 256;
  return std::fseek(in->file, in->offset, SEEK_SET) == 0;
}

}  // namespace

bool read_exact(std::FILE* f, void* bytes, std::size_t n) {
  return std::fread(bytes, 1, n, f) == n;
}

long choose_code_size(long header, long available) {
  // A header of 0 reads to the end of the file; bytes past the largest program belong to no
  // program, or the 16-bit size of the output would wrap.
  if (header != 0 && header <= available) return header;
  // A header of 500 with 300 bytes available gives 300; a raw file of 70000 bytes is cut to 65535.
  return available < MAX_PROGRAM_BYTES ? available : MAX_PROGRAM_BYTES;
}

// Overwrites the whole struct, the file pointer included, so an input opened earlier must be
// closed first.
bool open_program_input(ProgramInput* in, const std::string& path, int kind) {
  *in = ProgramInput{};
  in->path = path;
  in->kind = kind;
  in->file = std::fopen(path.c_str(), "rb");
  if (in->file == nullptr) {
    fail("Error opening input file: %s", path.c_str());
    return false;
  }
  if (std::fseek(in->file, 0, SEEK_END) == 0) in->length = std::ftell(in->file);
  std::rewind(in->file);
  return true;
}

void close_program_input(ProgramInput* in) {
  if (in->file != nullptr) std::fclose(in->file);
  // Clearing the pointer makes a second close do nothing.
  in->file = nullptr;
}

// RAW and TXT read no header and don't seek: they rely on the rewind in open_program_input, so
// take the program out before reading anything else.
bool take_program_out(ProgramInput* in, const std::string& search_name) {
  in->delivered = 0;
  switch (in->kind) {
    case FORMAT_BIN:
      return take_bin(in);
    case FORMAT_DAT:
      return take_dat(in);
    case FORMAT_P41:
      return take_p41(in);
    case FORMAT_ZOR:
      return take_zor(in, search_name);
    case FORMAT_RAW:  // the whole file, as far as a program reaches
      in->code_size = choose_code_size(0, in->length);
      in->offset = 0;
      return true;
    case FORMAT_TXT:  // a listing: all of it is read, by the compiler
      // Not cut to MAX_PROGRAM_BYTES, because this counts characters of text and not program
      // bytes.
      in->code_size = in->length;
      in->offset = 0;
      return true;
    default:
      return false;
  }
}

int read_program_chunk(ProgramInput* in, uint8_t* bytes) {
  long left = in->code_size - in->delivered;
  // The smaller value is picked as a long before the cast, so a large remainder can't overflow the
  // int. A 300-byte program comes as 256, 44 and then 0.
  int n = static_cast<int>(left < CHUNK_BYTES ? left : CHUNK_BYTES);
  if (n <= 0) return 0;
  if (in->kind == FORMAT_DAT) {
    uint8_t text[2 * CHUNK_BYTES];
    std::size_t want = 2 * static_cast<std::size_t>(n);
    if (std::fread(text, 1, want, in->file) != want) {
      fail("Error reading from: %s", in->path.c_str());
      return -1;
    }
    // The whole chunk is checked before any of it is decoded. in->offset still marks the chunk's
    // start here, so adding i gives the bad character's position in the file.
    for (int i = 0; i < 2 * n; ++i) {
      if (hex_value(text[i]) < 0) {
        fail("Error: invalid ASCII hex-digit[ %02X ] at offset[ %ld ]", text[i], in->offset + i);
        return -1;
      }
    }
    for (int i = 0; i < n; ++i)
      bytes[i] = static_cast<uint8_t>(hex_value(text[2 * i]) << 4 | hex_value(text[2 * i + 1]));
    // The offset moves two characters per program byte, while delivered counts program bytes.
    in->offset += 2 * n;
  } else {
    if (!read_exact(in->file, bytes, static_cast<std::size_t>(n))) {
      fail("Error reading from: %s", in->path.c_str());
      return -1;
    }
    in->offset += n;
  }
  in->delivered += n;
  return n;
}

}  // namespace tarconv
