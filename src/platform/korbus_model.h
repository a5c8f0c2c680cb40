// The inside of the KORBUS emulation: the clock and the TD70 drive model the chip talks to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive_mapping.h"
#include "platform/flat_image.h"
#include "platform/pc_hardware.h"

namespace zor {

// The PC flat layout a removable medium of `bytes` has: a double-sided one of the PC sizes,
// without the cylinders formatting adds. Null for any other size (a fixed disk).
inline const FlatLayout* removable_layout(uint64_t bytes) {
  const FlatLayout* l = flat_layout_for_size(bytes, 2);
  return l && (l->cylinders == 77 || l->cylinders == 33) ? l : nullptr;
}
// The host's monotonic clock in microseconds (busy periods).
int64_t host_clock_us();

// One unit and volume of a drive: an image file.
struct Td70Medium {
  ExternalMapping map;
  int fd = -1;
  bool exists = false;  // false: not initialised (the file does not exist)
  uint64_t bytes = 0;
  bool removable = true;
};

// A TD70 drive at one bus address.
class Td70Drive {
 public:
  Td70Drive(int bus_address, std::vector<Td70Medium> media);
  ~Td70Drive();
  Td70Drive(const Td70Drive&) = delete;
  Td70Drive& operator=(const Td70Drive&) = delete;

  // A byte sent with ATN (the drive follows its own addressing).
  void command_byte(uint8_t b);
  // IFC: unaddressed.
  void interface_clear();
  bool listening() const { return listen_; }
  bool talking() const { return talk_; }
  // The talker's next byte; false when it has nothing to send.
  bool next_byte(uint8_t* b, bool* eoi) {
    if (out_.cur == out_.end || !talk_) return false;
    *b = *out_.cur++;
    *eoi = out_.cur == out_.end;
    if (*eoi) phase_sent();
    return true;
  }
  // The bytes still to send as talker; the chip may take all but the last straight from here.
  ByteStream* talker_stream() { return &out_; }
  // A data byte for the listener.
  void take_byte(uint8_t b, bool eoi) {
    if (!listen_) return;
    in_.push_back(b);
    if (eoi || (in_limit_ && in_.size() >= in_limit_)) message_received();
  }
  // The room of an execution phase the drive listens to, for the chip to fill directly: bytes
  // from *cur up to (not including) its last byte at *stop. False when there is none.
  bool open_sink(uint8_t** cur, uint8_t** stop);
  // The chip filled the room up to `cur`.
  void close_sink(uint8_t* cur) { in_.resize(static_cast<std::size_t>(cur - in_.data())); }
  // The parallel-poll response of this drive: a mask with its data line, or 0.
  uint8_t ppoll_response();
  bool busy();

 private:
  enum Phase : uint8_t { PH_NONE, PH_COMMAND, PH_EXEC_IN, PH_TRANSPARENT, PH_UTILITY_IN };
  enum Exec : uint8_t { EX_NONE, EX_READ, EX_WRITE, EX_DESCRIBE, EX_STATUS, EX_UTILITY };
  void phase_sent();
  void message_received();
  void run_command(const std::vector<uint8_t>& m);
  void run_transparent(const std::vector<uint8_t>& m);
  void prepare_talk(uint8_t secondary);
  void prepare_output(uint8_t secondary);
  void prepare_listen(uint8_t secondary);
  void set_error(int bit) {
    errors_ |= uint64_t{1} << (63 - bit);
    qstat_ = 1;
  }
  Td70Medium* medium(int unit, int volume);
  int medium_check(Td70Medium* m, bool writing);
  uint64_t highest_block(const Td70Medium& m) const;
  void describe(std::vector<uint8_t>* out);
  void finish_initialise();
  int units() const;
  int volumes(int unit) const;

  int address_;
  std::vector<Td70Medium> media_;
  bool listen_ = false, talk_ = false;
  uint8_t last_primary_ = 0;  // 1 my listen address, 2 my talk address, 3 UNT, 0 other
  bool ppc_pending_ = false;
  int ppoll_config_ = -1;  // -1: answers on the line of its bus address
  bool engaged_ = false;   // a transaction waits for its next phase
  Phase listen_phase_ = PH_NONE;
  Exec exec_ = EX_NONE;
  bool exec_failed_ = false;
  enum OutKind : uint8_t { OUT_IDENT, OUT_EXEC, OUT_REPORT };
  // What the drive sends as talker: out_.cur up to out_.end within out_bytes_ (set by
  // start_output).
  void start_output() {
    out_.cur = out_bytes_.data();
    out_.end = out_bytes_.data() + out_bytes_.size();
  }
  std::vector<uint8_t> out_bytes_;
  ByteStream out_;
  OutKind out_kind_ = OUT_IDENT;
  std::vector<uint8_t> in_;
  std::size_t in_limit_ = 0;
  int unit_ = 0, volume_ = 0;
  uint32_t length_ = 0;
  uint64_t block_ = 0;
  uint64_t errors_ = 0;
  uint8_t qstat_ = 0;
  bool power_failed_ = true;  // reported once, at the first reporting phase
  int format_option_ = 0;
  int interleave_ = 1;
  bool initialising_ = false;
  int64_t busy_until_us_ = 0;
  Td70Medium* init_medium_ = nullptr;
};

}  // namespace zor
