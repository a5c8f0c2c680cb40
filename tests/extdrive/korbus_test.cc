// The KORBUS library against the emulated card: addresses, settings, the byte-level rules of
// sending and receiving, and the bus trace of the driver's transactions compared whole-line.
#include "extdrive/korbus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "extdrive/td70.h"
#include "support/run_program.h"

namespace zor {

namespace {

class KorbusTest : public BusFixture {
 protected:
  // The abort poll is process-wide, so one installed by an earlier test would carry over into this
  // one.
  void SetUp() override { ext_set_abort_poll(nullptr); }
  // The trace is closed while the emulation still runs, and before the folder holding its file
  // goes away with the fixture.
  void TearDown() override {
    bus_trace_close();
    BusFixture::TearDown();
  }
  void trace_on() { ASSERT_TRUE(bus_trace_to_file(dir_.file("trace"))); }
  // Closing first makes the file complete before it is read. It also ends the recording, so call
  // this once, after the last bus call of interest.
  std::vector<std::string> trace_lines() {
    bus_trace_close();
    return split_lines(read_file(dir_.file("trace")));
  }
};

// Two decimal digits are split off for each level: 70105 is card 7, device 1, secondary 5, and
// 1631 is card 16, device 31. A part that was not given decodes to -1. Refused values, such as
// secondary 32 or card 17, return 2, and the zeros in their rows are fillers that the loop does
// not compare.
TEST_F(KorbusTest, AddressesDecodeToCardDeviceAndSecondary) {
  struct Case {
    int32_t value;
    int result, select_code, primary, secondary;
  } cases[] = {
      {7, 0, 7, -1, -1},   {700, 0, 7, 0, -1}, {70105, 0, 7, 1, 5},
      {70132, 2, 0, 0, 0}, {0, 2, 0, 0, 0},    {100000000, 2, 0, 0, 0},
      {-7, 2, 0, 0, 0},    {17, 2, 0, 0, 0},   {1631, 0, 16, 31, -1},
  };
  for (const Case& c : cases) {
    BusAddress a;
    ASSERT_EQ(decode_bus_address(c.value, &a), c.result) << c.value;
    if (c.result != 0) continue;
    EXPECT_EQ(a.select_code, c.select_code) << c.value;
    EXPECT_EQ(a.primary, c.primary) << c.value;
    EXPECT_EQ(a.secondary, c.secondary) << c.value;
  }
  // The segments step by 0x400 per select code from 0xC000: 7 * 0x400 = 0x1C00 gives 0xDC00.
  // Select code 16 lands on 0xC000, the place that 0 would have.
  EXPECT_EQ(bus_window_segment(7), 0xDC00);
  EXPECT_EQ(bus_window_segment(1), 0xC400);
  EXPECT_EQ(bus_window_segment(16), 0xC000);
}

TEST_F(KorbusTest, SettingsAndArgumentChecks) {
  image("disk.img", 630784);
  start("drive 700: file=disk.img\n");
  EXPECT_EQ(bus_reset(7), BUS_OK);
  EXPECT_EQ(bus_reset(6), BUS_BAD_ADDRESS) << "an empty slot fails the control-register test";
  EXPECT_EQ(bus_reset(700), BUS_BAD_ADDRESS) << "a device address where a card is meant";
  // The library keeps the timeout in sixteenths of a second: 0.5 * 16 = 8. A short positive time
  // must not collapse into 0, so 0.01, which is 0.16 of a sixteenth, becomes 1, while a true 0
  // stays 0.
  struct Timeout {
    double seconds;
    int sixteenths;
  } timeouts[] = {{0.5, 8}, {1.0, 16}, {5.0, 80}, {0.01, 1}, {0, 0}};
  for (const Timeout& t : timeouts) {
    ASSERT_EQ(bus_timeout(7, t.seconds), BUS_OK);
    EXPECT_EQ(bus_timeout_sixteenths(7), t.sixteenths) << t.seconds;
  }
  EXPECT_EQ(bus_timeout(7, -1), BUS_BAD_ARGUMENT);
  const uint8_t nine[9] = {};
  EXPECT_EQ(bus_set_eol(7, nine, 9), BUS_BAD_ARGUMENT);
  // The configure value has four bits, a sense bit and a three-bit line number, so 16 is the first
  // value that does not fit.
  EXPECT_EQ(bus_ppoll_configure(7, 16), BUS_BAD_ARGUMENT);
  uint8_t b[4];
  int n = 0;
  // n carries the wanted count in, and asking for zero bytes is refused as an argument error,
  // before the question of who is addressed comes up.
  EXPECT_EQ(bus_enter(7, b, &n, 1), BUS_BAD_ARGUMENT);
  EXPECT_EQ(bus_output(7, b, 1, 9), BUS_BAD_ARGUMENT);
  // This command byte would hand control of the bus to another device, so it has a result code of
  // its own instead of being sent like the rest.
  const uint8_t take_control = 0x09;
  EXPECT_EQ(bus_send_commands(7, &take_control, 1), BUS_TAKE_CONTROL);
}

TEST_F(KorbusTest, AddressingDecidesWhoMaySendAndReceive) {
  image("disk.img", 630784);
  start("drive 700: file=disk.img\n");
  ASSERT_EQ(bus_reset(7), BUS_OK);
  // Half a second bounds the wait of the receive below that has a listener but no talker.
  bus_timeout(7, 0.5);
  uint8_t b[2];
  // n is the capacity on entry and the number of bytes received on return, so it has to be set
  // again before each bus_enter.
  int n = 2;
  EXPECT_EQ(bus_enter(7, b, &n, 1), BUS_NOT_ADDRESSED);
  EXPECT_EQ(bus_output(7, b, 1, 1), BUS_NOT_ADDRESSED);
  // A listen command is 0x20 plus a bus address, so 0x3E addresses the card itself at 30. 0x3F is
  // the command that releases all listeners.
  const uint8_t listen = 0x3E, unlisten = 0x3F;
  ASSERT_EQ(bus_send_commands(7, &listen, 1), BUS_OK);
  n = 2;
  EXPECT_EQ(bus_enter(7, b, &n, 1), BUS_TIMEOUT) << "a listener with no talker waits it out";
  EXPECT_EQ(n, 0);
  ASSERT_EQ(bus_send_commands(7, &unlisten, 1), BUS_OK);
  n = 2;
  EXPECT_EQ(bus_enter(7, b, &n, 1), BUS_NOT_ADDRESSED);
  // The identify bytes through a device address: the library addresses the talker itself.
  const uint8_t identify[3] = {0x3E, 0x5F, 0x60};
  // The card listens, 0x5F releases any talker, and 0x60 plus the drive's bus address, here 0,
  // picks the drive that identifies itself.
  ASSERT_EQ(bus_send_commands(7, identify, 3), BUS_OK);
  n = 2;
  ASSERT_EQ(bus_enter(7, b, &n, 1), BUS_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(b[0], 2);
  // The drive sends exactly two bytes with EOI on the second, so the count runs out on the byte
  // that carries EOI and both reasons are reported together.
  EXPECT_EQ(bus_last_termination(7), BUS_END_COUNT | BUS_END_EOI);
}

TEST_F(KorbusTest, OutputPutsEoiOnTheLastByteOrAfterTheEndOfLine) {
  image("disk.img", 630784);
  start("drive 700: file=disk.img\n");
  // Recording starts before the reset so that its IFC and REN lines are part of the comparison.
  trace_on();
  ASSERT_EQ(bus_reset(7), BUS_OK);
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  const uint8_t talk[3] = {0x5E, 0x21, 0x65};  // a listener: the drive at bus address 1 is absent
  const uint8_t drive_listens[3] = {0x5E, 0x20, 0x6E};
  ASSERT_EQ(bus_send_commands(7, drive_listens, 3), BUS_OK);
  // The end of line is still the one the reset left, CR LF, so the five bytes are followed by 0D
  // 0A and EOI moves to the 0A.
  ASSERT_EQ(bus_output(7, data, 5, 1), BUS_OK);
  // An empty end of line puts EOI on the last data byte instead. The setting lasts, which is why
  // the final one-byte output also ends without 0D 0A.
  ASSERT_EQ(bus_set_eol(7, nullptr, 0), BUS_OK);
  ASSERT_EQ(bus_output(7, data, 5, 1), BUS_OK);
  const uint8_t unlisten = 0x3F;
  ASSERT_EQ(bus_send_commands(7, &unlisten, 1), BUS_OK);
  ASSERT_EQ(bus_send_commands(7, talk, 3), BUS_OK);
  bus_timeout(7, 0.5);
  // The first byte is put on the bus and never accepted, so the trace has OUT 01 and then TIMEOUT,
  // and the second byte is not tried.
  EXPECT_EQ(bus_output(7, data, 2, 1), BUS_TIMEOUT) << "no listener takes the bytes";
  // Given 700 instead of 7, the library sends the addressing itself, seen in the trace as 3F 5E
  // 20: release the listeners, card talks, device 0 listens.
  EXPECT_EQ(bus_output(700, data, 1, 1), BUS_OK) << "a device address makes the drive listen";
  std::vector<std::string> expected = {
      "7: IFC",
      "7: REN 1",
      "7: ATN 5E 20 6E",
      "7: OUT 01 02 03 04 05 0D 0A EOI",
      "7: OUT 01 02 03 04 05 EOI",
      "7: ATN 3F",
      "7: ATN 5E 21 65",
      "7: OUT 01",
      "7: TIMEOUT",
      "7: ATN 3F 5E 20",
      "7: OUT 01 EOI",
  };
  EXPECT_EQ(trace_lines(), expected);
}

TEST_F(KorbusTest, MatchCharacterWithEoiEndsTheReceiveUnstored) {
  image("disk.img", 630784);
  start("drive 700: file=disk.img\n");
  ext_scan();
  FormatDialogue quiet{nullptr, nullptr, nullptr};
  // The dialogue has no callbacks, and the null third argument of ext_initialize leaves out the
  // directory step, so only the drive's own work runs.
  FormatRequest request;
  request.interleave = 10;  // the description's last byte becomes 0x0A, sent with EOI
  ASSERT_EQ(ext_initialize(request, quiet, nullptr), FORMAT_OK);
  // The description is 37 bytes long and ends in 0x0A. With matching on, that byte ends the
  // receive and is dropped, leaving 36; with matching off it is stored and EOI alone ends the
  // receive.
  for (bool match : {true, false}) {
    ASSERT_EQ(bus_match(7, '\n', match), BUS_OK);
    // Without this, CR LF could be appended to the four command bytes and EOI would no longer fall
    // on the last of them.
    ASSERT_EQ(bus_set_eol(7, nullptr, 0), BUS_OK);
    const uint8_t command[3] = {0x5E, 0x20, 0x65}, message[4] = {0x20, 0x40, 0x34, 0x35};
    const uint8_t unlisten = 0x3F, talk[3] = {0x3E, 0x40, 0x6E};
    ASSERT_EQ(bus_send_commands(7, command, 3), BUS_OK);
    ASSERT_EQ(bus_output(7, message, 4, 1), BUS_OK);
    // The drive must stop listening before it is addressed as the talker for the next phase.
    ASSERT_EQ(bus_send_commands(7, &unlisten, 1), BUS_OK);
    ASSERT_EQ(bus_send_commands(7, talk, 3), BUS_OK);
    uint8_t d[256];
    int n = 256;
    ASSERT_EQ(bus_enter(7, d, &n, 1), BUS_OK);
    EXPECT_EQ(n, match ? 36 : 37);
    EXPECT_EQ(bus_last_termination(7), match ? BUS_END_MATCH | BUS_END_EOI : BUS_END_EOI);
    // The report phase closes the transaction, as it does in the driver's own sequence, before the
    // next round sends a new command.
    const uint8_t report[3] = {0x3E, 0x40, 0x70};
    ASSERT_EQ(bus_send_commands(7, report, 3), BUS_OK);
    n = 1;
    ASSERT_EQ(bus_enter(7, d, &n, 1), BUS_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(d[0], 0);  // the reporting phase's QSTAT: the read went well
  }
}

TEST_F(KorbusTest, ADataPhaseReceivedInPiecesKeepsEveryByteInOrder) {
  std::string bytes(630784, '\0');
  // i * 7 alone repeats every 256 bytes and would make all blocks alike. Adding i / 256 shifts
  // each block by one, so data from a neighbouring block does not compare equal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  write_file(dir_.file("disk.img"), bytes);
  start("drive 700: file=disk.img\n");
  ext_scan();
  // Every block of this pattern contains a 0x0A, which would end a piece early if matching were
  // on.
  ASSERT_EQ(bus_match(7, '\n', false), BUS_OK);
  // Locate and read 512 bytes from block 3, then the execution phase in three enters: bytes
  // without EOI, two-byte elements (stored in reverse), and the rest with the EOI byte.
  const uint8_t command[3] = {0x5E, 0x20, 0x65}, unlisten = 0x3F, talk[3] = {0x3E, 0x40, 0x6E};
  // After 0x18 comes the length, high byte first: 0, 0, 2, 0 is 512. After 0x10 come six bytes of
  // block number, ending in 3, and the final 0x00 asks for a read where a write has 0x02.
  const uint8_t message[16] = {0x20, 0x40, 0x18, 0, 0, 2, 0, 0x34, 0x10, 0, 0, 0, 0, 0, 3, 0x00};
  ASSERT_EQ(bus_send_commands(7, command, 3), BUS_OK);
  ASSERT_EQ(bus_output(7, message, 16, 1), BUS_OK);
  uint8_t response = 0;
  ASSERT_EQ(bus_ppoll(7, &response), BUS_OK);
  ASSERT_EQ(bus_send_commands(7, &unlisten, 1), BUS_OK);
  ASSERT_EQ(bus_send_commands(7, talk, 3), BUS_OK);
  uint8_t got[600] = {};
  struct Piece {
    // 100 + 6 + 406 make up the 512 bytes. The last piece asks for 500 but is cut off by EOI.
    // Counts are in bytes even for two-byte elements.
    int count, width, received, termination;
  } pieces[] = {{100, 1, 100, BUS_END_COUNT}, {6, 2, 6, BUS_END_COUNT}, {500, 1, 406, BUS_END_EOI}};
  int at = 0;
  for (const Piece& p : pieces) {
    int n = p.count;
    ASSERT_EQ(bus_enter(7, got + at, &n, p.width), BUS_OK) << at;
    EXPECT_EQ(n, p.received) << at;
    EXPECT_EQ(bus_last_termination(7), p.termination) << at;
    at += n;
  }
  std::string expected = bytes.substr(3 * 256, 512);
  // Only the middle piece, offsets 100 to 105, was received as two-byte elements, so just its
  // three pairs are swapped in the expected text.
  std::swap(expected[100], expected[101]);
  std::swap(expected[102], expected[103]);
  std::swap(expected[104], expected[105]);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 512), expected);
}

std::string hex_line(const std::string& tag, const std::string& bytes) {
  std::string line = tag;
  char hex[4];
  // The loop variable is unsigned because a negative char would be widened: 0x9F would print as
  // FFFFFF9F and be cut to FF by the four-byte buffer.
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, " %02X", c);
    line += hex;
  }
  return line + " EOI";
}

