// zortool's commands on external drives, run as a user runs them: images mapped in the
// configuration file, and every command's results compared with the same work on a PC drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

using Lines = std::vector<std::string>;

// Each test gets a fresh fixture, so every test starts from its own rc file, images and input
// files. A test that needs other drives calls config() before zortool(), because the mapping
// reaches the program only through the rc file.
class ZortoolExternal : public ::testing::Test {
 protected:
  void SetUp() override {
    // removable.img is mapped below but deliberately not written: ZORINIT has to create it, and
    // the size check at the end of the comparison test depends on that. a.img has the size that
    // the created image must reach, 630784 bytes or 2464 blocks of 256.
    write_file(dir_.file("fixed.img"), std::string(20 * 1024 * 1024, '\0'));
    write_file(dir_.file("a.img"), std::string(630784, '\0'));
    config(
        "drive A: file=a.img\n"
        "drive 700: file=removable.img\n"
        "drive 701: file=fixed.img\n");
    std::filesystem::create_directories(dir_.file("in"));
    write_file(dir_.file("in/notes.txt"), "first line\nsecond line\n");
    std::string bytes;
    // 31 is odd, so i * 31 % 256 runs through all 256 byte values before repeating, and a shifted
    // or dropped byte shows up in the comparison. The length of 70000 takes the file past 65536
    // bytes.
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 31 % 256);
    write_file(dir_.file("in/data.bin"), bytes);
  }

  // Replaces the whole file, so drives mapped earlier are gone for the next run unless the new
  // text names them again.
  void config(const std::string& text) { write_file(dir_.file("rc"), text); }

  // Runs the program in the temporary directory, which is why arguments such as "in" can be
  // relative. `keys` is all the keyboard input the run gets, so every prompt must be answered in
  // advance. Extra `env` entries are added after ZORTOOLRC.
  ProgramResult zortool(Lines args, const std::string& keys = "",
                        std::vector<std::pair<std::string, std::string>> env = {}) {
    ProgramRun run;
    run.path = ZORTOOL_PATH;
    run.args = std::move(args);
    run.stdin_text = keys;
    run.cwd = dir_.path();
    run.env = {{"ZORTOOLRC", dir_.file("rc")}};
    for (auto& e : env) run.env.push_back(std::move(e));
    run.timeout_seconds = 30;
    return run_program(run);
  }

  // Standard output after the identification lines, with the drive's name made neutral.
  static Lines report(const ProgramResult& r, const std::string& drive) {
    Lines lines = split_lines(r.out);
    Lines out;
    // Output of three lines or fewer gives an empty report, not an error, so callers that compare
    // reports need another check that the commands worked.
    for (std::size_t i = 3; i < lines.size(); ++i) {
      std::string line = lines[i];
      // Repeats until the name no longer occurs. This ends only because "D:" does not contain the
      // drive's name: an empty name or "D:" itself would loop for ever.
      for (std::size_t at; (at = line.find(drive)) != std::string::npos;)
        line.replace(at, drive.size(), "D:");
      out.push_back(line);
    }
    return out;
  }

  TempDir dir_;
};

TEST_F(ZortoolExternal, ScanListsTheMappedDrives) {
  ProgramResult r = zortool({"SCANDISKS"});
  ASSERT_EQ(r.status, 0) << r.err;
  Lines lines = split_lines(r.out);
  // Only the heading and the two external drives are compared. 700 must be listed as removable
  // although its image file does not exist yet.
  Lines tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (Lines{"     Address  Unit  Volume        type",
                         "         700     0       0   removable",
                         "         701     0       0       fixed"}));
}

