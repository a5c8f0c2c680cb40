// The KORBUS cards in the PC's memory space: the card control register and a TMS9914A-style
// talker/listener/controller chip between the card and the drives on its bus.
//
// Map: the chip model (registers, handshake as byte transfers, parallel poll), the memory
// accessors, then the start and stop of the emulation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/flat_image.h"
#include "platform/korbus_emulation.h"
#include "platform/korbus_model.h"
#include "platform/pc_hardware.h"

namespace zor {

namespace {

constexpr int kSelectCodes = 16;
// The system numbers 256-byte blocks in 32 bits: no medium may hold more of them.
constexpr uint64_t kBlockBytes = 256;
constexpr uint64_t kMostBlocks = 0xFFFFFFFF;

// A failed look at the bus (no byte in, no byte out, no parallel-poll answer) this many times
// in a row means the caller is waiting for something that cannot come.
constexpr int kStarvedPolls = 64;
bool g_idle = false;

Td70Drive* g_sink_drive = nullptr;  // the listener of an open data-out stream

// Hands the rest of a data-in stream back to the talker's own cursor, and the bytes of a
// data-out stream to the listener.
void end_data_streams() {
  DataInStream& d = g_data_in_stream;
  if (d.source) d.source->cur = d.cur;
  d = DataInStream{};
  if (g_sink_drive) g_sink_drive->close_sink(g_data_out_stream.cur);
  g_sink_drive = nullptr;
  g_data_out_stream = DataOutStream{};
}

class Chip {
 public:
  std::unique_ptr<Td70Drive> drive[8];
  uint8_t control = 0;  // bits 0-1 as last written

  uint8_t read(uint16_t offset) {
    // The hot path of a transfer: interrupt status 0, then data in.
    if (offset == KORBUS_INT0) return int0();
    if (offset == KORBUS_DATA) {
      bi_ = false;
      open_stream();
      return data_in_;
    }
    switch (offset) {
      case KORBUS_INT1:
        return 0;
      case KORBUS_ADDRESS_STATUS:
        return static_cast<uint8_t>((atn_ ? KORBUS_AS_ATN : 0) | (lon_ ? KORBUS_AS_LISTEN : 0) |
                                    (ton_ ? KORBUS_AS_TALK : 0));
      case KORBUS_BUS_STATUS:
        // DAV is never left asserted: every byte is taken whole. NRFD is the chip's own hold.
        return holding_ && lon_ && !atn_ ? KORBUS_BS_NRFD : 0;
      case KORBUS_PPOLL:
        return ppoll_response_;
      default:
        return 0xFF;
    }
  }

  void write(uint16_t offset, uint8_t v) {
    switch (offset) {
      case KORBUS_BUS_STATUS:
        aux(v);
        break;
      case KORBUS_DATA:
        data_out(v);
        break;
      default:
        break;  // interrupt masks, own address, parallel-poll register: no effect here
    }
  }

  void set_segment(uint16_t segment) { segment_ = segment; }

  void reset_bus_state() {
    atn_ = lon_ = ton_ = bi_ = end_ = holding_ = false;
    hold_all_ = hold_end_ = send_eoi_ = false;
  }

 private:
  bool any_drive() const {
    for (const auto& d : drive)
      if (d) return true;
    return false;
  }

  // The drive addressed to talk, found again after every command byte.
  void find_talker() {
    talker_ = nullptr;
    for (const auto& d : drive)
      if (d && d->talking()) {
        talker_ = d.get();
        return;
      }
  }

  void starved() {
    if (++starved_polls_ >= kStarvedPolls) g_idle = true;
  }
  void progressed() {
    if (starved_polls_ == 0) return;  // g_idle is only set after starved polls
    starved_polls_ = 0;
    g_idle = false;
  }

  // Interrupt status 0: byte in, byte out, END.
  uint8_t int0() {
    if (!atn_ && lon_) {
      if (!bi_ && !holding_) fetch();
      if (bi_) {
        progressed();
        return end_ ? KORBUS_INT0_BI | KORBUS_INT0_END : KORBUS_INT0_BI;
      }
      starved();
      return 0;
    }
    if (bo_) {
      progressed();
      return KORBUS_INT0_BO;
    }
    starved();
    return 0;
  }