TEST_F(KorbusTest, TraceOfDescribeReadWriteAndInitialiseHasTheDriversByteSequences) {
  std::string path = image("disk.img", 630784);
  std::string content(630784, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  write_file(path, content);
  start("drive 700: file=disk.img\n");
  ext_scan();  // the drive's power-on report is behind us
  trace_on();
  uint8_t d[256];
  int q = 0;
  ASSERT_EQ(ext_describe(700, 0, 0, d, &q), 0);
  uint8_t block[256];
  ASSERT_EQ(ext_read(700, 0, 0, 5, 256, block), 256);
  // Writing back what was just read keeps the image unchanged, so the same 256 bytes at 5 * 256 =
  // 1280 serve as expected data for both transfers.
  ASSERT_EQ(ext_write(700, 0, 0, 5, 256, block), 256);
  FormatDialogue quiet{nullptr, nullptr, nullptr};
  FormatRequest request;
  request.kind = 3;
  request.size_code = 1;
  request.interleave = 2;
  ASSERT_EQ(ext_initialize(request, quiet, nullptr), FORMAT_OK);

  // The length is given because the text contains zero bytes, at the first of which the string
  // would otherwise end. The closing 09 9F is 2463, the highest block of a 2464-block image. The
  // interleave byte that follows is added by describe.
  const std::string description(
      "\x80\x01\0\0\0\x01\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0\x4C"
      "\x01\0\x0F\0\0\0\0\x09\x9F",
      36);
  // The poll answer is a parameter because it changes during the test: the drive answers on bit 7
  // (80) until the initialise configures it, then on bit 0 (01).
  auto describe = [&](const std::string& interleave, const std::string& poll) {
    return std::vector<std::string>{
        "7: ATN 3E 5F 60",  "7: IN 02 70 EOI",        "7: ATN 5E 20 72",
        "7: OUT 20 08 EOI", "7: PPOLL " + poll,       "7: ATN 5F",
        "7: ATN 3E 40 70",  "7: IN 00 EOI",           "7: ATN 5F",
        "7: ATN 5E 20 65",  "7: OUT 20 40 34 35 EOI", "7: PPOLL " + poll,
        "7: ATN 3F",        "7: ATN 3E 40 6E",        hex_line("7: IN", description + interleave),
        "7: ATN 5F",        "7: ATN 3E 40 70",        "7: IN 00 EOI",
        "7: ATN 5F"};
  };
  auto set_option = [](const std::string& option) {
    return std::vector<std::string>{"7: ATN 5E 20 65", "7: OUT 20 40 31 F3 5F EOI",
                                    "7: PPOLL 80",     "7: ATN 3F",
                                    "7: ATN 5E 20 6E", "7: OUT " + option + " EOI",
                                    "7: PPOLL 80",     "7: ATN 3F",
                                    "7: ATN 3E 40 70", "7: IN 00 EOI",
                                    "7: ATN 5F"};
  };
  std::vector<std::string> expected = describe(std::string(1, '\x01'), "80");
  for (const std::string& line : std::vector<std::string>{
           "7: ATN 5E 20 65", "7: OUT 20 40 18 00 00 01 00 34 10 00 00 00 00 00 05 00 EOI",
           "7: PPOLL 80",     "7: ATN 3F",
           "7: ATN 3E 40 6E", hex_line("7: IN", content.substr(1280, 256)),
           "7: ATN 5F",       "7: ATN 3E 40 70",
           "7: IN 00 EOI",    "7: ATN 5F",
           "7: ATN 5E 20 65", "7: OUT 20 40 18 00 00 01 00 34 10 00 00 00 00 00 05 02 EOI",
           "7: PPOLL 80",     "7: ATN 3F",
           "7: ATN 5E 20 6E", hex_line("7: OUT", content.substr(1280, 256)),
           "7: ATN 5F",       "7: ATN 3E 40 70",
           "7: IN 00 EOI",    "7: ATN 5F"})
    expected.push_back(line);
  // The initialise first describes the drive, then sends the same option command twice, with FF
  // and then 00. The old interleave is still reported at this point.
  for (const auto& part :
       {describe(std::string(1, '\x01'), "80"), set_option("FF"), set_option("00")})
    expected.insert(expected.end(), part.begin(), part.end());
  // PPC 68 goes out after the initialise command and before the poll, so the wait for the drive to
  // finish already uses the new answer, 01. The command's last byte is the requested interleave.
  for (const std::string& line : std::vector<std::string>{
           "7: ATN 5E 20 65", "7: OUT 20 40 37 00 02 EOI", "7: PPC 68", "7: PPOLL 01", "7: ATN 3F",
           "7: ATN 3E 40 70", "7: IN 00 EOI", "7: ATN 5F"})
    expected.push_back(line);
  // The closing describe reads the interleave back as 2, which shows that the medium took the
  // request.
  for (const std::string& line : describe(std::string(1, '\x02'), "01")) expected.push_back(line);
  EXPECT_EQ(trace_lines(), expected);
}

TEST_F(KorbusTest, RepeatedParallelPollAnswersShareOneTraceLine) {
  image("disk.img", 630784);
  start("drive 700: file=disk.img busy=50\n");
  ext_scan();
  trace_on();
  FormatDialogue quiet{nullptr, nullptr, nullptr};
  FormatRequest request;
  ASSERT_EQ(ext_initialize(request, quiet, nullptr), FORMAT_OK);
  std::vector<std::string> lines = trace_lines();
  auto ppc = std::find(lines.begin(), lines.end(), "7: PPC 68");
  ASSERT_NE(ppc, lines.end());
  // Both lines after the PPC line are indexed below, so they must exist.
  ASSERT_LT(ppc + 2, lines.end());
  // The drive is busy for 50 ms: the polls that find no answer, then the answer.
  EXPECT_EQ(ppc[1].rfind("7: PPOLL 00 x", 0), 0u) << ppc[1];
  // The prefix "7: PPOLL 00 x" is 13 characters long, so the repeat count starts at index 13. More
  // than 1 means that several polls were folded into this line.
  EXPECT_GT(std::stoi(ppc[1].substr(13)), 1);
  EXPECT_EQ(ppc[2], "7: PPOLL 01");
}

}  // namespace

}  // namespace zor
