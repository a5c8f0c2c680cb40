// Runs tarconv as a user would, in a fresh folder, and builds program files from their layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tarconv_test {

using Bytes = std::string;  // program bytes and file contents

inline Bytes bytes(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b += static_cast<char>(v);
  return b;
}

// The sum is kept modulo 256: C0 00 0D gives 0xCD.
inline uint8_t code_sum(const Bytes& p) {
  unsigned s = 0;
  for (unsigned char c : p) s += c;
  return static_cast<uint8_t>(s);
}

// High byte first: 300 becomes 01 2C. Bits above the low sixteen are dropped.
inline Bytes be16(std::size_t n) {
  return bytes({static_cast<int>(n >> 8 & 0xFF), static_cast<int>(n & 0xFF)});
}

// The checksum and zeros that bring `counted` bytes to a multiple of `block`.
inline Bytes trailer(std::size_t counted, std::size_t block, uint8_t checksum) {
  // The length runs from 1 to `block`, never 0, so t[0] exists for the checksum. With block 256,
  // 255 counted bytes get 1 byte and 256 get a whole further block.
  Bytes t(block - counted % block, '\0');
  t[0] = static_cast<char>(checksum);
  return t;
}

// The two length bytes count in both the checksum and the padding. For C0 00 0D the sum is CD + 00
// + 03 = D0, and 00 03 C0 00 0D D0 is filled with zeros to 128 bytes.
inline Bytes bin_file(const Bytes& p) {
  uint8_t c = static_cast<uint8_t>(code_sum(p) + (p.size() >> 8) + (p.size() & 0xFF));
  return be16(p.size()) + p + trailer(2 + p.size(), 128, c);
}

// The unsigned loop variable keeps bytes from 0x80 up from giving a negative index into the
// digits.
inline Bytes hex_text(const Bytes& p) {
  static const char* digits = "0123456789ABCDEF";
  Bytes t;
  for (unsigned char c : p) {
    t += digits[c >> 4];
    t += digits[c & 15];
  }
  return t;
}

// Same checksum as bin_file, but in hex digits and without padding: C0 00 0D gives "0003C0000DD0".
inline Bytes dat_file(const Bytes& p) {
  uint8_t c = static_cast<uint8_t>(code_sum(p) + (p.size() >> 8) + (p.size() & 0xFF));
  return hex_text(be16(p.size())) + hex_text(p) + hex_text(Bytes(1, static_cast<char>(c)));
}

inline Bytes raw_file(const Bytes& p) { return p + trailer(p.size(), 256, code_sum(p)); }

// The entry must come to exactly 32 bytes, because zor_image overwrites 32-byte slots with it. A
// name may have at most 10 characters; a longer one wraps the fill count and the string
// constructor throws.
inline Bytes program_entry(const std::string& name, std::size_t start_block, std::size_t size) {
  Bytes e = name + Bytes(10 - name.size(), ' ');
  e += bytes({0xE0, 0x80});
  e +=
      bytes({static_cast<int>(start_block >> 24 & 0xFF), static_cast<int>(start_block >> 16 & 0xFF),
             static_cast<int>(start_block >> 8 & 0xFF), static_cast<int>(start_block & 0xFF)});
  // Blocks of 256 bytes for the code plus its checksum byte, rounded up: size 255 takes 1, size
  // 256 takes 2. This agrees with the length of raw_file.
  e += bytes({0, 0}) + be16((size + 1 + 255) / 256);
  e += Bytes(6, '\0') + bytes({0x80, 0x01}) + be16(size) + bytes({0x00, 0x20});
  return e;
}

inline Bytes p41_file(const Bytes& p, const std::string& name) {
  return program_entry(name, 0, p.size()) + p + trailer(p.size(), 256, code_sum(p));
}

inline Bytes image_label(int directory_blocks) {
  Bytes b = bytes({0x80, 0,    0,    0, 0x02, 0x10, 0, 0x80, 0, 0,
                   0,    0x02, 0x10, 0, 0,    0,    0, 0,    0, directory_blocks});
  return b + Bytes(256 - b.size(), '\0');
}

struct ImageProgram {
  std::string name;
  Bytes code;
};

// A ZOR image as the writer lays it down: label, empty block, directory, programs.
inline Bytes zor_image(const std::vector<ImageProgram>& programs, int files = -1) {
  std::size_t f = files < 0 ? programs.size() : static_cast<std::size_t>(files);
  // Eight 32-byte entries fill a directory block, so 9 files need 2 blocks. Slots without a
  // program keep their 0xFF bytes.
  int d = static_cast<int>((f + 7) / 8);
  Bytes directory(256 * static_cast<std::size_t>(d), '\xFF');
  Bytes body;
  // Block 0 is the label and block 1 is empty, so programs start after the directory at 2 + d.
  std::size_t block = 2 + static_cast<std::size_t>(d);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    directory.replace(32 * i, 32, program_entry(programs[i].name, block, programs[i].code.size()));
    Bytes stored = raw_file(programs[i].code);
    body += stored;
    block += stored.size() / 256;
  }
  return image_label(d) + Bytes(256, '\0') + directory + body;
}

// A program of n bytes without END: one-byte functions.
inline Bytes functions_program(std::size_t n) {
  Bytes p;
  for (std::size_t i = 0; i < n; ++i) p += static_cast<char>(0x40 + i % 0x50);
  return p;
}

inline const Bytes kEnd = bytes({0xC0, 0x00, 0x0D});

class TarconvRun : public ::testing::Test {
 protected:
  TempDir dir;

  // The expectations don't stop the test: the result is returned even after a timeout or text on
  // standard error.
  ProgramResult run(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& locale = "C") {
    ProgramRun r;
    r.path = TARCONV_PATH;
    r.args = args;
    r.stdin_text = input;
    r.cwd = dir.path();
    r.env = {{"LC_ALL", locale}};
    r.timeout_seconds = 30;
    ProgramResult result = run_program(r);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.err, "");
    return result;
  }
  // Runs and returns standard output split into lines.
  std::vector<std::string> lines(const std::vector<std::string>& args,
                                 const std::string& input = "") {
    return split_lines(run(args, input).out);
  }
  void put(const std::string& name, const Bytes& content) { write_file(dir.file(name), content); }
  Bytes get(const std::string& name) { return read_file(dir.file(name)); }
  bool exists(const std::string& name);
  std::string path(const std::string& name) { return dir.file(name); }
};

inline bool TarconvRun::exists(const std::string& name) {
  std::FILE* f = std::fopen(dir.file(name).c_str(), "rb");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}

}  // namespace tarconv_test