  // The handshake of one byte from the addressed talker.
  void fetch() {
    uint8_t b;
    bool eoi;
    if (!talker_ || !talker_->next_byte(&b, &eoi)) return;
    data_in_ = b;
    end_ = eoi;
    bi_ = true;
    if (hold_all_ || (hold_end_ && eoi)) holding_ = true;
  }

  void data_out(uint8_t v) {
    if (atn_) {
      for (auto& d : drive)
        if (d) d->command_byte(v);
      find_talker();
      bo_ = any_drive();
      return;
    }
    if (!ton_) return;
    bool eoi = send_eoi_;
    send_eoi_ = false;
    Td70Drive* taker = nullptr;
    int listeners = 0;
    for (auto& d : drive) {
      if (d && d->listening()) {
        d->take_byte(v, eoi);
        taker = d.get();
        ++listeners;
      }
    }
    bo_ = listeners > 0;  // without a listener the handshake never completes
    // One listener in the middle of a data phase: the inline write of pc_hardware.h puts the
    // next bytes straight into its buffer.
    if (listeners == 1 && !eoi && !lon_ && taker->listening()) {
      DataOutStream o{segment_, nullptr, nullptr};
      if (taker->open_sink(&o.cur, &o.stop)) {
        g_data_out_stream = o;
        g_sink_drive = taker;
      }
    }
  }

  void aux(uint8_t v) {
    bool on = (v & 0x80) != 0;
    switch (v & 0x1F) {
      case 0x00:
        if (on) reset_bus_state();
        break;
      case 0x02:
        holding_ = false;
        break;
      case 0x03:
        hold_all_ = on;
        break;
      case 0x04:
        hold_end_ = on;
        break;
      case 0x08:
        send_eoi_ = true;
        break;
      case 0x09:
        lon_ = on;
        if (!on) holding_ = false;
        break;
      case 0x0A:
        ton_ = on;
        break;
      case 0x0B:
        atn_ = false;
        bo_ = true;
        break;
      case 0x0C:
        atn_ = true;
        bo_ = true;
        break;
      case 0x0E:
        if (on) parallel_poll();
        break;
      case 0x0F:
        if (on) {
          for (auto& d : drive)
            if (d) d->interface_clear();
          talker_ = nullptr;
        }
        break;
      default:
        break;  // REN, interrupt disable, settling time: nothing to model
    }
  }

  // After data in was read: while the talker has more bytes before its last and nothing holds
  // the handshake, the inline read of pc_hardware.h serves them straight from its stream.
  void open_stream() {
    if (atn_ || !lon_ || holding_ || hold_all_ || !talker_ || !talker_->talking()) return;
    ByteStream* t = talker_->talker_stream();
    if (t->end - t->cur < 2) return;
    g_data_in_stream = DataInStream{segment_, t->cur, t->end - 1, t};
  }

  void parallel_poll() {
    uint8_t r = 0;
    for (auto& d : drive)
      if (d) r = static_cast<uint8_t>(r | d->ppoll_response());
    ppoll_response_ = r;
    if (r)
      progressed();
    else
      starved_polls_ = kStarvedPolls, g_idle = true;
  }

