// Compiling a listing into an output container (see compile_pass.h).
#include "tarconv/compile_pass.h"

#include "tarconv/program_reader.h"
#include "tarconv/program_writer.h"
#include "tarconv/report.h"

namespace tarconv {
namespace {

// Turns a listing into a program by passing characters from a reader through the compiler to a
// writer, with the compiler's messages printed after each step. The compile loop knows its
// surroundings only through three callbacks, which compile_program ties to the input file, the
// output container and the console. The END is added last, from the chain distance of the bytes
// really written.
void say_report(Compiler* c, const ListingIo& io) {
  for (std::size_t at = 0; at < c->report.size();) {
    // Relies on the '\n' that ends each message: without it, end + 1 would wrap to 0 and the loop
    // would start over.
    std::size_t end = c->report.find('\n', at);
    io.say(c->report.substr(at, end - at));
    at = end + 1;
  }
  c->report.clear();
}

}  // namespace

ListingResult compile_listing(const CompilerOptions& options, const ListingIo& io) {
  Compiler c;
  start_compiler(&c, options);
  char chars[LISTING_CHUNK_CHARS];
  uint8_t area[COMPILE_AREA_BYTES];
  ListingResult result;
  long written_chain = 0;  // the chain distance over the bytes written (not a dropped batch)
  bool end_of_file_fed = false;
  bool cut = false;
  CompileStatus status = COMPILE_NORMAL;
  while (status == COMPILE_NORMAL && !cut) {
    long n = io.read(chars, sizeof chars);
    if (n < 0) {
      result.outcome = LISTING_FAILED;
      return result;
    }
    if (n == 0) {
      // The end-of-file byte completes a last line without a line end and ends the listing.
      if (end_of_file_fed) break;
      chars[0] = 0x1A;
      n = 1;
      end_of_file_fed = true;
    }
    std::size_t at = 0;
    for (;;) {
      // One chunk can take several calls, since a full area stops the compiler early; the next
      // call goes on at the first character not consumed.
      CompileStep step =
          compile(&c, chars + at, static_cast<std::size_t>(n) - at, area, sizeof area);
      say_report(&c, io);
      at += step.consumed;
      status = step.status;
      if (step.produced > 0) {
        // A batch is dropped whole: with 65400 bytes written, a batch of 200 would make 65600, so
        // the program ends at 65400 plus END. Leaving before written_chain is updated keeps the
        // END's distance right.
        if (result.size + static_cast<long>(step.produced) > PROGRAM_BYTES_BEFORE_END) {
          cut = true;
          break;
        }
        if (!io.write(area, static_cast<long>(step.produced))) {
          result.outcome = LISTING_FAILED;
          return result;
        }
        result.size += static_cast<long>(step.produced);
      }
      written_chain = step.chain_distance;
      // A pending instruction needs another call even when no characters are left.
      if (status != COMPILE_NORMAL || (at == static_cast<std::size_t>(n) && !step.pending)) break;
    }
  }
  if (status == COMPILE_ERROR) {
    result.outcome = LISTING_FAILED;
    return result;
  }
  // A listing with just an END line passes this test and gives a program of 3 bytes.
  if (status != COMPILE_END && !cut && result.size == 0) return result;  // nothing to end
  uint8_t end[3];
  // A distance of 10 is 1 register and 3 bytes, which gives C6 01 0D.
  end_bytes(written_chain, end);
  if (!io.write(end, 3)) {
    result.outcome = LISTING_FAILED;
    return result;
  }
  result.size += 3;
  result.outcome = LISTING_COMPILED;
  return result;
}

bool compile_program(ProgramInput* in, ProgramWriter* out, const std::string& name) {
  CompilerOptions options;
  options.line_numbers = out->settings->line_numbers;
  options.global_letters = out->settings->global_letters;
  long left = in->length;
  ListingIo io;
  io.read = [&](char* chars, std::size_t room) -> long {
    // A length of 1500 is read as 1024, then 476, then 0, which tells compile_listing that the
    // listing is used up.
    std::size_t n = left < static_cast<long>(room) ? static_cast<std::size_t>(left) : room;
    if (n > 0 && !read_exact(in->file, chars, n)) {
      fail("Error reading from: %s", in->path.c_str());
      return -1;
    }
    left -= static_cast<long>(n);
    return static_cast<long>(n);
  };
  io.write = [&](const uint8_t* bytes, long n) { return put_program_bytes(out, bytes, n); };
  io.say = [](const std::string& line) { say("%s", line.c_str()); };
  begin_program(out, name);
  ListingResult r = compile_listing(options, io);
  switch (r.outcome) {
    case LISTING_COMPILED:
      end_program(out, r.size, true);
      return true;
    // A failed program is written without checksum and trailer, and its size is given as 0.
    case LISTING_FAILED:
      note_failure();
      end_program(out, 0, false);
      return false;
    // Counts as success, but end_program is not called.
    case LISTING_EMPTY:
      return true;
  }
  return false;
}

}  // namespace tarconv
