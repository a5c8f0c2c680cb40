// Writes the seed corpus of every harness into FOLDER/<harness>/, from the kit's own generators:
// random valid programs and their listings, tarconv's own containers of them, ZOR volumes built
// with the volume encoders (flat and, through libdsk, IMD), DFS files zortool copies off them,
// configuration lines and the command lines of the manual pages.
//   make_seeds FOLDER
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/flat_image.h"
#include "platform/libdsk_image.h"
#include "tarconv/driver.h"
#include "tarconv/listing_runs.h"  // tests/tarconv
#include "tarconv/program_format.h"
#include "tarconv/program_generator.h"  // tests/tarconv
#include "volume/volume_builder.h"
#include "zortool_session.h"

using namespace zor;

namespace {

// main sets this before any seed is written, because put builds its paths from it.
std::string g_root;

// The mkdir result is ignored because the folder already exists from the harness's second seed on.
// A seed of the same name is overwritten.
void put(const std::string& harness, const std::string& name, const std::string& bytes) {
  std::string folder = g_root + "/" + harness;
  mkdir(folder.c_str(), 0777);
  fuzz::write_file(folder + "/" + name, reinterpret_cast<const uint8_t*>(bytes.data()),
                   bytes.size());
}

// A file that can't be opened reads as an empty string, which volume_seeds uses to skip files that
// were not copied off.
std::string read_all(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) s.append(buffer, n);
    std::fclose(f);
  }
  return s;
}

std::string listing_of(const std::string& program, bool numbers) {
  tarconv_test::DecompileRun run;
  run.options.line_numbers = numbers;
  return tarconv_test::decompile_program(program, run).listing;
}

void program_seeds() {
  const std::string scratch = fuzz::scratch_folder();
  for (int i = 0; i < 24; ++i) {
    tarconv_test::ProgramGenerator generator(static_cast<uint32_t>(100 + i));
    // The generator's seed runs from 100 to 123. The argument is 12 for the first twenty programs
    // and 120 for the last four.
    std::string program = generator.program(i < 20 ? 12 : 120);
    std::string name = "p" + std::to_string(i);
    char option = static_cast<char>(i % 16);
    put("decompiler", name, option + program);
    // barcode_rows_fuzz.cc takes its piece size from this byte as 1 + i % 40, which gives 1 to 24
    // here.
    put("barcode_rows", name, static_cast<char>(i) + program);
    // Bit 0 turns on the compiler's line numbers exactly when the listing was made with them, so
    // the two must change together. The other bits are zero, which means pieces of one byte.
    put("compiler", name, static_cast<char>(i % 2) + listing_of(program, i % 2 == 1));
    // The containers, as tarconv writes them from the program.
    std::string raw = scratch + "/p.raw";
    fuzz::write_file(raw, reinterpret_cast<const uint8_t*>(program.data()), program.size());
    // The order matters: the last row reads the p.bin that the first row writes, while the other
    // rows start from p.raw.
    const struct {
      const char* harness;
      std::string input, output;
      bool named;
    } kOutputs[] = {
        {"container_bin", "/r=" + raw, "/b=" + scratch + "/p.bin", false},
        {"container_dat", "/r=" + raw, "/d=" + scratch + "/p.dat", false},
        {"container_p41", "/r=" + raw, "/p=" + scratch + "/p.p41", true},
        {"container_zor", "/r=" + raw, "/l=" + scratch + "/p.zor", true},
        {"container_raw", "/b=" + scratch + "/p.bin", "/r=" + scratch + "/p2.raw", false}};
    for (const auto& o : kOutputs) {
      // Dropping the three characters of the switch leaves the path: "/b=" + scratch + "/p.bin"
      // becomes the name of the file to read back.
      std::string out = o.output.substr(3);
      // With nothing left at this path, a conversion that writes no file yields an empty seed and
      // not older contents.
      std::remove(out.c_str());
      std::vector<std::string> args = {o.input, o.output};
      // PROG is also one of the names container_fuzz.cc searches for.
      if (o.named) args.push_back("PROG");
      tarconv::tarconv_main(args);
      put(o.harness, name, read_all(out));
    }
    fuzz::empty_folder(scratch);
  }
}

// A volume of a few files of the types the copies convert, data after the directory.
VolumeBuilder sample_volume(uint32_t blocks, int variant) {
  VolumeBuilder v(blocks, 2 + variant % 3);
  const uint16_t types[] = {TYPE_NORIX, TYPE_ASCII, TYPE_PROG, TYPE_BDAT,
                            TYPE_DATA,  TYPE_TEXT,  TYPE_BIN,  TYPE_T90_DATA};
  for (int i = 0; i < 4 + variant; ++i) {
    // The start of the list shifts with the variant: variant 0 takes entries 0 to 3, while variant
    // 3 takes 3 to 7 and then wraps to 0 and 1.
    uint16_t type = types[(i + variant) % 8];
    // The size argument stays between 1 and 5; for variant 0 the four files get 1, 4, 2 and 5.
    v.append("FILE" + std::to_string(i), static_cast<uint32_t>(1 + (i * 3 + variant) % 5), type);
    // Only the block just below next_free() gets the pattern, so it is written once per file,
    // after the append.
    uint8_t* data = v.block(v.next_free() - 1);
    // Even offsets hold the letters A to Z in turn; odd offsets hold a line feed, or a zero byte
    // where the offset divides by 7. Offsets 0, 1 and 2 give 'A', line feed and 'B', and offset 7
    // gives zero.
    for (int b = 0; b < 256; ++b)
      data[b] = static_cast<uint8_t>(b % 2 == 0 ? 'A' + (b / 2) % 26 : (b % 7 == 0 ? 0 : '\n'));
  }
  return v;
}

