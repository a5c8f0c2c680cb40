// The TD70/TS70 drive driver.
//
// Map: the tables and buffers; transaction pieces (commands, command message, QSTAT, the
// parallel-poll wait); identify, clear, describe, request status; read and write; the error
// code; scan, probe and record; initialise.
#include "extdrive/td70.h"

#include <cstdio>
#include <cstring>

#include "extdrive/korbus.h"
#include "platform/pc_hardware.h"
#include "volume/zor_format.h"

namespace zor {

// Runs the bus transactions of the drives and keeps the table of those found. A typical
// transaction sends a command message, waits for the drive's parallel-poll response, moves data if
// there is any, and reads a one-byte QSTAT. When QSTAT is non-zero the driver fetches the status
// report into g_status, and ext_error_code turns that report, or the bus error, into a system
// code. Scan and probe identify and describe a drive before recording it in g_ext_drive. The
// command, status, description and identity buffers are shared by all drives, so one transaction
// must end before the next starts.
ExtDriveEntry g_ext_drive[kMaxExtDrives];
// One past the highest slot in use. ext_probe can raise it over empty slots (recording slot 3 in
// an empty table makes it 4), so a loop up to this count must still test each entry's valid flag.
int g_ext_drive_count = 0;
bool g_card_present[11] = {};

namespace {

constexpr int kError2 = 2;  // "Device timed out.": a parallel-poll wait ran out
constexpr int kAborted = -41;

uint8_t g_description[256];
uint8_t g_status[20];
uint8_t g_command[16];
// Set by a successful ext_identify and copied by ext_record, so a drive must be recorded before
// another one is identified.
uint8_t g_identity = 0;
bool (*g_user_aborted)() = nullptr;

int select_code(int32_t address) { return address / 100; }
uint8_t bus_address(int32_t address) { return static_cast<uint8_t>(address % 100); }

// The bus commands this driver sends: its own talk and listen addresses (MTA, MLA), UNTALK and
// UNLISTEN.
constexpr uint8_t kMta = 0x5E;
// Both addresses carry the card's bus address 30: 0x40 | 30 is 0x5E to talk and 0x20 | 30 is 0x3E
// to listen, the same coding talk_to and listen_to apply to the drive's address.
constexpr uint8_t kMla = 0x3E;
constexpr uint8_t kUntalk = 0x5F;
constexpr uint8_t kUnlisten = 0x3F;

int commands(int32_t address, uint8_t a, uint8_t b, uint8_t c) {
  const uint8_t bytes[3] = {a, b, c};
  return bus_send_commands(select_code(address), bytes, 3);
}
int command(int32_t address, uint8_t a) { return bus_send_commands(select_code(address), &a, 1); }
int empty_eol(int32_t address) { return bus_set_eol(select_code(address), nullptr, 0); }

// Addresses the drive at `address` to listen on `secondary`, the card talking.
int talk_to(int32_t address, uint8_t secondary) {
  return commands(address, kMta, static_cast<uint8_t>(0x20 | bus_address(address)), secondary);
}
// Addresses the drive to talk on `secondary`, the card listening.
int listen_to(int32_t address, uint8_t secondary) {
  return commands(address, kMla, static_cast<uint8_t>(0x40 | bus_address(address)), secondary);
}

// At most *n bytes from the drive on `secondary`, then UNTALK; *n becomes the count received.
int receive(int32_t address, uint8_t secondary, uint8_t* buffer, int* n) {
  if (int r = listen_to(address, secondary)) {
    *n = 0;
    return r;
  }
  if (int r = bus_enter(select_code(address), buffer, n, 1)) return r;
  return command(address, kUntalk);
}

// `n` bytes to the drive on `secondary`.
int send(int32_t address, uint8_t secondary, const uint8_t* bytes, int n) {
  if (int r = talk_to(address, secondary)) return r;
  return bus_output(select_code(address), bytes, n, 1);
}

// Waits for a parallel-poll response, at most `seconds`: 0, 2 (time-out), -41 or a bus error.
int ppoll_wait(int32_t address, int seconds) {
  // The tick count is cut to 15 bits and so is the difference below, which makes a wrap harmless:
  // from 0x7FF0 to 0x0010 gives 0x20, or 32 ticks.
  uint32_t start = bios_tick_count() & 0x7FFF;
  for (;;) {
    uint8_t response = 0;
    if (int r = bus_ppoll(select_code(address), &response)) return r;
    if (g_user_aborted && g_user_aborted()) return kAborted;
    if (response != 0) return 0;
    uint32_t now = bios_tick_count() & 0x7FFF;
    // The BIOS clock runs at about 18.2 ticks a second, so 5 seconds become 90 ticks. The test
    // follows the poll, so the drive is polled at least once.
    if (((now - start) & 0x7FFF) >= static_cast<uint32_t>(18 * seconds)) return kError2;
  }
}

// `n` bytes to the drive on `secondary`, the wait of at most `seconds` for its response, then
// `end` (UNLISTEN or UNTALK).
int send_and_wait(int32_t address, uint8_t secondary, const uint8_t* bytes, int n, int seconds,
                  uint8_t end) {
  if (int r = send(address, secondary, bytes, n)) return r;
  if (int r = ppoll_wait(address, seconds)) return r;
  return command(address, end);
}

// A command message to the drive at `address`, then the wait for its response and UNLISTEN.
int command_message(int32_t address, const uint8_t* message, int n) {
  return send_and_wait(address, 0x65, message, n, 5, kUnlisten);
}

int read_qstat(int32_t address, int* qstat) {
  uint8_t byte = 0;
  int n = 1;
  if (int r = receive(address, 0x70, &byte, &n)) return r;
  *qstat = byte;
  return 0;
}

uint8_t set_unit(int unit) { return static_cast<uint8_t>(0x20 | unit); }
uint8_t set_volume(int volume) { return static_cast<uint8_t>(0x40 | volume); }

// The 20-byte status report into g_status.
int request_status(int32_t address, int unit, int volume, int* qstat) {
  // Cleared first, so that if the request fails error_number finds no bit set, rather than the
  // bits of an earlier report.
  std::memset(g_status, 0, sizeof g_status);
  empty_eol(address);
  bus_match(select_code(address), '\n', false);
  const uint8_t message[4] = {set_unit(unit), set_volume(volume), 0x34, 0x0D};
  if (int r = command_message(address, message, 4)) return r;
  bus_timeout(select_code(address), 2.0);
  int n = 20;
  if (int r = receive(address, 0x6E, g_status, &n)) return r;
  return read_qstat(address, qstat);
}

int channel_independent_clear(int32_t address, int unit, int* qstat) {
  empty_eol(address);
  const uint8_t message[2] = {set_unit(unit), 0x08};
  if (int r = send_and_wait(address, 0x72, message, 2, 2, kUntalk)) return r;
  return read_qstat(address, qstat);
}

// After a non-zero QSTAT: the report, for the error code.
void report_after(int32_t address, int unit, int volume, int qstat) {
  int q = 0;
  if (qstat != 0) request_status(address, unit, volume, &q);
}

// The error number of a transaction: its result, else the first set bit of the status report,
// else 30 after a QSTAT of 2 (a power failure), else 1.
int error_number(int result, int qstat) {
  // A non-zero result means the bus exchange failed, so g_status may hold nothing about this
  // transaction and is not consulted.
  if (result != 0) return result;
  // Bits are numbered from the top bit of byte 2. Bit 36 is mask 0x08 of g_status[6] and bit 35 is
  // mask 0x10, so when both are set 35 is returned.
  for (int bit = 0; bit < 64; ++bit)
    if (g_status[2 + bit / 8] & (0x80 >> (bit % 8))) return bit;
  return qstat == 2 ? 30 : 1;
}

// Counts set bits from bit 0 up to the first clear one: 0x0B gives 2, since bit 2 is clear. The
// limit of 32 keeps the shift below the width of the word.
int consecutive_bits(uint32_t word) {
  int n = 0;
  while (n < 32 && (word >> n) & 1) ++n;
  return n;
}

// Reads when `in` is given and writes when it is null. The 16-byte command goes first, then the
// data on secondary 0x6E, then QSTAT is read. Returns the requested length or a negative code from
// ext_error_code, never a raw bus error number.
int transfer(int32_t address, int unit, int volume, uint32_t block, uint16_t length, uint8_t* in,
             const uint8_t* out) {
  int sc = select_code(address);
  if (in)
    bus_match(sc, '\n', false);
  else
    empty_eol(address);
  uint8_t* m = g_command;
  m[0] = set_unit(unit);
  m[1] = set_volume(volume);
  m[2] = 0x18;
  m[3] = 0;
  m[4] = 0;
  // The length is in bytes, high byte first, in 16 bits: 1024 goes out as 0x04, 0x00. Longer
  // transfers must be split by the caller.
  m[5] = static_cast<uint8_t>(length >> 8);
  m[6] = static_cast<uint8_t>(length);
  m[7] = 0x34;
  m[8] = 0x10;
  m[9] = 0;
  m[10] = 0;
  for (int i = 0; i < 4; ++i) m[11 + i] = static_cast<uint8_t>(block >> (24 - 8 * i));
  m[15] = in ? 0x00 : 0x02;
  int qstat = 0;
  int r = command_message(address, m, 16);
  if (r == 0) r = bus_timeout(sc, 5.0);
  if (r == 0) {
    int n = length;
    if (in) {
      r = receive(address, 0x6E, in, &n);
    } else {
      r = send(address, 0x6E, out, length);
      if (r == 0) r = command(address, kUntalk);
    }
  }
  if (r == 0) r = read_qstat(address, &qstat);
  if (r == 0 && qstat == 0) return length;
  if (r == 0) report_after(address, unit, volume, qstat);
  return ext_error_code(r, qstat);
}

// Format option for a ZORINIT media kind and sector size code.
int format_option(int kind, int size_code) {
  switch (kind) {
    case 1:
      return 0;
    case 2:
      return 4;
    case 3:
    case 4:
      return size_code == 1 ? 0 : size_code == 2 ? 2 : 3;
    default:
      return 0;
  }
}

// Sends the option byte as a data phase of its own, with a second wait for the drive. A return of
// 0 says only that the bus exchange worked, so the caller must check *qstat as well.
int set_format_option(int32_t address, int unit, int volume, int option, int* qstat) {
  const uint8_t message[5] = {set_unit(unit), set_volume(volume), 0x31, 0xF3, 0x5F};
  if (int r = command_message(address, message, 5)) return r;
  bus_timeout(select_code(address), 5.0);
  const uint8_t byte = static_cast<uint8_t>(option);
  if (int r = send_and_wait(address, 0x6E, &byte, 1, 5, kUnlisten)) return r;
  if (int r = read_qstat(address, qstat)) return r;
  report_after(address, unit, volume, *qstat);
  return 0;
}

// The elapsed-time display of an initialise: every 92 ticks or more, "time elapsed mm:ss".
struct Elapsed {
  int remembered = -1;
  int seconds = 0;
  int minutes = 0;
  void show(const FormatDialogue& dialogue) {
    int ticks = static_cast<int>(bios_tick_count() & 0x7FFF);
    if (remembered < 0) {
      remembered = ticks;
      return;
    }
    int passed = (ticks - remembered) & 0x7FFF;
    if (passed < 92) return;
    // Adding 9 rounds to the nearest second: 92 ticks give 101 / 18, which is 5 seconds.
    seconds += (passed + 9) / 18;
    minutes += seconds / 60;
    seconds %= 60;
    char text[32];
    std::snprintf(text, sizeof text, "time elapsed %02d:%02d  ", minutes % 100, seconds);
    if (dialogue.show_progress) dialogue.show_progress(0, text);
    remembered = ticks ? ticks : 1;
  }
};

int init_result(int number) {
  switch (number) {
    case 3:
      return FORMAT_ABORTED;
    case 36:
      return FORMAT_WRITE_PROTECTED;
    case 35:
      return FORMAT_NO_DISK;
    case 8:
      return FORMAT_UNSUPPORTED;
    case 2:
    case 30:
      return FORMAT_DEVICE_TIMEOUT;
    default:
      return FORMAT_OTHER_ERROR;
  }
}

}  // namespace

void ext_set_abort_poll(bool (*user_aborted)()) { g_user_aborted = user_aborted; }

// Returns the two identify bytes, the first in the high half, or 0 on a bus failure. Scan and
// probe accept a drive when the high byte is 2. The card's time-out is left at half a second, so a
// later step that needs longer must set it again.
uint16_t ext_identify(int32_t address) {
  if (commands(address, kMla, kUntalk, static_cast<uint8_t>(0x60 | bus_address(address))) != 0)
    return 0;
  bus_timeout(select_code(address), 0.5);
  uint8_t bytes[2] = {0, 0};
  int n = 2;
  if (bus_enter(select_code(address), bytes, &n, 1) != 0) return 0;
  g_identity = bytes[1];
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// Makes up to three attempts, each starting with a channel independent clear. A return of 0 with a
// non-zero *qstat means the drive answered but reported an error, so callers test both. The buffer
// stays untouched if no attempt reaches the data phase, which is why callers zero it.
int ext_describe(int32_t address, int unit, int volume, uint8_t* buffer, int* qstat) {
  ext_identify(address);
  int r = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    *qstat = 0;
    int clear_qstat = 0;
    r = channel_independent_clear(address, unit, &clear_qstat);
    empty_eol(address);
    // A description byte of 0x0A sent with EOI must not end the transfer as a line feed.
    bus_match(select_code(address), '\n', false);
    const uint8_t message[4] = {set_unit(unit), set_volume(volume), 0x34, 0x35};
    if (r == 0) r = command_message(address, message, 4);
    if (r == 0) r = bus_timeout(select_code(address), 1.0);
    if (r == 0) {
      int n = sizeof g_description;
      std::memset(g_description, 0, sizeof g_description);
      r = receive(address, 0x6E, g_description, &n);
      std::memcpy(buffer, g_description, static_cast<std::size_t>(n));
    }
    if (r == 0) r = read_qstat(address, qstat);
    if (r == 0) report_after(address, unit, volume, *qstat);
    if (r == 0 && *qstat == 0) break;
  }
  bus_timeout(select_code(address), 0.5);
  return r;
}

void ext_record(int index, int32_t address, int unit, int volume, const uint8_t* d) {
  if (index < 0 || index >= kMaxExtDrives) return;
  ExtDriveEntry& e = g_ext_drive[index];
  e.address = address;
  e.block_size = get_be16(d, 9);
  e.highest_block = get_be32(d, 32);
  e.removable = d[5];
  e.units = static_cast<uint8_t>(consecutive_bits(get_be16(d, 0) & 0x7FFF));
  e.unit = static_cast<uint8_t>(unit);
  e.volume = static_cast<uint8_t>(volume);
  e.medium_present = e.highest_block != 0;
  e.highest_cylinder = get_be16(d, 25);
  e.highest_head = d[27];
  e.highest_sector = d[29];
  e.interleave = d[36];
  if (volume == 0)
    std::snprintf(e.name, sizeof e.name, "%4d,%d: ", static_cast<int>(address), unit);
  else
    std::snprintf(e.name, sizeof e.name, "%4d,%d,%d:", static_cast<int>(address), unit, volume);
  e.valid = 1;
  e.identity = g_identity;
}

int ext_read(int32_t address, int unit, int volume, uint32_t block, uint16_t length,
             uint8_t* buffer) {
  return transfer(address, unit, volume, block, length, buffer, nullptr);
}

int ext_write(int32_t address, int unit, int volume, uint32_t block, uint16_t length,
              const uint8_t* buffer) {
  return transfer(address, unit, volume, block, length, nullptr, buffer);
}

// Maps the number from error_number: a poll time-out of 2 becomes -14, and a non-zero QSTAT whose
// first status bit is 36 becomes -13. Negative results such as -41 pass through, and numbers
// without a case become -15.
int ext_error_code(int result, int qstat) {
  int n = error_number(result, qstat);
  if (n < 0) return n;
  switch (n) {
    case 36:
      return -13;
    case 35:
      return -10;
    case 33:
      return -17;
    case 30:
      return -18;
    case 8:
      return -16;
    case 7:
      return -11;
    case 2:
      return -14;
    default:
      return -15;
  }
}

namespace {

// Every unit and volume of the drive at `address`, while the table has room.
void record_drive(int32_t address) {
  uint8_t d[256];
  // Units run from 0 to 14, matching the 15-bit mask below. A unit that cannot be described ends
  // the search of this drive, while a volume that cannot ends only that unit's volumes.
  for (int u = 0; u < 15 && g_ext_drive_count < kMaxExtDrives; ++u) {
    int q = 0;
    std::memset(d, 0, sizeof d);
    if (ext_describe(address, u, 0, d, &q) != 0 || q != 0) return;
    ext_record(g_ext_drive_count++, address, u, 0, d);
    int volumes = consecutive_bits(d[22]);
    int units = consecutive_bits(get_be16(d, 0) & 0x7FFF);
    for (int v = 1; v < volumes && g_ext_drive_count < kMaxExtDrives; ++v) {
      uint8_t dv[256] = {};
      if (ext_describe(address, u, v, dv, &q) != 0 || q != 0) break;
      ext_record(g_ext_drive_count++, address, u, v, dv);
    }
    if (units - u <= 1) return;
  }
}

}  // namespace

// Rebuilds the table from nothing. The cards are reset first, then bus addresses 0 to 7 of each
// card present are identified, so slots come out in order of select code, bus address, unit and
// volume until the table is full.
void ext_scan() {
  g_ext_drive_count = 0;
  for (auto& e : g_ext_drive) e = ExtDriveEntry{};
  for (int sc = 1; sc <= 10; ++sc) {
    g_card_present[sc] = bus_reset(sc) == 0;
    if (g_card_present[sc]) bus_timeout(sc, 5.0);
  }
  for (int sc = 1; sc <= 10 && g_ext_drive_count < kMaxExtDrives; ++sc) {
    if (!g_card_present[sc]) continue;
    for (int a = 0; a < 8 && g_ext_drive_count < kMaxExtDrives; ++a) {
      int32_t address = sc * 100 + a;
      if ((ext_identify(address) >> 8) == 2) record_drive(address);
    }
  }
}

int ext_probe(int32_t address, int unit, int volume, int index) {
  int a = address % 100;
  // Bus address 30 is the card's own, and 31 would turn the talk and listen bytes into UNTALK and
  // UNLISTEN, so drives end at 29.
  if (address < 100 || a >= 30 || unit < 0 || unit > 14 || volume < 0 || volume > 7) return 0;
  if (index < 0 || index >= kMaxExtDrives) return 0;
  int sc = select_code(address);
  if (bus_reset(sc) != 0) return 0;
  bus_timeout(sc, 0.5);
  if ((ext_identify(address) >> 8) != 2) return 0;
  uint8_t d[256] = {};
  int q = 0;
  int r = ext_describe(address, unit, volume, d, &q);
  if (r != 0) r = ext_describe(address, unit, volume, d, &q);
  if (r != 0 || q != 0) return 0;
  ext_record(index, address, unit, volume, d);
  if (g_ext_drive_count < index + 1) g_ext_drive_count = index + 1;
  return 1;
}

// Works in a fixed order: describe, set the format option, initialise, wait, describe again,
// record, write the directory. A drive or bus error leaves its trace in r, q and g_status, from
// which the last line makes the FormatResult.
int ext_initialize(const FormatRequest& request, const FormatDialogue& dialogue,
                   int (*write_directory)(const FormatRequest&, const FormatDialogue&)) {
  if (request.unit < 0 || request.unit >= kMaxExtDrives) return FORMAT_NO_DISK;
  const ExtDriveEntry e = g_ext_drive[request.unit];
  int32_t address = e.address;
  int unit = e.unit, volume = e.volume;
  int sc = select_code(address);
  uint8_t d[256] = {};
  int q = 0;
  int r = ext_describe(address, unit, volume, d, &q);
  if (get_be32(d, 32) == 0) return FORMAT_NO_DISK;
  if (r == 0) r = set_format_option(address, unit, volume, 0xFF, &q);
  if (r == 0 && q == 0)
    r = set_format_option(address, unit, volume, format_option(request.kind, request.size_code),
                          &q);
  if (r == 0 && q == 0) {
    const uint8_t message[5] = {set_unit(unit), set_volume(volume), 0x37, 0x00,
                                static_cast<uint8_t>(request.interleave)};
    // Sent without command_message, which would give up after 5 seconds. The loop below has no
    // time limit: it ends when the drive responds, the user stops it or the bus fails.
    r = send(address, 0x65, message, 5);
    if (r == 0) r = bus_ppoll_configure(sc, 8);
    Elapsed elapsed;
    while (r == 0) {
      uint8_t response = 0;
      r = bus_ppoll(sc, &response);
      elapsed.show(dialogue);
      // This loop asks the dialogue, not g_user_aborted, whether to stop. The result is
      // FORMAT_ABORTED however the cancel message fares.
      if (r == 0 && dialogue.abort_requested && dialogue.abort_requested()) {
        const uint8_t cancel[2] = {set_unit(unit), 0x09};
        if (send(address, 0x72, cancel, 2) == 0 && command(address, kUnlisten) == 0)
          read_qstat(address, &q);
        return FORMAT_ABORTED;
      }
      if (r == 0 && response != 0) break;
    }
    if (r == 0) r = command(address, kUnlisten);
    if (r == 0) r = read_qstat(address, &q);
    if (r == 0) report_after(address, unit, volume, q);
  }
  if (r == 0 && q == 0) {
    // Described again because the initialise may have changed the block size and geometry, and the
    // directory writer takes the block size from the table.
    r = ext_describe(address, unit, volume, d, &q);
    if (r == 0 && q == 0) {
      ext_record(request.unit, address, unit, volume, d);
      if (!g_ext_drive[request.unit].medium_present) return FORMAT_NO_DISK;
      if (!write_directory) return FORMAT_OK;
      if (dialogue.creating_directory) dialogue.creating_directory();
      int w = write_directory(request, dialogue);
      if (w == FORMAT_OK || w == FORMAT_ABORTED) return w;
      return init_result(w);
    }
  }
  // Tested before error_number, since init_result would turn -41 into FORMAT_OTHER_ERROR.
  if (r == kAborted) return FORMAT_ABORTED;
  return init_result(error_number(r, q));
}

}  // namespace zor