TEST_F(ZortoolExternal, EveryCommandGivesThePcDrivesResults) {
  struct Result {
    Lines catalog, after_purge, after_zero, dump;
    std::string notes, data;
    Lines status;
  };
  // Runs one fixed sequence on a drive and returns what each step showed. The order matters: the
  // catalog, copies, dump and status are taken while both files are present, then ZORPURGE removes
  // the notes and ZERODISK comes last. Checks in here are EXPECTs because an ASSERT needs a
  // function returning void.
  auto work = [&](const std::string& drive) {
    Result res;
    SCOPED_TRACE(drive);
    ProgramResult init = zortool({"ZORINIT", drive, "/M3", "/D64", "/VSHARED"}, "\nn\n");
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_NE(init.out.find("formatting completed."), std::string::npos) << init.out;
    ProgramResult copy = zortool({"DOS2ZOR", "in", drive});
    EXPECT_EQ(copy.status, 0) << copy.err;
    res.catalog = report(zortool({"ZORCAT", drive}), drive);
    // Drops the colon, so "700:" copies back to "out700" and "A:" to "outA". With a directory for
    // each drive, files left by an earlier drive cannot stand in for a failed copy.
    std::string out = dir_.file("out" + drive.substr(0, drive.size() - 1));
    std::filesystem::create_directories(out);
    ProgramResult back = zortool({"ZOR2DOS", drive + "*", out});
    EXPECT_EQ(back.status, 0) << back.err;
    for (const auto& f : std::filesystem::directory_iterator(out)) {
      std::string name = f.path().filename().string();
      // Matching on the start of the name leaves the extension open. If no such file came back,
      // the string stays empty.
      if (name.rfind("NOTES", 0) == 0) res.notes = read_file(f.path().string());
      if (name.rfind("DATA", 0) == 0) res.data = read_file(f.path().string());
    }
    res.dump = report(zortool({"HEXDUMP", drive + "notestxt", "0", "NOPAUSE"}), drive);
    res.status = report(zortool({"ZORSTATUS", drive}), drive);
    EXPECT_EQ(zortool({"ZORPURGE", drive + "notes*"}).status, 0);
    res.after_purge = report(zortool({"ZORCAT", drive}), drive);
    EXPECT_EQ(zortool({"ZERODISK", drive}, "y").status, 0);
    res.after_zero = report(zortool({"ZORCAT", drive}), drive);
    return res;
  };
  // The PC drive is the reference. The two assertions after it stop the test if its copies are
  // missing or short, since otherwise two empty results would compare equal.
  Result pc = work("A:");
  ASSERT_FALSE(pc.notes.empty());
  ASSERT_GT(pc.data.size(), 65536u);
  for (const std::string drive : {"700:", "701:"}) {
    SCOPED_TRACE(drive);
    Result ext = work(drive);
    EXPECT_EQ(ext.catalog, pc.catalog);
    EXPECT_EQ(ext.notes, pc.notes);
    // Compared as a bool because EXPECT_EQ would print both 70000-byte strings on a mismatch.
    EXPECT_TRUE(ext.data == pc.data) << "the copied-back data differs";
    EXPECT_EQ(ext.dump, pc.dump);
    EXPECT_EQ(ext.after_purge, pc.after_purge);
    EXPECT_EQ(ext.after_zero, pc.after_zero);
    // The status names the device; the removable medium has the PC disk's geometry, and the
    // directory's figures are the PC drive's on both.
    auto line = [](const Lines& lines, const std::string& start) {
      // Returns the first line that begins with `start`. The placeholder for a missing line names
      // what was sought, so a failed comparison explains itself.
      for (const std::string& l : lines)
        if (l.rfind(start, 0) == 0) return l;
      return std::string("(no " + start + ")");
    };
    EXPECT_EQ(line(ext.status, "[Device type]"), "[Device type] TD70 external [Format] ZOR");
    for (const char* start : {"[Volume label]", "[Number of directory pages]", "[Number of files]",
                              "[Total available directory entries]"})
      EXPECT_EQ(line(ext.status, start), line(pc.status, start));
    // 701 is a 20 MB medium whose geometry differs from the PC disk's, so its status is compared
    // only on the lines above. For 700 the whole report must agree once the lines that differ by
    // design are removed from both sides.
    if (drive == "700:") {
      // Only an external drive reports its interleave.
      auto external_only = [](const std::string& l) {
        return l.rfind("[Device type]", 0) == 0 || l.rfind("[Interleave]", 0) == 0;
      };
      Lines a = ext.status, b = pc.status;
      std::erase_if(a, external_only);
      std::erase_if(b, external_only);
      EXPECT_EQ(a, b);
    }
  }
  EXPECT_EQ(read_file(dir_.file("removable.img")).size(), 630784u) << "created by ZORINIT /M3";
  // Initialising 701 must leave the size of its existing image unchanged.
  EXPECT_EQ(read_file(dir_.file("fixed.img")).size(), 20u * 1024 * 1024);
}

