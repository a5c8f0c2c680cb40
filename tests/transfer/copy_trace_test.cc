// The BIOS calls a copy makes, compared call by call with a recorded trace: how the service or the
// image back end moves the data underneath may change, what the floppy driver asks of the BIOS,
// and what each call answers, may not. One copy in each direction on a 1.44 MB image with 512-byte
// sectors, whose transfers start and end inside sectors and cross tracks.
// To record the traces anew (after a deliberate change of the driver), run the test with
// ZOR_WRITE_TRACES set to a folder and copy the files it writes there into tests/transfer/traces.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "transfer/zor_disk.h"

namespace zor {

namespace {

constexpr uint32_t kBlocks = 5544;  // 18 sectors of 512 bytes per track, 77 cylinders

std::string text_of(std::size_t bytes, int seed) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) s += "line " + std::to_string(i * seed) + " of the copy\n";
  s.resize(bytes);
  return s;
}

std::string golden(const std::string& name) {
  return read_file(std::string(TRACE_DIR) + "/" + name);
}

void compare_with_golden(const std::string& trace, const std::string& name) {
  if (const char* keep = std::getenv("ZOR_WRITE_TRACES"); keep && *keep)
    write_file(std::string(keep) + "/" + name, trace);
  std::vector<std::string> got = split_lines(trace);
  std::vector<std::string> want = split_lines(golden(name));
  ASSERT_FALSE(want.empty()) << "no recorded trace " << name;
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  EXPECT_TRUE(i == got.size() && i == want.size())
      << name << ": " << got.size() << " calls against " << want.size()
      << " recorded; first difference at call " << i + 1 << ": \""
      << (i < got.size() ? got[i] : "(none)") << "\" against \""
      << (i < want.size() ? want[i] : "(none)") << "\"";
}

TEST(CopyTrace, DosToZorMakesTheRecordedBiosCalls) {
  TempDir dir;
  ZorDisk disk(kBlocks);
  disk.file("OLD", TYPE_NORIX, text_of(700, 3), 700);  // the next file starts inside a sector
  disk.save(dir.file("a.img"));
  ASSERT_EQ(mkdir(dir.file("src").c_str(), 0777), 0);
  write_file(dir.file("src/NOTES.TXT"), text_of(5000, 7));   // text: converted in 2 KB pieces
  write_file(dir.file("src/BLOB.BIN"), text_of(21000, 11));  // image: 8 KB chunks across a track
  ProgramResult r = run_zortool(dir, dir.file("a.img"), {"DOS2ZOR", "src/NOTES.TXT", "A:"},
                                {{"ZOR_DISK_TRACE", dir.file("text.trace")}});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_zortool(dir, dir.file("a.img"), {"DOS2ZOR", "src/BLOB.BIN", "A:", "IMAGE"},
                  {{"ZOR_DISK_TRACE", dir.file("image.trace")}});
  ASSERT_EQ(r.status, 0) << r.err;
  compare_with_golden(read_file(dir.file("text.trace")) + read_file(dir.file("image.trace")),
                      "dos2zor.trace");
}

TEST(CopyTrace, ZorToDosMakesTheRecordedBiosCalls) {
  TempDir dir;
  ZorDisk disk(kBlocks);
  disk.file("SMALL", TYPE_NORIX, text_of(700, 3), 700)
      .file("LARGE", TYPE_NORIX, text_of(21000, 11), 21000)
      .file("PROG", TYPE_PROG, text_of(3000, 5));
  disk.save(dir.file("a.img"));
  ProgramResult r = run_zortool(dir, dir.file("a.img"), {"ZOR2DOS", "A:", "out", "IMAGE"},
                                {{"ZOR_DISK_TRACE", dir.file("z2d.trace")}}, "y\n");
  ASSERT_EQ(r.status, 0) << r.err;
  compare_with_golden(read_file(dir.file("z2d.trace")), "zor2dos.trace");
}

}  // namespace

}  // namespace zor
