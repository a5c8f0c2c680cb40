// Benchmark: a program of 65,535 bytes through tarconv, against a small one, and a 64 KB listing
// compiled against a small one. Prints the peak memory of each run (it should not grow with the
// program or the listing), the de-compile and compile times and the time to write each barcode
// form of the program.
//   tarconv_benchmark [path to tarconv]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "listing_runs.h"
#include "support/bench_run.h"
#include "support/temp_dir.h"
#include "tarconv/barcode.h"
#include "tarconv/program_format.h"

namespace {

// Every instruction form in turn, cut to `size` bytes with an END as the last three.
std::string make_program(std::size_t size) {
  static const unsigned char pattern[] = {
      0x40, 0x11, 0x1A, 0x15, 0x00, 0x12, 0x90, 0x85, 0xA6, 0x6E, 0xF3, 0x41, 0x0D, 0x42, 0xC0,
      0x00, 0xF4, 0x0B, 0x41, 0x42, 0x43, 0x1E, 0xF2, 0x41, 0x42, 0xD0, 0x00, 0x66, 0xCF, 0x7B};
  std::string p;
  while (p.size() < size - 3) p += static_cast<char>(pattern[p.size() % sizeof pattern]);
  p.resize(size - 3);
  // The cut may fall inside an instruction: pad with one-byte functions until it ends cleanly.
  tarconv::InstructionWalk walk;
  for (char c : p) tarconv::walk_byte(&walk, static_cast<uint8_t>(c));
  std::size_t back = 0;
  while (tarconv::walk_in_instruction(walk)) {
    p[p.size() - 1 - back++] = 0x40;
    walk = {};
    for (char c : p) tarconv::walk_byte(&walk, static_cast<uint8_t>(c));
  }
  return p + std::string("\xC0\x00\x0D", 3);
}

// Tarconv `args` in `cwd`: its time and peak memory; the output `made` is removed first.
BenchResult run(const std::string& tarconv, const std::string& cwd,
                const std::vector<std::string>& args, const std::string& made) {
  return bench_run_with_peak({.program = tarconv, .args = args, .cwd = cwd, .stderr_path = ""},
                             [&] { std::remove(made.c_str()); });
}

double decompile_ms(const std::string& program) {
  double best = 1e9;
  tarconv_test::DecompileRun run;
  run.piece = [] { return std::size_t{256}; };
  run.keep_listing = false;
  for (int round = 0; round < 20; ++round) {
    auto start = std::chrono::steady_clock::now();
    std::size_t total = tarconv_test::decompile_program(program, run).characters;
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
    if (total == 0) std::printf("nothing written\n");
  }
  return best;
}

// The barcode of the RAW file `raw` written in form `kind` to `out_path`, in process: the best
// time of 20 rounds, and the output's length.
double barcode_ms(const std::string& raw, int kind, const std::string& out_path, long* length) {
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    auto start = std::chrono::steady_clock::now();
    tarconv::ProgramInput in;
    if (!tarconv::open_program_input(&in, raw, tarconv::FORMAT_RAW) ||
        !tarconv::take_program_out(&in, ""))
      return -1;
    tarconv::BarcodeOutput out;
    out.file = std::fopen(out_path.c_str(), "w+b");
    out.title = "Benchmark";
    tarconv::write_barcode(&in, &out, kind);
    tarconv::close_program_input(&in);
    std::fseek(out.file, 0, SEEK_END);
    *length = std::ftell(out.file);
    std::fclose(out.file);
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  return best;
}

// A listing of about `size` characters: every kind of line in turn.
std::string make_listing(std::size_t size) {
  static const char* const lines[] = {"LBL \"AB\" KEY 11",
                                      "1.5 E-3",
                                      "STO 00",
                                      "RCL IND 16",
                                      "\"HELLO\\0D\"",
                                      "XEQ \"ABC\"",
                                      "X<>F",
                                      "XROM 23,56",
                                      "GTO 15",
                                      ">\"AB\"",
                                      "ENTER^",
                                      "-1.234567890 E-12",
                                      "SIN",
                                      "; a comment",
                                      "RCL 00, STO 01, ST+ M",
                                      "LBL 05",
                                      "\xE4+",
                                      "ISG IND Z"};
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i)
    text += std::string(lines[i % (sizeof lines / sizeof lines[0])]) + "\r\n";
  return text;
}

