// The de-compiler on any program bytes: the first byte picks /n, /a, /x and the output room, the
// rest is the program, fed in pieces. Every listing compiles without a crash too.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tarconv/compile_pass.h"
#include "tarconv/decompiler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_standard_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  uint8_t choice = data[0];
  tarconv::DecompilerOptions o;
  o.line_numbers = choice & 1;
  o.append_style = choice & 2;
  o.xrom_names = !(choice & 4);
  std::size_t room = choice & 8 ? tarconv::LISTING_LINE_MAX : tarconv::LISTING_BUFFER_BYTES;
  std::size_t piece = 1 + (choice >> 4) * 17;
  const uint8_t* program = data + 1;
  std::size_t n = size - 1;
  tarconv::Decompiler d;
  tarconv::start_decompiler(&d, o);
  std::vector<char> out(room);
  std::string listing;
  std::size_t at = 0;
  for (;;) {
    std::size_t take = std::min(piece, n - at);
    std::size_t len = 0;
    auto step = tarconv::decompile(&d, program + at, take, at + take == n, out.data(), room, &len);
    if (len > room) __builtin_trap();
    listing.append(out.data(), len);
    at += step.consumed;
    if (step.end_written || (at == n && !step.line_open)) break;
    if (step.consumed == 0 && len == 0) __builtin_trap();  // no progress: it would hang
  }
  tarconv::CompilerOptions co;
  co.line_numbers = o.line_numbers;
  std::size_t read_at = 0;
  tarconv::ListingIo io;
  io.read = [&](char* chars, std::size_t want) {
    std::size_t k = std::min(want, listing.size() - read_at);
    listing.copy(chars, k, read_at);
    read_at += k;
    return static_cast<long>(k);
  };
  io.write = [](const uint8_t*, long) { return true; };
  io.say = [](const std::string&) {};
  tarconv::compile_listing(co, io);
  return 0;
}
