// ZORINIT's parameters: options, normalisation, the summary and the retry rule of a run.
#include "maint/zorinit.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "floppy/pc_drive.h"
#include "floppy/track_format.h"
#include "platform/bios_disk.h"
#include "platform/disk_hooks.h"
#include "support/temp_dir.h"
#include "volume/drive_table.h"
#include "volume/fake_drive.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

// One row of the option table. The fields after parsed hold the values expected once the options
// have been both parsed and normalised. In rows that expect a refusal or the help they are fillers
// and are not compared. The label is the full six characters, padded with blanks.
struct OptionCase {
  std::vector<std::string_view> args;
  int parsed;
  int type, code, interleave, entries;
  std::string label;
};

// Runs each row through parsing and then normalisation. With /M1 there are 16 sectors per track,
// so /I20 becomes 20 mod 16 = 4. With /M3 /S3 there are 5, so /I5 gives 0 and is raised to 1.
// Leaving /I out gives 2 while /I0 gives 1, so an absent option and a zero must stay distinct. The
// row /VABCDEF- shows that characters beyond the six kept are still checked.
TEST(InitOptions, ChecksAndNormalisation) {
  const OptionCase cases[] = {
      // Defaults follow the type.
      {{}, kOptionsRun, 1, 1, 2, 112, "QVZOR "},
      {{"/M3"}, kOptionsRun, 3, 1, 2, 176, "QVZOR "},
      {{"-m4"}, kOptionsRun, 4, 1, 2, 240, "QVZOR "},
      // Sector sizes 2 and 3 are both 1024 bytes; types 1 and 2 keep 256.
      {{"/M3", "/S2"}, kOptionsRun, 3, 3, 2, 176, "QVZOR "},
      {{"/M3", "/S3"}, kOptionsRun, 3, 3, 2, 176, "QVZOR "},
      {{"/M2", "/S3"}, kOptionsRun, 2, 1, 2, 112, "QVZOR "},
      {{"/S4"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/S0"}, kOptionsRefused, 0, 0, 0, 0, ""},
      // Directory sizes round up to whole blocks.
      {{"/D100"}, kOptionsRun, 1, 1, 2, 104, "QVZOR "},
      {{"/D5"}, kOptionsRun, 1, 1, 2, 8, "QVZOR "},
      {{"/D1024"}, kOptionsRun, 1, 1, 2, 1024, "QVZOR "},
      {{"/D2000"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/D0"}, kOptionsRefused, 0, 0, 0, 0, ""},
      // Interleave: modulo the sectors per track, at least 1.
      {{"/M1", "/I20"}, kOptionsRun, 1, 1, 4, 112, "QVZOR "},
      {{"/M3", "/S3", "/I5"}, kOptionsRun, 3, 3, 1, 176, "QVZOR "},
      {{"/M4", "/I31"}, kOptionsRun, 4, 1, 31, 240, "QVZOR "},
      {{"/I0"}, kOptionsRun, 1, 1, 1, 112, "QVZOR "},
      {{"/Ix"}, kOptionsRun, 1, 1, 1, 112, "QVZOR "},
      // Labels: letters, digits and "_", not starting with a digit; six kept.
      {{"/VAB1"}, kOptionsRun, 1, 1, 2, 112, "AB1   "},
      {{"/V_x9"}, kOptionsRun, 1, 1, 2, 112, "_x9   "},
      {{"/VABCDEFGH"}, kOptionsRun, 1, 1, 2, 112, "ABCDEF"},
      {{"/V"}, kOptionsRun, 1, 1, 2, 112, "QVZOR "},
      {{"/V1AB"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/VAB-"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/VABCDEF-"}, kOptionsRefused, 0, 0, 0, 0, ""},
      // Types; ignored letters and words; the first error stops.
      {{"/M5"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/M0"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/N", "/P", "word", "/M2"}, kOptionsRun, 2, 1, 2, 112, "QVZOR "},
      {{"/X"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/"}, kOptionsRefused, 0, 0, 0, 0, ""},
      {{"/H", "/S9"}, kOptionsHelp, 0, 0, 0, 0, ""},
  };
  for (const OptionCase& c : cases) {
    std::string what;
    for (std::string_view a : c.args) what += std::string(a) + " ";
    SCOPED_TRACE(what);
    // Fresh defaults for every row, so options from one row cannot carry over into the next.
    InitParameters p = init_parameter_defaults(false);
    ASSERT_EQ(parse_init_options(Args(c.args), &p), c.parsed);
    // A refused or help row ends here, since its parameters are not meant to be used.
    if (c.parsed != kOptionsRun) continue;
    normalise_init_parameters(&p);
    EXPECT_EQ(p.disk_type, c.type);
    EXPECT_EQ(p.size_code, c.code);
    EXPECT_EQ(p.interleave, c.interleave);
    EXPECT_EQ(p.directory_entries, c.entries);
    EXPECT_EQ(std::string(p.label, 6), c.label);
    // Compared with the count for the normalised type and code. In the row /M2 /S3 the code falls
    // back to 1, so a count taken for code 3 would not do.
    EXPECT_EQ(p.sectors, init_sectors_per_track(p.disk_type, p.size_code));
  }
}

// The capacities follow from the geometry: type 3 with code 1 has 77 cylinders, 2 sides and 16
// sectors of 256 bytes, which makes 616 KB. Type 2 gives 264 KB even when asked with code 3,
// because it keeps 256-byte sectors.
TEST(InitParameters, CapacitiesAndNames) {
  EXPECT_EQ(init_capacity_kb(1, 1), 264);
  EXPECT_EQ(init_capacity_kb(2, 3), 264);
  EXPECT_EQ(init_capacity_kb(3, 1), 616);
  EXPECT_EQ(init_capacity_kb(3, 3), 770);
  EXPECT_EQ(init_capacity_kb(4, 1), 1232);
  EXPECT_EQ(init_capacity_kb(4, 3), 1540);
  for (int t = 1; t <= 4; ++t) EXPECT_EQ(std::string(disk_type_name(t)).size(), 21u);
  EXPECT_STREQ(sector_size_name(3), " 1024 bytes ");
  // Read straight from the defaults, with no normalisation in between.
  EXPECT_EQ(init_parameter_defaults(true).directory_entries, 112);
}

TEST(InitSummary, LinesForADoubleSidedAndASingleSidedDisk) {
  PcDriveCount two_drives(2);
  reset_drive_table();
  InitParameters p = init_parameter_defaults(false);
  const std::string_view args[] = {"/M3", "/VMYDISK"};
  ASSERT_EQ(parse_init_options(Args(args), &p), kOptionsRun);
  normalise_init_parameters(&p);
  EXPECT_EQ(init_summary_lines(p),
            (std::vector<std::string>{
                "Drive:           A:        Disk type:       3 1/2\" double sided ",
                "Sector size:     256       Interleave:      2         ",
                "Directory size:  176       Volume label:    MYDISK              ",
            }));
  // Changed after normalisation and not normalised again: the summary takes the drive letter and
  // the single-sided warning from the fields as they stand.
  p.disk_type = 2;
  p.drive = 1;
  std::vector<std::string> lines = init_summary_lines(p);
  // The fourth line appears for type 2 but not for type 3 above. The check is fatal because
  // lines[3] is read below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 27), "Drive:           B:        ");
  EXPECT_EQ(lines[3], "Formatting of single-sided disks is not recommended for PC drives.");
}

// The track number appears in the texts for results 1 and 2; the others here leave it out. Result
// 7 gets the general formatting error without a track.
TEST(FormatResults, Messages) {
  EXPECT_EQ(format_result_message(0, 80), "formatting completed.");
  EXPECT_EQ(format_result_message(1, 5),
            "Formatting error at track 5. Please use another disk or retry.");
  EXPECT_EQ(format_result_message(2, 0),
            "Error writing ZOR directory at track 0. Please use another disk or retry.");
  EXPECT_EQ(format_result_message(3, 0), "User aborted formatting.");
  EXPECT_EQ(format_result_message(4, 0), "No disk in drive or can't access disk, please retry.");
  EXPECT_EQ(format_result_message(6, 0), "The disk is write-protected. Unprotect it and retry.");
  EXPECT_EQ(format_result_message(9, 0), "Device timeout. Please make sure the drive is on.");
  EXPECT_EQ(format_result_message(7, 0), "Formatting error. Please use another disk or retry.");
}

// --- The retry rule ----------------------------------------------------------------------

bool never() { return false; }
void ignore_progress(int, const char*) {}
void ignore() {}

// A failing verify on cylinder 3 leads to a second run, one on cylinder 4 does not. The fault
// stays in force, so the second run fails too and the result still names track 3. Success reports
// track 80.
TEST(InitRun, AFailureOnTracksZeroToThreeIsTriedOnceMore) {
  struct Case {
    int cylinder;  // the cylinder whose verify fails
    int result, track, runs;
  } cases[] = {
      {3, FORMAT_TRACK_FAILED, 3, 2}, {4, FORMAT_TRACK_FAILED, 4, 1}, {-1, FORMAT_OK, 80, 1}};
  DriveDriverScope pc_driver(DRIVE_PC, &kPcFloppyDriver);
  for (const Case& c : cases) {
    TempDir dir;
    DriveMap map;
    map.drive[0].path = dir.file("a.imd");
    std::string error;
    ASSERT_EQ(disk_service_start_with(map, &error), 0);
    pc_drives().count = 2;
    pc_drives().drive[0].bios_drive_type = 2;
    // Faults outlive a single call, so they are cleared before this case adds its own and again at
    // the end.
    disk_fault_clear();
    if (c.cylinder >= 0) {
      DiskFault f;
      f.function = DISK_VERIFY;
      f.cylinder = c.cylinder;
      disk_fault_add(f);
    }
    disk_trace_start();
    InitParameters p = init_parameter_defaults(false);
    p.disk_type = 3;
    normalise_init_parameters(&p);
    // Starts at a value no case expects, so the check on track fails if the run leaves it unset.
    int track = -1;
    EXPECT_EQ(run_init_format(p, FormatDialogue{never, ignore_progress, ignore}, &track), c.result);
    EXPECT_EQ(track, c.track);
    // Each run verifies the first track once.
    int runs = 0;
    // A retry starts over from cylinder 0, so counting verifies of cylinder 0, head 0 counts the
    // runs: two for the fault on cylinder 3.
    for (const DiskCall& call : disk_trace())
      if (call.function == DISK_VERIFY && call.cylinder == 0 && call.head == 0) ++runs;
    EXPECT_EQ(runs, c.runs) << c.cylinder;
    // The trace has been read by now. The checks after the service starts are EXPECTs, so this
    // clean-up is reached even when one fails; an ASSERT there would skip it.
    disk_trace_stop();
    disk_fault_clear();
    disk_service_shutdown();
  }
}

}  // namespace

}  // namespace zor
