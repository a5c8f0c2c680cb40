// The compiler on any listing: the first byte picks /n, /g and the size of the pieces the listing
// arrives in; the program never outgrows the largest one.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tarconv/listing_runs.h"  // tests/tarconv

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
  tarconv_test::CompileRun run;
  run.options = o;
  run.piece = [piece] { return piece; };
  run.keep = false;
  tarconv_test::CompiledListing c = tarconv_test::compile_listing_text(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), run);
  if (c.result.size != c.written || c.written > tarconv::PROGRAM_BYTES_BEFORE_END + 3)
    __builtin_trap();
  return 0;
}
