// The end scan and the pass-through of one program.
#include "tarconv/program_pass.h"

#include "tarconv/compile_pass.h"
#include "tarconv/program_format.h"
#include "tarconv/program_reader.h"
#include "tarconv/program_writer.h"

namespace tarconv {

int end_scan(InstructionWalk* walk, const uint8_t* bytes, int n, bool* ended) {
  *ended = false;
  for (int i = 0; i < n; ++i) {
    if (walk_byte(walk, bytes[i]) & WALK_END) {
      *ended = true;
      return i + 1;
    }
  }
  return n;
}

bool pass_program(ProgramInput* in, ProgramWriter* out, const std::string& name) {
  if (in->kind == FORMAT_TXT) return compile_program(in, out, name);
  // The walk starts afresh for every file: an input that ends inside an instruction must not
  // make the next file's first bytes the rest of that instruction.
  InstructionWalk walk;
  uint8_t chunk[CHUNK_BYTES];
  long effective = 0;
  bool whole = true;
  bool ended = false;
  begin_program(out, name);
  while (!ended) {
    int n = read_program_chunk(in, chunk);
    if (n <= 0) {
      whole = n == 0;
      break;
    }
    int used = end_scan(&walk, chunk, n, &ended);
    if (!put_program_bytes(out, chunk, used)) {
      whole = false;
      break;
    }
    effective += used;
  }
  end_program(out, whole ? effective : in->code_size, whole);
  return whole;
}

}  // namespace tarconv
