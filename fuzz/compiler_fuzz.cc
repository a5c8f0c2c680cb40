// The compiler on any listing: the first byte picks /n, /g and the size of the pieces the listing
// arrives in; the program never outgrows the largest one.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tarconv/compile_pass.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_standard_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tarconv::CompilerOptions o;
  o.line_numbers = data[0] & 1;
  o.global_letters = data[0] & 2;
  std::size_t piece = 1 + (data[0] >> 2) * 31;
  const char* listing = reinterpret_cast<const char*>(data + 1);
  std::size_t n = size - 1, at = 0;
  long written = 0;
  tarconv::ListingIo io;
  io.read = [&](char* chars, std::size_t room) {
    std::size_t k = std::min({room, piece, n - at});
    std::copy(listing + at, listing + at + k, chars);
    at += k;
    return static_cast<long>(k);
  };
  io.write = [&](const uint8_t*, long k) {
    written += k;
    return true;
  };
  io.say = [](const std::string&) {};
  tarconv::ListingResult r = tarconv::compile_listing(o, io);
  if (r.size != written || written > tarconv::PROGRAM_BYTES_BEFORE_END + 3) __builtin_trap();
  return 0;
}
