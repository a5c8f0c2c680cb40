// The report devices: which path each one is, the probe, and writing a report.
#include "platform/output_devices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace zor {

namespace {

TEST(ReportDevices, TargetsOfThisPc) {
  DriveMap map;
  struct Case {
    int device;
    bool lp;
    const char* path;
    bool spooler;
  } cases[] = {
      {0, true, "", true},            // PRN: the default printer through lp
      {0, false, "/dev/lp0", false},  // ... or the first port without a spooler
      {1, true, "/dev/lp0", false},
      {2, false, "/dev/lp1", false},
      {3, false, "/dev/ttyS0", false},
      {4, true, "/dev/ttyS1", false},
  };
  for (const Case& c : cases) {
    ReportTarget t = report_target(c.device, map, c.lp);
    EXPECT_EQ(t.path, c.path) << kReportDeviceNames[c.device];
    EXPECT_EQ(t.spooler, c.spooler) << kReportDeviceNames[c.device];
  }
  map.device[0] = "/tmp/printer.txt";
  EXPECT_EQ(report_target(0, map, true).path, "/tmp/printer.txt");
  EXPECT_FALSE(report_target(0, map, true).spooler);
}

TEST(ReportDevices, MappedFilesAreProbedAndAppended) {
  TempDir dir;
  DriveMap map;
  map.device[3] = dir.file("com1.txt");          // made on first use
  map.device[4] = dir.file("missing/com2.txt");  // its folder does not exist
  map.device[1] = dir.path();                    // a folder cannot be written to
  bool available[kReportDevices] = {};
  probe_report_devices(map, available);
  EXPECT_TRUE(available[3]);
  EXPECT_FALSE(available[4]);
  EXPECT_FALSE(available[1]);
  EXPECT_FALSE(std::ifstream(dir.file("com1.txt")).good()) << "the probe made the file";

  write_file(dir.file("com1.txt"), "before\n");
  for (const char* line : {"one\n", "two\n"}) {
    ReportSink sink;
    ASSERT_EQ(open_report_device(3, map, &sink), 0);
    EXPECT_TRUE(write_all(sink.fd, line));
    EXPECT_TRUE(close_report(&sink));
  }
  EXPECT_EQ(read_file(dir.file("com1.txt")), "before\none\ntwo\n");

  ReportSink sink;
  EXPECT_EQ(open_report_device(4, map, &sink), -1);
  EXPECT_EQ(open_report_file(dir.file("missing/out"), &sink), -1);
  ASSERT_EQ(open_report_file(dir.file("zortool.out"), &sink), 0);
  EXPECT_TRUE(write_all(sink.fd, "report\n"));
  EXPECT_TRUE(close_report(&sink));
  ASSERT_EQ(open_report_file(dir.file("zortool.out"), &sink), 0);
  EXPECT_TRUE(write_all(sink.fd, "again\n"));
  EXPECT_TRUE(close_report(&sink));
  EXPECT_EQ(read_file(dir.file("zortool.out")), "report\nagain\n");
}

}  // namespace

}  // namespace zor
