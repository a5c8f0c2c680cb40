// The de-compiler on any program bytes: the first byte picks /n, /a, /x and the output room, the
// rest is the program, fed in pieces. Every listing compiles without a crash too.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tarconv/listing_runs.h"  // tests/tarconv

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
  tarconv_test::DecompileRun run;
  run.options = o;
  run.room = room;
  run.piece = [piece] { return piece; };
  tarconv_test::Decompiled listing = tarconv_test::decompile_program(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), run);
  if (listing.overran || listing.stalled) __builtin_trap();  // past its area, or it would hang
  tarconv_test::CompileRun back;
  back.options.line_numbers = o.line_numbers;
  back.keep = false;
  (void)tarconv_test::compile_listing_text(listing.listing, back);
  return 0;
}
