// The KORBUS interface library.
//
// Map: slots and settings; register access, waits and the clock; card initialisation; command
// bytes and device addressing; the operations; the bus trace.
#include "extdrive/korbus.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/korbus_emulation.h"
#include "platform/pc_hardware.h"

namespace zor {

namespace {

constexpr int kSlots = 16;
constexpr uint8_t kOwnAddress = 30;
constexpr uint8_t kMta = 0x40 + kOwnAddress;  // 0x5E
constexpr uint8_t kMla = 0x20 + kOwnAddress;  // 0x3E
constexpr uint8_t kUnl = 0x3F;

enum : uint8_t { FLAG_TALK = 1, FLAG_LISTEN = 2, FLAG_CONTROLLER = 4, FLAG_INITIALISED = 0x10 };
enum : uint8_t { OPT_MATCH = 2, OPT_EOI = 4 };

struct Slot {
  uint8_t flags = 0xFF;  // 0xFF until initialised
  uint16_t timeout = 0;  // sixteenths of a second, 0 = no limit
  uint16_t segment = 0;
};

struct Settings {
  uint8_t options = OPT_MATCH | OPT_EOI;
  uint8_t match = 0x0A;
  uint8_t eol_count = 2;
  uint8_t eol[8] = {0x0D, 0x0A};
  uint8_t last_termination = 0;
};

Slot g_slot[kSlots + 1];
Settings g_settings[kSlots + 1];

// --- Registers, waits and the clock -----------------------------------------------------------

inline uint8_t reg(const Slot& s, uint16_t offset) { return pc_memory_read(s.segment, offset); }
inline void put(const Slot& s, uint16_t offset, uint8_t v) {
  pc_memory_write(s.segment, offset, v);
}
inline void aux(const Slot& s, uint8_t command) { put(s, KORBUS_AUX, command); }

constexpr int32_t kDaySixteenths = 1382400;

int32_t time_of_day_sixteenths() {
  dos_check_break();
  DosTimeOfDay t = dos_get_time();
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 16 + t.hundredths * 16 / 100;
}

// Polls `ready` (a register test) until it holds: 4096 polls at once, then 200 polls between
// looks at the clock until the card's time-out has passed. wait_for makes the first poll and
// wait_longer the rest.
template <typename Ready>
[[gnu::noinline]] int wait_longer(const Slot& s, Ready ready) {
  for (int i = 1; i < 4096; ++i)
    if (ready()) return BUS_OK;
  int32_t start = time_of_day_sixteenths();
  for (;;) {
    for (int i = 0; i < 200; ++i)
      if (ready()) return BUS_OK;
    if (s.timeout == 0) continue;
    int32_t now = time_of_day_sixteenths();
    if (now < start) now += kDaySixteenths;
    if (now - start >= s.timeout) return BUS_TIMEOUT;
  }
}

// The first look inline: in a transfer the bit is nearly always there at once.
template <typename Ready>
inline int wait_for(const Slot& s, Ready ready) {
  return ready() ? BUS_OK : wait_longer(s, ready);
}

inline int wait_int0(const Slot& s, uint8_t bits) {
  return wait_for(s, [&] { return (reg(s, KORBUS_INT0) & bits) != 0; });
}
inline int wait_bus_clear(const Slot& s, uint8_t bit) {
  return wait_for(s, [&] { return (reg(s, KORBUS_BUS_STATUS) & bit) == 0; });
}

// A delay of `counts` counts of the system timer's channel 0.
void timer_delay(int counts) {
  uint16_t first = pit_channel0_count();
  for (;;) {
    uint16_t now = pit_channel0_count();
    if (static_cast<uint16_t>(first - now) > counts) return;
  }
}

// --- The bus trace ----------------------------------------------------------------------------

// Appends " XX" for each of `n` bytes.
void append_hex(std::string& line, const uint8_t* bytes, int n) {
  char hex[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
    line += hex;
  }
}

void trace_bytes(int sc, const char* tag, const uint8_t* bytes, int n) {
  std::string line = tag;
  append_hex(line, bytes, n);
  bus_trace_line(sc, line);
}

void trace_text(int sc, const char* text) { bus_trace_line(sc, text); }

// Ends an operation: a TIMEOUT line after one that ran out of time.
int traced_result(int sc, int r) {
  if (g_bus_trace_on && r == BUS_TIMEOUT) trace_text(sc, "TIMEOUT");
  return r;
}

// --- Card initialisation ----------------------------------------------------------------------

void default_settings(int sc) { g_settings[sc] = Settings{}; }

int initialise_card(int sc) {
  Slot& s = g_slot[sc];
  s.segment = bus_window_segment(sc);
  uint8_t control = reg(s, KORBUS_CONTROL);
  if (!(control & 0x04)) return BUS_NOT_CONTROLLER;
  uint8_t kept = (control >> 4) & 3;
  put(s, KORBUS_CONTROL, 1);
  if (((reg(s, KORBUS_CONTROL) >> 4) & 3) != 1) return BUS_BAD_ADDRESS;
  put(s, KORBUS_CONTROL, 2);
  if (((reg(s, KORBUS_CONTROL) >> 4) & 3) != 2) return BUS_BAD_ADDRESS;
  put(s, KORBUS_CONTROL, kept);

  aux(s, 0x80);
  aux(s, 0x83);
  aux(s, 0x93);
  put(s, KORBUS_INT0, 0);
  put(s, KORBUS_INT1, 0);
  put(s, KORBUS_OWN_ADDRESS, kOwnAddress);
  aux(s, 0x8F);
  if (g_bus_trace_on) trace_text(sc, "IFC");
  aux(s, 0x00);
  aux(s, 0x10);
  aux(s, 0x90);
  if (g_bus_trace_on) trace_text(sc, "REN 1");
  aux(s, 0x17);
  timer_delay(300);
  aux(s, 0x0F);

  auto addressing = [&] {
    return reg(s, KORBUS_ADDRESS_STATUS) & (KORBUS_AS_LISTEN | KORBUS_AS_TALK);
  };
  if (addressing() != 0) return BUS_BAD_ADDRESS;
  aux(s, 0x89);
  if (addressing() != KORBUS_AS_LISTEN) return BUS_BAD_ADDRESS;
  aux(s, 0x09);
  aux(s, 0x8A);
  if (addressing() != KORBUS_AS_TALK) return BUS_BAD_ADDRESS;
  aux(s, 0x0A);

  aux(s, 0x0B);
  s.flags = FLAG_CONTROLLER | FLAG_INITIALISED;
  s.timeout = 0;
  default_settings(sc);
  return BUS_OK;
}

// The slot of an address, initialised on first use. `device_allowed` false: only a plain
// select code is accepted.
int open_slot(int32_t address, bool device_allowed, BusAddress* a) {
  if (decode_bus_address(address, a) != 0) return BUS_BAD_ADDRESS;
  if (!device_allowed && a->primary >= 0) return BUS_BAD_ADDRESS;
  if (g_slot[a->select_code].flags == 0xFF) return initialise_card(a->select_code);
  return BUS_OK;
}

// --- Command bytes and addressing ------------------------------------------------------------

int send_command_byte(Slot& s, uint8_t b) {
  if (!(s.flags & FLAG_CONTROLLER)) return BUS_NOT_CONTROLLER;
  aux(s, 0x0C);
  if (b == 0x09) return BUS_TAKE_CONTROL;
  if (b == kMta) {
    aux(s, 0x09);
    aux(s, 0x8A);
    s.flags = static_cast<uint8_t>((s.flags | FLAG_TALK) & ~FLAG_LISTEN);
  } else if (b >= 0x40 && b <= 0x5F) {
    aux(s, 0x0A);
    s.flags = static_cast<uint8_t>(s.flags & ~FLAG_TALK);
  } else if (b == kMla) {
    aux(s, 0x0A);
    aux(s, 0x89);
    aux(s, 0x83);
    aux(s, 0x04);
    s.flags = static_cast<uint8_t>((s.flags | FLAG_LISTEN) & ~FLAG_TALK);
  } else if (b == kUnl) {
    aux(s, 0x09);
    s.flags = static_cast<uint8_t>(s.flags & ~FLAG_LISTEN);
  }
  if (int r = wait_int0(s, KORBUS_INT0_BO)) return r;
  if (int r = wait_bus_clear(s, KORBUS_BS_NRFD)) return r;
  put(s, KORBUS_DATA, b);
  return wait_bus_clear(s, KORBUS_BS_DAV);
}

// Sends `n` command bytes; *sent counts those that went out.
int send_commands(Slot& s, const uint8_t* bytes, int n, int* sent) {
  *sent = 0;
  for (int i = 0; i < n; ++i) {
    if (int r = send_command_byte(s, bytes[i])) return r;
    ++*sent;
  }
  return BUS_OK;
}

int traced_commands(int sc, const uint8_t* bytes, int n, const char* tag = "ATN") {
  int sent = 0;
  int r = send_commands(g_slot[sc], bytes, n, &sent);
  if (g_bus_trace_on && n > 0) trace_bytes(sc, tag, bytes, sent);
  return traced_result(sc, r);
}

// Addresses a device before a transfer: UNL, then MLA and its talk address (receiving) or MTA
// and its listen address (sending), then its secondary if it has one.
int address_device(const BusAddress& a, bool receiving) {
  if (a.primary < 0) return BUS_OK;
  if (a.primary > 31 || a.primary == kOwnAddress) return BUS_BAD_ADDRESS;
  uint8_t bytes[4] = {kUnl, receiving ? kMla : kMta,
                      static_cast<uint8_t>((receiving ? 0x40 : 0x20) + a.primary), 0};
  int n = 3;
  if (a.secondary >= 0) bytes[n++] = static_cast<uint8_t>(0x60 + a.secondary);
  return traced_commands(a.select_code, bytes, n);
}

// The byte loop of bus_enter, made once for each setting of the match character and of the
// element width so that the loop of a data phase tests neither per byte: a look at interrupt
// status 0 (the wait only when no byte is in yet), data in, the store.
struct EnterRun {
  const Slot& s;
  const Settings& set;
  uint8_t* buffer;
  int wanted, width;
  bool eoi_on;
  int* stored;
  int* reasons;
  bool* match_swallowed;
};

template <bool kMatch, bool kElements>
int receive_bytes(const EnterRun& run) {
  // Local copies, and a buffer that aliases nothing else, keep the loop's values in registers
  // across the stores.
  const Slot& s = run.s;
  const uint16_t segment = s.segment;
  uint8_t* __restrict buffer = run.buffer;
  const bool eoi_on = run.eoi_on;
  const int one_left = run.wanted - 1;
  const int w = run.width;
  int stored = 0, reasons = 0, r = BUS_OK;
  while (reasons == 0) {
    uint8_t status = pc_memory_read(segment, KORBUS_INT0);
    if (!(status & (KORBUS_INT0_BI | KORBUS_INT0_END))) {
      r = wait_for(s, [&] {
        status = reg(s, KORBUS_INT0);
        return (status & (KORBUS_INT0_BI | KORBUS_INT0_END)) != 0;
      });
      if (r != BUS_OK) break;
    }
    bool eoi = eoi_on && (status & KORBUS_INT0_END);
    if (eoi) reasons |= BUS_END_EOI;
    uint8_t b = pc_memory_read(segment, KORBUS_DATA);
    if (kMatch && eoi && b == run.set.match) {
      reasons |= BUS_END_MATCH;
      *run.match_swallowed = true;
    } else {
      buffer[kElements ? stored / w * w + (w - 1 - stored % w) : stored] = b;
      if (++stored >= one_left) {
        if (stored == one_left)
          aux(s, 0x83);  // the chip takes no byte beyond the buffer
        else
          reasons |= BUS_END_COUNT;
      }
    }
    if (reasons) {
      r = wait_bus_clear(s, KORBUS_BS_DAV);
      break;
    }
    if (kMatch) aux(s, 0x02);
  }
  *run.stored = stored;
  *run.reasons = reasons;
  return r;
}

}  // namespace

// --- The operations ---------------------------------------------------------------------------

int decode_bus_address(int32_t v, BusAddress* out) {
  if (v <= 0 || v > 6553599) return BUS_BAD_ADDRESS;
  BusAddress a;
  if (v <= 99) {
    a.select_code = v;
  } else if (v / 100 < 100) {
    a.select_code = v / 100;
    a.primary = v % 100;
  } else {
    a.select_code = v / 10000;
    a.primary = v / 100 % 100;
    a.secondary = v % 100;
    if (a.secondary > 31) return BUS_BAD_ADDRESS;
  }
  if (a.select_code < 1 || a.select_code > kSlots) return BUS_BAD_ADDRESS;
  *out = a;
  return BUS_OK;
}

uint16_t bus_window_segment(int select_code) {
  return select_code == 16 ? 0xC000 : static_cast<uint16_t>(0xC000 + 0x400 * select_code);
}

int bus_timeout_sixteenths(int select_code) {
  return select_code >= 1 && select_code <= kSlots ? g_slot[select_code].timeout : 0;
}

int bus_last_termination(int select_code) {
  return select_code >= 0 && select_code <= kSlots ? g_settings[select_code].last_termination : 0;
}

int bus_reset(int32_t select_code) {
  BusAddress a;
  if (decode_bus_address(select_code, &a) != 0 || a.primary >= 0) return BUS_BAD_ADDRESS;
  int r = initialise_card(a.select_code);
  if (r != BUS_OK) g_slot[a.select_code].flags = 0xFF;
  return r;
}

int bus_timeout(int32_t select_code, double seconds) {
  if (seconds < 0) return BUS_BAD_ARGUMENT;
  BusAddress a;
  if (int r = open_slot(select_code, false, &a)) return r;
  double sixteenths = seconds * 16;
  uint16_t t = sixteenths >= 65535 ? 65535 : static_cast<uint16_t>(sixteenths);
  if (t == 0 && seconds > 0) t = 1;
  g_slot[a.select_code].timeout = t;
  return BUS_OK;
}

int bus_send_commands(int32_t select_code, const uint8_t* bytes, int count) {
  if (count < 0) return BUS_BAD_ARGUMENT;
  BusAddress a;
  if (int r = open_slot(select_code, false, &a)) return r;
  return traced_commands(a.select_code, bytes, count);
}

int bus_output(int32_t address, const uint8_t* bytes, int count, int width) {
  if (count < 1 || width < 1 || width > 8) return BUS_BAD_ARGUMENT;
  BusAddress a;
  if (int r = open_slot(address, true, &a)) return r;
  if (int r = address_device(a, false)) return r;
  Slot& s = g_slot[a.select_code];
  const Settings& set = g_settings[a.select_code];
  if (!(s.flags & FLAG_CONTROLLER)) return BUS_NOT_CONTROLLER;
  if (!(s.flags & FLAG_TALK)) return BUS_NOT_ADDRESSED;
  aux(s, 0x0B);
  bool eoi_on = (set.options & OPT_EOI) != 0;
  int sent = 0;
  // One run of bytes: each but the last waits for byte out; the last also for NRFD and DAV.
  auto send_run = [&](const uint8_t* run, int n, bool reversed_elements, bool eoi_last) {
    const bool wide = reversed_elements && width > 1;
    auto at = [&](int i) { return wide ? i / width * width + (width - 1 - i % width) : i; };
    int i = 0, r = BUS_OK;
    // Each byte but the last: wait for byte out, write it.
    while (i < n - 1) {
      if ((r = wait_int0(s, KORBUS_INT0_BO)) != BUS_OK) break;
      put(s, KORBUS_DATA, run[at(i)]);
      ++i;
    }
    // The last: byte out, EOI when it goes with it, NRFD false, write it, DAV false.
    if (r == BUS_OK) r = wait_int0(s, KORBUS_INT0_BO);
    if (r == BUS_OK) {
      if (eoi_last) aux(s, 0x08);
      r = wait_bus_clear(s, KORBUS_BS_NRFD);
    }
    if (r == BUS_OK) {
      put(s, KORBUS_DATA, run[at(i)]);
      ++i;
      r = wait_bus_clear(s, KORBUS_BS_DAV);
    }
    sent += i;
    return r;
  };
  int r = send_run(bytes, count, true, eoi_on && set.eol_count == 0);
  if (r == BUS_OK && set.eol_count > 0) r = send_run(set.eol, set.eol_count, false, eoi_on);
  if (g_bus_trace_on) {
    std::string line = "OUT";
    const int from_data = std::min(sent, count);
    append_hex(line, bytes, from_data);
    append_hex(line, set.eol, sent - from_data);
    if (r == BUS_OK && eoi_on) line += " EOI";
    bus_trace_line(a.select_code, line);
  }
  return traced_result(a.select_code, r);
}

int bus_enter(int32_t address, uint8_t* buffer, int* count, int width) {
  if (!count || *count < 1 || width < 1 || width > 8) return BUS_BAD_ARGUMENT;
  BusAddress a;
  if (int r = open_slot(address, true, &a)) return r;
  if (int r = address_device(a, true)) return r;
  Slot& s = g_slot[a.select_code];
  Settings& set = g_settings[a.select_code];
  if (!(s.flags & FLAG_CONTROLLER)) return BUS_NOT_CONTROLLER;
  if (!(s.flags & FLAG_LISTEN)) return BUS_NOT_ADDRESSED;
  aux(s, 0x0B);
  const bool match_on = (set.options & OPT_MATCH) != 0;
  const bool eoi_on = (set.options & OPT_EOI) != 0;
  const int wanted = *count;
  aux(s, match_on || wanted == 1 ? 0x83 : 0x03);
  aux(s, eoi_on ? 0x84 : 0x04);
  if ((reg(s, KORBUS_BUS_STATUS) & KORBUS_BS_NRFD) && !(reg(s, KORBUS_INT0) & KORBUS_INT0_BI))
    aux(s, 0x02);

  int stored = 0, reasons = 0;
  bool match_swallowed = false;
  EnterRun run{s, set, buffer, wanted, width, eoi_on, &stored, &reasons, &match_swallowed};
  int r = match_on
              ? (width > 1 ? receive_bytes<true, true>(run) : receive_bytes<true, false>(run))
              : (width > 1 ? receive_bytes<false, true>(run) : receive_bytes<false, false>(run));
  *count = stored;
  set.last_termination = static_cast<uint8_t>(reasons);
  if (g_bus_trace_on) {
    std::string line = "IN";
    append_hex(line, buffer, stored);
    if (match_swallowed) append_hex(line, &set.match, 1);
    if (reasons & BUS_END_EOI) line += " EOI";
    bus_trace_line(a.select_code, line);
  }
  return traced_result(a.select_code, r);
}

int bus_set_eol(int32_t select_code, const uint8_t* bytes, int count) {
  if (count < 0 || count > 8) return BUS_BAD_ARGUMENT;
  BusAddress a;
  if (int r = open_slot(select_code, false, &a)) return r;
  Settings& set = g_settings[a.select_code];
  set.eol_count = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i) set.eol[i] = bytes[i];
  return BUS_OK;
}

