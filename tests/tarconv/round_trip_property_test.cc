// Random valid programs de-compiled with every combination of /n, /a and /x, in pieces of random
// size, and compiled back: every one gives its own bytes again.
//
// TARCONV_ROUND_TRIPS sets how many programs to try (3000 by default) and TARCONV_ROUND_TRIP_SEED
// the first seed, for longer runs by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "listing_runs.h"
#include "program_generator.h"
#include "tarconv/compile_pass.h"
#include "tarconv/decompiler.h"
#include "tarconv_fixture.h"

namespace tarconv_test {
namespace {

std::string decompiled(const std::string& program, const tarconv::DecompilerOptions& o,
                       std::mt19937& random) {
  DecompileRun run;
  run.options = o;
  run.room = random() % 2 == 0 ? tarconv::LISTING_BUFFER_BYTES : tarconv::LISTING_LINE_MAX;
  // A new size of 1 to 64 bytes is drawn for each call, so instructions are cut at changing
  // places. The shared generator is taken by reference, which keeps the sequence fixed by the
  // seed.
  run.piece = [&random] { return static_cast<std::size_t>(1 + random() % 64); };
  return decompile_program(program, run).listing;
}

CompiledListing compiled(const std::string& listing, bool line_numbers, std::mt19937& random) {
  CompileRun run;
  // Has to match the way the listing was made, since this tells the compiler whether its lines
  // begin with numbers.
  run.options.line_numbers = line_numbers;
  run.piece = [&random] { return static_cast<std::size_t>(1 + random() % 300); };
  return compile_listing_text(listing, run);
}

long from_environment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(RoundTripProperty, EveryGeneratedProgramCompilesBackToItsBytes) {
  const long programs = from_environment("TARCONV_ROUND_TRIPS", 3000);
  const auto seed = static_cast<uint32_t>(from_environment("TARCONV_ROUND_TRIP_SEED", 16));
  std::mt19937 random(seed);
  long failed = 0;
  for (long i = 0; i < programs && failed < 5; ++i) {
    // Each program has its own generator, apart from the one that draws piece sizes. Rebuilding
    // program i takes both seed + i and its limit, which is 400 for every tenth program and 40 for
    // the others.
    ProgramGenerator generator(seed + static_cast<uint32_t>(i));
    const std::string program = generator.program(i % 10 == 0 ? 400 : 40);
    // The three bits stand for /n, /a and /x. The /x bit turns names off, so 5 means numbered
    // lines with XROM numbers.
    for (int combination = 0; combination < 8; ++combination) {
      tarconv::DecompilerOptions o;
      o.line_numbers = (combination & 1) != 0;
      o.append_style = (combination & 2) != 0;
      o.xrom_names = (combination & 4) == 0;
      std::string listing = decompiled(program, o, random);
      // The append style is not passed on: the compiler has to read both forms unaided.
      CompiledListing back = compiled(listing, o.line_numbers, random);
      if (back.program != program) {
        ++failed;
        ADD_FAILURE() << "program " << i << " (seed " << seed + i << "), /n " << o.line_numbers
                      << " /a " << o.append_style << " /x " << !o.xrom_names << "\n  bytes "
                      << hex_text(program) << "\n  back  " << hex_text(back.program) << "\n  said  "
                      << ::testing::PrintToString(back.said) << "\n"
                      << listing;
        // One failure is enough for a program, so the limit of five counts programs and not
        // listings.
        break;
      }
    }
  }
  std::printf("%ld generated programs, 8 listings each, compiled back\n", programs);
}

}  // namespace
}  // namespace tarconv_test
