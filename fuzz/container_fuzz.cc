// One tarconv container reader (CONTAINER_KIND, a FORMAT_ value) on any file: the header is read,
// the program taken out and read in chunks, as a conversion reads its input.
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "tarconv/program_format.h"
#include "tarconv/program_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_standard_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  tarconv::ProgramInput in;
  in.file = f;
  in.path = "fuzz.input";
  in.kind = CONTAINER_KIND;
  in.length = static_cast<long>(size);
  // A ZOR image is searched for its first program, and for a name.
  static const char* const kNames[] = {"", "PROG", "A*"};
  if (tarconv::take_program_out(&in, kNames[size % 3])) {
    uint8_t chunk[tarconv::CHUNK_BYTES];
    long total = 0;
    for (int n; (n = tarconv::read_program_chunk(&in, chunk)) > 0;) {
      if (n > tarconv::CHUNK_BYTES) __builtin_trap();
      total += n;
    }
    if (total > tarconv::MAX_PROGRAM_BYTES) __builtin_trap();
  }
  std::fclose(f);
  return 0;
}
