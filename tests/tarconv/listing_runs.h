// De-compiling a program and compiling a listing in process, handed over in pieces as tarconv's
// readers do: the one loop of each that the tests, the fuzz harnesses and the benchmark drive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarconv/compile_pass.h"
#include "tarconv/decompiler.h"

namespace tarconv_test {

struct DecompileRun {
  tarconv::DecompilerOptions options;
  std::size_t room = tarconv::LISTING_BUFFER_BYTES;  // the output area of each call
  std::function<std::size_t()> piece;                // bytes per call; empty: all that is left
  std::function<void(const char*, std::size_t)> on_buffer;  // each non-empty area written
  bool keep_listing = true;                                 // false: only count the characters
};

struct Decompiled {
  std::string listing;
  std::size_t characters = 0;
  bool overran = false;  // a call wrote past its area
  bool stalled = false;  // a call took nothing and wrote nothing: it would never end
};

inline Decompiled decompile_program(std::string_view program, const DecompileRun& run) {
  tarconv::Decompiler d;
  tarconv::start_decompiler(&d, run.options);
  std::vector<char> out(run.room);
  const auto* bytes = reinterpret_cast<const uint8_t*>(program.data());
  Decompiled result;
  std::size_t at = 0;
  for (;;) {
    std::size_t n = program.size() - at;
    if (run.piece) n = std::min(run.piece(), n);
    std::size_t len = 0;
    tarconv::DecompileStep step =
        tarconv::decompile(&d, bytes + at, n, at + n == program.size(), out.data(), run.room, &len);
    if (len > run.room) {
      result.overran = true;
      break;
    }
    result.characters += len;
    if (run.keep_listing) result.listing.append(out.data(), len);
    if (run.on_buffer && len > 0) run.on_buffer(out.data(), len);
    at += step.consumed;
    if (step.end_written || (at == program.size() && !step.line_open)) break;
    if (step.consumed == 0 && len == 0) {
      result.stalled = true;
      break;
    }
  }
  return result;
}

struct CompileRun {
  tarconv::CompilerOptions options;
  std::function<std::size_t()> piece;  // characters per read; empty: as many as asked for
  bool keep = true;                    // keep the program and what the compiler said
};

struct CompiledListing {
  std::string program;
  long written = 0;  // program bytes handed to the writer
  std::vector<std::string> said;
  tarconv::ListingResult result;
};

// Compiles `listing` as the TXT reader does.
inline CompiledListing compile_listing_text(std::string_view listing, const CompileRun& run) {
  CompiledListing c;
  std::size_t at = 0;
  tarconv::ListingIo io;
  io.read = [&](char* chars, std::size_t room) {
    std::size_t n = std::min(room, listing.size() - at);
    if (run.piece) n = std::min(run.piece(), n);
    listing.copy(chars, n, at);
    at += n;
    return static_cast<long>(n);
  };
  io.write = [&](const uint8_t* b, long n) {
    c.written += n;
    if (run.keep) c.program.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
    return true;
  };
  io.say = [&](const std::string& line) {
    if (run.keep) c.said.push_back(line);
  };
  c.result = tarconv::compile_listing(run.options, io);
  return c;
}

}  // namespace tarconv_test