int bus_match(int32_t select_code, int character, bool on) {
  BusAddress a;
  if (int r = open_slot(select_code, false, &a)) return r;
  Settings& set = g_settings[a.select_code];
  if (on) {
    set.options |= OPT_MATCH;
    set.match = static_cast<uint8_t>(character);
  } else {
    set.options = static_cast<uint8_t>(set.options & ~OPT_MATCH);
  }
  return BUS_OK;
}

int bus_ppoll(int32_t select_code, uint8_t* response) {
  BusAddress a;
  if (int r = open_slot(select_code, false, &a)) return r;
  Slot& s = g_slot[a.select_code];
  bool atn = (reg(s, KORBUS_ADDRESS_STATUS) & KORBUS_AS_ATN) != 0;
  if (!atn) aux(s, 0x0C);
  aux(s, 0x8E);
  timer_delay(45);
  *response = reg(s, KORBUS_PPOLL);
  aux(s, 0x0E);
  if (!atn) aux(s, 0x0B);
  if (g_bus_trace_on) trace_bytes(a.select_code, "PPOLL", response, 1);
  return BUS_OK;
}

int bus_ppoll_configure(int32_t address, int value) {
  if (value < 0 || value > 15) return BUS_BAD_ARGUMENT;
  BusAddress a;
  if (int r = open_slot(address, true, &a)) return r;
  if (int r = address_device(a, false)) return r;
  const uint8_t bytes[2] = {0x05, static_cast<uint8_t>(0x60 + value)};
  int sent = 0;
  int r = send_commands(g_slot[a.select_code], bytes, 2, &sent);
  if (g_bus_trace_on && sent > 1) trace_bytes(a.select_code, "PPC", bytes + 1, 1);
  return traced_result(a.select_code, r);
}

}  // namespace zor