TEST_F(ZortoolExternal, BadSetupsAndFailingDrivesGiveClearMessages) {
  struct Case {
    const char* config;
    Lines args;
    std::string keys;
    int status;
    const char* message;  // found in standard error
  } cases[] = {
      {"drive 700: file=ro.img readonly\n",
       {"DOS2ZOR", "in/notes.txt", "700:"},
       "",
       255,
       "Destination ZOR disk is write-protected."},
      {"drive 700: file=none.img nomedium\n",
       {"ZORCAT", "700:"},
       "",
       255,
       "There is no disk in drive 700:"},
      {"drive 700: file=new.img\n", {"ZORCAT", "700:"}, "", 255, "Unformatted disk."},
      {"drive 700: file=ro.img\n",
       {"ZORCAT", "705:"},
       "",
       255,
       "Non-existent drive address or drive not powered-on."},
      {"drive 700: file=odd.img\n",
       {"ZORCAT", "700:"},
       "",
       255,
       "is not a whole number of 256-byte blocks"},
      {"drive 700: file=ro.img\ndrive 700,2: file=ro.img\n",
       {"ZORCAT", "700:"},
       "",
       255,
       "numbered from 0 without gaps"},
      {"drive 1200: file=ro.img\n", {"ZORCAT", "700:"}, "", 255, "the select code"},
      {"drive 700: file=nodir/new.img\n",
       {"ZORINIT", "700:", "/M3"},
       "\nn\n",
       255,
       "nodir/ does not exist"},
  };
  // 1000 bytes are three blocks of 256 and 232 bytes over.
  write_file(dir_.file("odd.img"), std::string(1000, '\0'));
  // A ZOR volume to refuse writes on.
  config("drive 700: file=ro.img\n");
  // ro.img is formatted while still mapped as writable; the first case then maps the same file as
  // readonly. This has to precede the loop, which replaces the configuration for each case.
  ASSERT_EQ(zortool({"ZORINIT", "700:", "/M3", "/VRO"}, "\nn\n").status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    config(c.config);
    auto t0 = std::chrono::steady_clock::now();
    ProgramResult r = zortool(c.args, c.keys);
    // Far below the helper's 30-second limit, so a command that gives the right message only after
    // long waiting still fails.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// About 5 seconds: the elapsed time first shows after 92 ticks of a real busy period.
TEST_F(ZortoolExternal, InitialiseShowsTheElapsedTimeAndStopsOnTheUsersInterrupt) {
  config("drive 700: file=slow.img busy=60000\n");
  // Built by hand because zortool() has no way to send a signal when some text appears.
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = {"ZORINIT", "700:", "/M3"};
  run.stdin_text = "\n";
  run.cwd = dir_.path();
  run.env = {{"ZORTOOLRC", dir_.file("rc")}};
  run.signal_when_out_has = "time elapsed 00:05";
  run.timeout_seconds = 20;
  ProgramResult r = run_program(run);
  EXPECT_FALSE(r.timed_out);
  EXPECT_NE(r.out.find("time elapsed 00:05"), std::string::npos) << r.out;
  EXPECT_NE((r.out + r.err).find("User aborted formatting."), std::string::npos) << r.out << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("slow.img")))
      << "a cancelled initialise creates nothing";
}

TEST_F(ZortoolExternal, TheBusTraceShowsTheDriversSequences) {
  config("drive 700: file=removable.img\n");
  // This run is not given ZOR_BUS_TRACE, so the trace file starts with ZORCAT's own traffic.
  ASSERT_EQ(zortool({"ZORINIT", "700:", "/M3", "/VTRACE"}, "\nn\n").status, 0);
  ProgramResult r = zortool({"ZORCAT", "700:"}, "", {{"ZOR_BUS_TRACE", dir_.file("trace")}});
  ASSERT_EQ(r.status, 0) << r.err;
  Lines trace = split_lines(read_file(dir_.file("trace")));
  // Guards the begin() + 4 below, which needs four lines to exist.
  ASSERT_GE(trace.size(), 4u);
  // The probe's reset, then identify; the first describe meets the drive's power-on report.
  EXPECT_EQ(Lines(trace.begin(), trace.begin() + 4),
            (Lines{"7: IFC", "7: REN 1", "7: ATN 3E 5F 60", "7: IN 02 70 EOI"}));
  // The first four lines hold the longer answer with 70, so a match here has to come from a later
  // exchange.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "7: IN 02 EOI"), trace.end());
  // The label block: a read of block 0, 256 bytes.
  EXPECT_NE(std::find(trace.begin(), trace.end(),
                      "7: OUT 20 40 18 00 00 01 00 34 10 00 00 00 00 00 00 00 EOI"),
            trace.end());
}

}  // namespace

}  // namespace zor