  bool atn_ = false, lon_ = false, ton_ = false;
  bool bi_ = false, end_ = false, bo_ = true, holding_ = false;
  bool hold_all_ = false, hold_end_ = false, send_eoi_ = false;
  uint8_t data_in_ = 0;
  uint16_t segment_ = 0;
  uint8_t ppoll_response_ = 0;
  int starved_polls_ = 0;
  Td70Drive* talker_ = nullptr;
};

std::unique_ptr<Chip> g_card[kSelectCodes + 1];
// The card whose window starts at each 16 KB-aligned segment (index segment >> 10).
Chip* g_window[64] = {};

void map_windows() {
  end_data_streams();
  for (Chip*& w : g_window) w = nullptr;
  for (int s = 1; s <= kSelectCodes; ++s) {
    uint16_t segment = s == 16 ? 0xC000 : static_cast<uint16_t>(0xC000 + 0x400 * s);
    g_window[segment >> 10] = g_card[s].get();
    if (g_card[s]) g_card[s]->set_segment(segment);
  }
}

}  // namespace

DataInStream g_data_in_stream;
DataOutStream g_data_out_stream;

uint8_t pc_memory_read_model(uint16_t segment, uint16_t offset) {
  end_data_streams();
  Chip* chip = (segment & 0x3FF) ? nullptr : g_window[segment >> 10];
  if (!chip) return 0xFF;
  if (offset == KORBUS_CONTROL) return static_cast<uint8_t>(0x04 | (chip->control << 4));
  return chip->read(offset);
}

void pc_memory_write_model(uint16_t segment, uint16_t offset, uint8_t value) {
  Chip* chip = (segment & 0x3FF) ? nullptr : g_window[segment >> 10];
  if (!chip) return;
  end_data_streams();
  if (offset == KORBUS_CONTROL) {
    chip->control = value & 3;
    return;
  }
  chip->write(offset, value);
}

bool korbus_drive_busy() {
  for (auto& card : g_card) {
    if (!card) continue;
    for (auto& d : card->drive)
      if (d && d->busy()) return true;
  }
  return false;
}

bool korbus_bus_idle() { return g_idle && !korbus_drive_busy(); }

namespace {

bool open_medium(const ExternalMapping& m, Td70Medium* out, std::string* error) {
  out->map = m;
  if (m.nomedium) return true;
  struct stat st {};
  if (stat(m.path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *error = m.origin + ": cannot use " + m.path + ": " + std::strerror(errno);
      return false;
    }
    // A medium to be initialised later: its file must be possible to create then.
    std::string folder = m.path.substr(0, m.path.find_last_of('/') + 1);
    if (!folder.empty() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      *error = m.origin + ": cannot use " + m.path + ": the folder " + folder + " does not exist";
      return false;
    }
    out->removable = m.fixed != 1;
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = m.origin + ": " + m.path + " is not a plain file";
    return false;
  }
  uint64_t bytes = static_cast<uint64_t>(st.st_size);
  const uint64_t block = static_cast<uint64_t>(m.block_size);
  std::string problem;
  if (bytes % block != 0)
    problem = "is not a whole number of " + std::to_string(block) + "-byte blocks";
  else if (bytes < 2 * block)
    // A drive reports a highest block of 0 as no medium at all.
    problem = "is less than the two " + std::to_string(block) + "-byte blocks a medium needs";
  else if (bytes / kBlockBytes > kMostBlocks)
    problem = "is more than the 4294967295 blocks of 256 bytes a drive can address";
  if (!problem.empty()) {
    *error = m.origin + ": the image " + m.path + " holds " + std::to_string(bytes) +
             " bytes, which " + problem;
    return false;
  }
  int fd = open(m.path.c_str(), (m.readonly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    *error = m.origin + ": cannot open " + m.path + ": " + std::strerror(errno);
    return false;
  }
  out->fd = fd;
  out->exists = true;
  out->bytes = bytes;
  out->removable = m.fixed == -1 ? removable_layout(bytes) != nullptr : m.fixed == 0;
  return true;
}

}  // namespace

bool korbus_emulation_start(const std::vector<ExternalMapping>& mappings, std::string* error) {
  korbus_emulation_stop();
  for (int s = 1; s <= 10; ++s) {
    for (int a = 0; a < 8; ++a) {
      std::vector<Td70Medium> media;
      for (const ExternalMapping& m : mappings) {
        if (m.select_code != s || m.bus_address != a) continue;
        Td70Medium medium;
        if (!open_medium(m, &medium, error)) {
          for (Td70Medium& done : media)
            if (done.fd >= 0) close(done.fd);
          korbus_emulation_stop();
          return false;
        }
        media.push_back(std::move(medium));
      }
      if (media.empty()) continue;
      if (!g_card[s]) g_card[s] = std::make_unique<Chip>();
      g_card[s]->drive[a] = std::make_unique<Td70Drive>(a, std::move(media));
    }
  }
  map_windows();
  return true;
}

void korbus_emulation_stop() {
  end_data_streams();
  for (auto& card : g_card) card.reset();
  map_windows();
  g_idle = false;
}

}  // namespace zor