// Compiles `listing` in process: the best time of 20 rounds, and the program's size.
double compile_ms(const std::string& listing, long* size) {
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    tarconv_test::CompileRun run;
    run.keep = false;
    auto start = std::chrono::steady_clock::now();
    tarconv::ListingResult r = tarconv_test::compile_listing_text(listing, run).result;
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
    *size = r.size;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tarconv = argc > 1 ? argv[1] : TARCONV_PATH;
  TempDir dir;
  std::printf("%-28s %12s %14s %10s\n", "run", "program", "peak RSS (kB)", "time (ms)");
  for (std::size_t size : {std::size_t{256}, std::size_t{65535}}) {
    write_file(dir.file("p.raw"), make_program(size));
    const std::vector<std::vector<std::string>> runs = {
        {"/r=p.raw", "/b=p.bin"}, {"/r=p.raw", "/d=p.dat"},       {"/r=p.raw", "/l=p.zor"},
        {"/r=p.raw", "/t=p.txt"}, {"/b=p.bin", "/t=q.txt", "/n"}, {"/r=p.raw", "/h=p.vgx"},
        {"/r=p.raw", "/s=p.ps"},  {"/r=p.raw", "/w=p.wnd"}};
    for (const auto& args : runs) {
      BenchResult m = run(tarconv, dir.path(), args, dir.file(args[1].substr(3)));
      std::printf("%-28s %12zu %14ld %10.2f\n", (args[0] + " " + args[1]).c_str(), size, m.peak_kb,
                  m.wall_ms);
    }
  }
  for (std::size_t size : {std::size_t{1024}, std::size_t{65536}}) {
    std::string listing = make_listing(size);
    write_file(dir.file("l.txt"), listing);
    BenchResult m = run(tarconv, dir.path(), {"/t=l.txt", "/r=l.raw"}, dir.file("l.raw"));
    std::printf("%-28s %12zu %14ld %10.2f\n", "/t=l.txt /r=l.raw (listing)", listing.size(),
                m.peak_kb, m.wall_ms);
  }
  std::string listing = make_listing(65536);
  long compiled = 0;
  double compile_time = compile_ms(listing, &compiled);
  std::printf(
      "compile of a %zu-character listing (%ld program bytes), in process: %.3f ms (best of 20)\n",
      listing.size(), compiled, compile_time);
  std::string big = make_program(65535);
  std::printf("de-compile of %zu bytes in 256-byte chunks, in process: %.3f ms (best of 20)\n",
              big.size(), decompile_ms(big));
  // The same barcodes in process, to a file and to /dev/null (the time without the disk).
  write_file(dir.file("big.raw"), big);
  const std::pair<int, const char*> forms[] = {{tarconv::BARCODE_VGX, "VGX"},
                                               {tarconv::BARCODE_POSTSCRIPT, "PostScript"},
                                               {tarconv::BARCODE_WAND, "wand"}};
  for (const auto& [kind, name] : forms) {
    long length = 0;
    double to_file = barcode_ms(dir.file("big.raw"), kind, dir.file("bench.out"), &length);
    long ignored = 0;
    double to_null = barcode_ms(dir.file("big.raw"), kind, "/dev/null", &ignored);
    std::printf(
        "barcode of %zu bytes as %s, in process: %.3f ms to a file of %ld bytes, %.3f ms to "
        "/dev/null\n",
        big.size(), name, to_file, length, to_null);
  }
  return 0;
}