void volume_seeds() {
  const std::vector<FlatLayout>& layouts = flat_layouts();
  const std::string scratch = fuzz::scratch_folder();
  for (int variant = 0; variant < 4; ++variant) {
    // Variants 0 to 2 use layout 0 and variant 3 uses layout 5, so the layout table needs at least
    // six entries.
    std::size_t index = static_cast<std::size_t>(variant == 3 ? 5 : 0);
    const FlatLayout& layout = layouts[index];
    VolumeBuilder v = sample_volume(layout.bytes / 256, variant);
    // The flat seed is cut after the last file: the harness pads with zeros.
    std::string image(reinterpret_cast<const char*>(v.bytes.data()),
                      static_cast<std::size_t>(v.next_free()) * 256);
    // The leading byte is the layout number that volume_fuzz.cc hands to insert_flat_image, so it
    // must name the layout the volume was built for.
    put("volume_flat", "v" + std::to_string(variant), static_cast<char>(index) + image);
    std::vector<uint8_t> whole = v.bytes;
    // Unlike the flat seed, the track conversion gets an image of the layout's full size.
    whole.resize(layout.bytes, 0);
    std::string imd = scratch + "/v.imd", error;
    if (save_libdsk_image(imd, "imd", flat_tracks(layout, whole), &error))
      put("volume_imd", "v" + std::to_string(variant), read_all(imd));
    // DFS files, as zortool copies the files off with DFS headers.
    std::string out = scratch + "/dfs";
    // The drives have to be started before the image goes in, and the copied files are read back
    // only after they are stopped.
    fuzz::start_drives("");
    fuzz::insert_flat_image(index, whole.data(), whole.size());
    fuzz::run_zortool_command({"ZOR2DOS", "A:", out, "DFS"});
    fuzz::stop_drives();
    // This bound repeats the file count of sample_volume, and the names repeat its FILE0, FILE1
    // and so on; change them together.
    for (int i = 0; i < 4 + variant; ++i) {
      std::string file = read_all(out + "/FILE" + std::to_string(i));
      if (!file.empty())
        put("dfs_import", "v" + std::to_string(variant) + "f" + std::to_string(i), file);
    }
    fuzz::empty_folder(scratch);
  }
}

void text_seeds() {
  const char* configs[] = {
      "drive A: file=a.img\ndrive B: file=\"/tmp/b b.imd\" readonly class=1 heads=1\n# comment\n",
      "drive EXP1: file=~/x.img heads=2\ndrive EXP2: file=y.dsk\ndevice COM1: file=/dev/null\n",
      "device PRN: file=out.txt\n  drive a file=z.lif class=2  # trailing\n"};
  // The bound must match the number of entries in configs.
  for (int i = 0; i < 3; ++i) put("drive_config", "c" + std::to_string(i), configs[i]);
  // Each line is one argument, as fuzz::arguments cuts them, and the first line is the word that
  // command_line_fuzz.cc looks up as a command.
  const char* zortool[] = {"ZOR2DOS\nA:DATA*\nout\nTEXT",
                           "DOS2ZOR\nin\nA:\nOVERWRITE\nUSEHOLE",
                           "ZORCAT\nA:\nWSTN",
                           "ZORPURGE\nA:OLD*\nPAUSE",
                           "ZERODISK\nB:",
                           "ZORSTATUS\nEXP1:",
                           "HEXDUMP\nA:\n2\n4",
                           "ZORINIT\nA:\nKIND=3",
                           "/MENU\n/WSTN",
                           "SCANDISKS",
                           "ZOR2DOS\nA:[A-C]?\n/tmp/x\nDFS\nT90"};
  int n = 0;
  for (const char* args : zortool) put("zortool_args", "a" + std::to_string(n++), args);
  const char* zor2dos[] = {"A:\nout", "B:DATA*\nTEXT", "A:P?\nc:\\out\nIMAGE\nTOSHIBA\nT90", "/H",
                           "A:\nDFS"};
  // Numbering can restart at zero because each group has a harness folder of its own.
  n = 0;
  for (const char* args : zor2dos) put("zor2dos_args", "a" + std::to_string(n++), args);
  const char* tarconv[] = {"/r=prog.raw\n/t\n/n\n/a\n/x",
                           "/t=prog.txt\n/l=all.zor\nNAME\n/g",
                           "/b=x.bin\n/w",
                           "/l=img.zor\n/r\nPROG",
                           "/d\n/p=x.p41\nDEMO",
                           "?",
                           "/p=x\n/v\n/h=4"};
  n = 0;
  for (const char* args : tarconv) put("tarconv_args", "a" + std::to_string(n++), args);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  g_root = argv[1];
  mkdir(g_root.c_str(), 0777);
  // This must come before volume_seeds, which runs ZOR2DOS in the session. It also sends standard
  // output to /dev/null, so later failures can be reported only on standard error.
  fuzz::start_zortool_session();
  program_seeds();
  volume_seeds();
  text_seeds();
  return 0;
}
