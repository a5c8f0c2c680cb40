// zortool reaches ZOR volumes in disk images through the floppy driver, as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disk_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

// An empty ZOR volume: label block, zero block, a directory of `dir_blocks` blocks of 0xFF.
std::string empty_volume(const std::string& label, int dir_blocks) {
  // The 0xFF fill comes first and the zeros over the first 512 bytes next, since the label fields
  // are then set into zeros. For 14 directory blocks the volume is 256 * 16 = 4096 bytes.
  std::string v(256 * static_cast<std::size_t>(2 + dir_blocks), '\xFF');
  std::fill(v.begin(), v.begin() + 512, '\0');
  v[0] = '\x80';
  // The label must have exactly six characters: replace would otherwise change the size of the
  // volume and move the blocks behind the label.
  v.replace(2, 6, label);
  v[11] = 2;
  v[12] = 0x10;
  v[19] = static_cast<char>(dir_blocks);
  return v;
}

ProgramResult zortool(const TempDir& dir, const std::string& image, std::vector<std::string> args) {
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = std::move(args);
  // An empty configuration file keeps the settings of the user running the tests out, so A: is
  // mapped by ZOR_A alone.
  run.env = {{"ZORTOOLRC", "/dev/null"}, {"ZOR_A", image}};
  run.cwd = dir.path();
  return run_program(run);
}

TEST(ZortoolFloppy, CatalogAndStatusOnEveryKindInBothImageForms) {
  struct Case {
    int kind, size_code;
    const char* geometry;
  } cases[] = {{1, 1, "[Number of sides] 2  [Sectors/Track] 16"},
               {2, 1, "[Number of sides] 1  [Sectors/Track] 16"},
               {3, 1, "[Number of sides] 2  [Sectors/Track] 16"},
               {3, 3, "[Number of sides] 2  [Sectors/Track] 5"},
               {4, 2, "[Number of sides] 2  [Sectors/Track] 18"}};
  // One folder serves all rows, so each row writes over the images of the row before.
  TempDir dir;
  for (const Case& c : cases) {
    for (const char* type : {"imd", "flat"}) {
      SCOPED_TRACE("kind " + std::to_string(c.kind) + " code " + std::to_string(c.size_code) + " " +
                   type);
      DiskLayout layout = zor_layout(c.kind, c.size_code);
      TestDisk disk = make_disk(layout);
      put_blocks(disk, layout, 0, empty_volume("MYDISK", 14));
      std::string image =
          dir.file(std::string("disk.") + (std::string(type) == "flat" ? "img" : type));
      write_image(disk, image, type);
      ProgramResult cat = zortool(dir, image, {"ZORCAT", "A:"});
      EXPECT_EQ(cat.status, 0) << cat.err;
      EXPECT_TRUE(has_line(cat.out, "VOLUME LABEL: MYDISK")) << cat.out;
      // A flat kind-1 image of 270,336 bytes is double-sided unless mapped with heads=1.
      if (c.kind == 2 && std::string(type) == "flat") continue;
      ProgramResult status = zortool(dir, image, {"ZORSTATUS", "A:"});
      EXPECT_EQ(status.status, 0) << status.err;
      EXPECT_TRUE(has_line(status.out, c.geometry)) << status.out;
    }
  }
}

TEST(ZortoolFloppy, ForeignAndMissingMedia) {
  TempDir dir;
  DiskLayout dos = zor_layout(4, 2);
  TestDisk dos_disk = make_disk(dos);
  // 0xEB, the short jump that opens a DOS boot sector, is what makes this disk foreign to the
  // program.
  dos_disk.sector(0, 0, 1)->data[0] = 0xEB;
  write_image(dos_disk, dir.file("dos.imd"), "imd");
  struct Case {
    std::string image;
    std::vector<std::string> err;
  } cases[] = {
      {dir.file("dos.imd"), {"The disk in drive A: is DOS-formatted."}},
      {dir.file("blank.imd"),
       {"zortool: A: " + dir.file("blank.imd") +
            " does not exist: the drive holds a blank, unformatted disk",
        "Disk not present in drive A: or can't read the disk."}},
      {dir.path(),
       {"zortool: A: " + dir.path() + " is a folder, not a disk image",
        "There is no disk in drive A:."}},
  };
  for (const Case& c : cases) {
    ProgramResult r = zortool(dir, c.image, {"ZORCAT", "A:"});
    EXPECT_EQ(r.status, 255) << c.image;
    std::vector<std::string> lines = split_lines(r.err);
    // The first line of stderr is not compared. The size check keeps the range inside the list:
    // two expected lines need at least three, and more may follow.
    ASSERT_GE(lines.size(), 1 + c.err.size()) << r.err;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1,
                                       lines.begin() + 1 + static_cast<long>(c.err.size())),
              c.err);
  }
}

TEST(ZortoolFloppy, ConfigurationErrorEndsWithStatus255) {
  TempDir dir;
  // The bad line is the one for B: while the command uses A:, so an error for a drive that isn't
  // needed still ends the run.
  write_file(dir.file("rc"), "drive A: file=a.imd\ndrive B: fille=b.imd\n");
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = {"ZORCAT", "A:"};
  run.env = {{"ZORTOOLRC", dir.file("rc")}};
  ProgramResult r = run_program(run);
  EXPECT_EQ(r.status, 255);
  // All of stderr is compared, so nothing may be printed besides this message; the 2 is the number
  // of the bad line.
  EXPECT_EQ(r.err, dir.file("rc") +
                       ":2: \"fille=b.imd\" is not understood (file=PATH, readonly, class=1, "
                       "class=2, heads=1 or heads=2)\n");
}

}  // namespace

}  // namespace zor
