// The clocks of the virtual PC (system timer, BIOS ticks, DOS time of day) over the emulation
// clock, and the bus trace file.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/korbus_emulation.h"
#include "platform/korbus_model.h"
#include "platform/pc_hardware.h"

namespace zor {

namespace {

int64_t g_skipped_ns = 0;
int64_t g_midnight_offset_ns = -1;  // host monotonic time of the last local midnight, negated

int64_t host_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t emu_ns() { return host_ns() + g_skipped_ns; }

// Nanoseconds since the local midnight at which the program started, on the emulation clock.
int64_t since_midnight_ns() {
  if (g_midnight_offset_ns < 0) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    g_midnight_offset_ns = seconds * 1000000000 - emu_ns();
    if (g_midnight_offset_ns < 0) g_midnight_offset_ns += int64_t{86400} * 1000000000;
  }
  return (emu_ns() + g_midnight_offset_ns) % (int64_t{86400} * 1000000000);
}

// One step of an idle wait: a sixteenth of a second, the resolution of the bus time-outs.
constexpr int64_t kIdleStepNs = 62500000;

}  // namespace

int64_t host_clock_us() { return host_ns() / 1000; }

uint16_t pit_channel0_count() {
  // Reading the timer's ports takes time on a PC: each read moves the clock on by about one
  // count, so a short delay is a few reads. A drive's busy period keeps to real time.
  if (!korbus_drive_busy()) g_skipped_ns += 838;
  int64_t counts = emu_ns() / 838;
  return static_cast<uint16_t>(0xFFFF - (counts & 0xFFFF));
}

uint32_t bios_tick_count() {
  if (korbus_bus_idle()) g_skipped_ns += 54925000;
  return static_cast<uint32_t>(since_midnight_ns() / 54925000);
}

// Nothing to do here: on this host Ctrl-C comes as a signal, which the break handlers take.
void dos_check_break() {}

DosTimeOfDay dos_get_time() {
  if (korbus_bus_idle()) g_skipped_ns += kIdleStepNs;
  int64_t cs = since_midnight_ns() / 10000000;  // hundredths
  DosTimeOfDay t;
  t.hundredths = static_cast<int>(cs % 100);
  int64_t s = cs / 100;
  t.seconds = static_cast<int>(s % 60);
  t.minutes = static_cast<int>(s / 60 % 60);
  t.hours = static_cast<int>(s / 3600);
  return t;
}

// --- The bus trace ---------------------------------------------------------------------------

bool g_bus_trace_on = false;

namespace {

std::FILE* g_trace = nullptr;
std::string g_pending_ppoll;  // the PPOLL line not yet written, and how often it came
int g_pending_count = 0;

void write_pending() {
  if (g_pending_count == 0) return;
  std::fputs(g_pending_ppoll.c_str(), g_trace);
  if (g_pending_count > 1) std::fprintf(g_trace, " x%d", g_pending_count);
  std::fputc('\n', g_trace);
  g_pending_count = 0;
}

}  // namespace

bool bus_trace_to_file(const std::string& path) {
  bus_trace_close();
  g_trace = std::fopen(path.c_str(), "w");
  if (!g_trace) return false;
  g_bus_trace_on = true;
  static bool hooked = false;
  if (!hooked) {
    std::atexit(bus_trace_close);
    hooked = true;
  }
  return true;
}

void bus_trace_close() {
  if (!g_trace) return;
  write_pending();
  std::fclose(g_trace);
  g_trace = nullptr;
  g_bus_trace_on = false;
}

void bus_trace_line(int select_code, std::string_view text) {
  if (!g_trace) return;
  std::string line = std::to_string(select_code) + ": " + std::string(text);
  if (text.rfind("PPOLL", 0) == 0) {
    if (g_pending_count > 0 && line == g_pending_ppoll) {
      ++g_pending_count;
      return;
    }
    write_pending();
    g_pending_ppoll = line;
    g_pending_count = 1;
    return;
  }
  write_pending();
  std::fputs(line.c_str(), g_trace);
  std::fputc('\n', g_trace);
}

}  // namespace zor
