// The emulated TD70 drive: addressing, the command, execution, reporting and transparent
// messages, the description and status report, initialise with its busy period.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/flat_image.h"
#include "platform/korbus_model.h"

namespace zor {

namespace {

// Error bits of the status report (bit 0 is the top bit of byte 2).
enum : int {
  BIT_ILLEGAL_OPCODE = 5,
  BIT_ADDRESS_BOUNDS = 7,
  BIT_PARAMETER_BOUNDS = 8,
  BIT_UNINITIALISED = 33,
  BIT_NOT_READY = 35,
  BIT_WRITE_PROTECTED = 36,
};

// Secondary addresses.
enum : uint8_t {
  SEC_COMMAND = 0x65,
  SEC_EXECUTION = 0x6E,
  SEC_REPORTING = 0x70,
  SEC_TRANSPARENT = 0x72
};

// The identify answer is 0x02 followed by this byte; command_byte sends the pair.
constexpr uint8_t kIdentity = 0x70;  // second identify byte
constexpr uint64_t kOption0Bytes = 2464 * 256;

// Bytes a medium created by initialise holds, by format option (3 1/2-inch double-sided
// capacities; option 4 half of option 0's).
uint64_t option_bytes(int option) {
  // Options 0 and 1 and unknown values share the default, so a stray option byte stored by the
  // utility phase still gives a usable size.
  switch (option) {
    case 2:
      return 2772 * 256;
    case 3:
      return 3080 * 256;
    case 4:
      return kOption0Bytes / 2;
    default:
      return kOption0Bytes;
  }
}

// An open descriptor outlives the deletion of its file, so a link count of zero is what shows that
// the file has gone. A medium without a descriptor does not count as removed.
bool removed(const Td70Medium& m) {
  struct stat st {};
  return m.fd >= 0 && (fstat(m.fd, &st) != 0 || st.st_nlink == 0);
}

// Fills from the last byte backwards, high byte first, and drops bits that do not fit: 256 in two
// bytes gives 0x01, 0x00. The vector must already reach at + bytes.
void put_be(std::vector<uint8_t>& out, std::size_t at, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8)
    out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v);
}

// Does no bounds check; run_command tests the remaining length before each call.
uint64_t get_be(const std::vector<uint8_t>& m, std::size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | m[at + static_cast<std::size_t>(i)];
  return v;
}

}  // namespace

// The drive takes over the descriptors in the media and closes them in its destructor.
Td70Drive::Td70Drive(int bus_address, std::vector<Td70Medium> media)
    : address_(bus_address), media_(std::move(media)) {
  out_bytes_.reserve(65536);
  in_.reserve(65536);
}

Td70Drive::~Td70Drive() {
  for (Td70Medium& m : media_)
    if (m.fd >= 0) close(m.fd);
}

// A secondary address counts only right after the primary that gives it meaning, which
// last_primary_ remembers: 1 for this drive's listen address, 2 for its talk address, 3 for
// untalk, 0 for none of these. At address 2, 0x22 then 0x65 opens the command phase, and 0x5F then
// 0x62 asks for identification.
void Td70Drive::command_byte(uint8_t b) {
  if (b == 0x3F) {  // UNL
    listen_ = false;
    last_primary_ = 0;
  } else if (b == 0x5F) {  // UNT
    talk_ = false;
    last_primary_ = 3;
  } else if (b >= 0x20 && b <= 0x3E) {
    last_primary_ = 0;
    // Another device's listen address leaves listen_ alone, since a bus may have several
    // listeners. Another's talk address does end talk_, since there is one talker.
    if ((b & 0x1F) == address_) listen_ = true, last_primary_ = 1;
  } else if (b >= 0x40 && b <= 0x5E) {
    last_primary_ = 0;
    talk_ = (b & 0x1F) == address_;
    if (talk_) last_primary_ = 2;
  } else if (b >= 0x60) {
    if (ppc_pending_) {
      ppc_pending_ = false;
      if (listen_) ppoll_config_ = b < 0x70 ? (b & 0x0F) : -1;
    } else if (last_primary_ == 1) {
      prepare_listen(b);
    } else if (last_primary_ == 2) {
      prepare_talk(b);
    } else if (last_primary_ == 3 && (b & 0x1F) == address_) {
      talk_ = true;  // identify: UNT, then this drive's own address as a secondary
      out_bytes_.assign({0x02, kIdentity});
      start_output();
      // With this kind phase_sent changes nothing, so an identify does not disturb a transaction
      // under way.
      out_kind_ = OUT_IDENT;
    }
    last_primary_ = 0;
  } else if (b == 0x05) {  // PPC
    ppc_pending_ = listen_;
  }
}

// Drops the addressing alone: the pending command, its errors and a running initialise survive.
void Td70Drive::interface_clear() {
  listen_ = talk_ = false;
  last_primary_ = 0;
  ppc_pending_ = false;
}

uint8_t Td70Drive::ppoll_response() {
  if (!engaged_ || busy()) return 0;
  // Without a configuration the line follows the address: address 0 answers 0x80 and address 7
  // answers 0x01.
  if (ppoll_config_ < 0) return static_cast<uint8_t>(0x80 >> address_);
  // The configured sense answers when it matches the drive's status (1: ready).
  if (((ppoll_config_ >> 3) & 1) != 1) return 0;
  return static_cast<uint8_t>(1 << (ppoll_config_ & 7));
}

// No timer ends an initialise. The first call at or after the deadline does the work, so a caller
// sees the state after it.
bool Td70Drive::busy() {
  if (initialising_ && host_clock_us() >= busy_until_us_) finish_initialise();
  return initialising_;
}

Td70Medium* Td70Drive::medium(int unit, int volume) {
  for (Td70Medium& m : media_)
    if (m.map.unit == unit && m.map.volume == volume) return &m;
  return nullptr;
}

// The highest unit number plus one, so gaps count too: units 0 and 2 give 3.
int Td70Drive::units() const {
  int n = 0;
  for (const Td70Medium& m : media_)
    if (m.map.unit + 1 > n) n = m.map.unit + 1;
  return n;
}

int Td70Drive::volumes(int unit) const {
  int n = 0;
  for (const Td70Medium& m : media_)
    if (m.map.unit == unit && m.map.volume + 1 > n) n = m.map.volume + 1;
  return n;
}

// Zero stands for an absent medium, and describe then leaves the geometry empty. The block size
// must not be zero. An uninitialised medium with no configured count and 256-byte blocks gives
// 2463.
uint64_t Td70Drive::highest_block(const Td70Medium& m) const {
  uint64_t bs = static_cast<uint64_t>(m.map.block_size);
  if (m.map.nomedium || removed(m)) return 0;
  if (m.exists) return m.bytes / bs - 1;
  return (m.map.blocks ? m.map.blocks : kOption0Bytes / bs) - 1;
}

// Returns the error bit, or -1 when the transfer may go ahead. The order of the tests decides
// which error is reported when several apply.
int Td70Drive::medium_check(Td70Medium* m, bool writing) {
  if (!m) return BIT_PARAMETER_BOUNDS;
  if (m->map.nomedium || removed(*m)) return BIT_NOT_READY;
  if (!m->exists) return BIT_UNINITIALISED;
  if (writing && m->map.readonly) return BIT_WRITE_PROTECTED;
  uint64_t bs = static_cast<uint64_t>(m->map.block_size);
  // A part block counts as a whole one: 257 bytes in 256-byte blocks need 2.
  uint64_t blocks = (length_ + bs - 1) / bs;
  // The start is tested first so that the unsigned subtraction cannot wrap. With 2463 as the
  // highest block, a two-block transfer from 2463 fails because 2 is more than 1.
  if (block_ > highest_block(*m) || blocks > highest_block(*m) + 1 - block_)
    return BIT_ADDRESS_BOUNDS;
  return -1;
}

// Expects unit_ and volume_ to name a medium; run_command refuses a describe that names none.
void Td70Drive::describe(std::vector<uint8_t>* out) {
  out->assign(37, 0);
  Td70Medium* m = medium(unit_, volume_);
  uint64_t hb = highest_block(*m);
  int bs = m->map.block_size;
  // One bit for each unit below the top bit: two units give 0x8003.
  put_be(*out, 0, 0x8000u | ((1u << units()) - 1), 2);
  (*out)[5] = m->removable ? 1 : 0;
  put_be(*out, 9, static_cast<uint64_t>(bs), 2);
  (*out)[22] = static_cast<uint8_t>((1u << volumes(unit_)) - 1);
  uint64_t cylinders = 0, heads = 0, sectors = 0;
  if (hb > 0) {
    // A size with no known layout gets an assumed 4 heads and 32 sectors, with the cylinders
    // rounded up: 1,000 blocks make 8 cylinders, sent as 7. A known layout has its sectors
    // restated in blocks of this medium's size.
    uint64_t bytes = (hb + 1) * static_cast<uint64_t>(bs);
    heads = 4;
    sectors = 32;
    if (const FlatLayout* l = removable_layout(bytes)) {
      heads = l->heads;
      sectors = l->sectors * l->sector_bytes() / static_cast<uint64_t>(bs);
    }
    cylinders = (hb + 1 + heads * sectors - 1) / (heads * sectors);
  }
  // The fields hold highest numbers, so zero cylinders must be skipped or the subtraction would
  // wrap.
  if (cylinders) {
    put_be(*out, 24, cylinders - 1, 3);
    (*out)[27] = static_cast<uint8_t>(heads - 1);
    put_be(*out, 28, sectors - 1, 2);
  }
  put_be(*out, 30, hb, 6);
  (*out)[36] = static_cast<uint8_t>(interleave_);
}

// The kind starts as a report and prepare_output changes it for the execution phase, so it must be
// set before that call.
void Td70Drive::prepare_talk(uint8_t secondary) {
  out_bytes_.clear();
  out_kind_ = OUT_REPORT;
  prepare_output(secondary);
  start_output();
}

void Td70Drive::prepare_output(uint8_t secondary) {
  if (secondary == SEC_REPORTING) {
    // A power failure replaces the status in one report only; qstat_ itself is kept.
    out_bytes_.push_back(power_failed_ ? 2 : qstat_);
    power_failed_ = false;
    return;
  }
  if (secondary != SEC_EXECUTION) return;
  out_kind_ = OUT_EXEC;
  // Status is exempt so that the error bits can still be fetched.
  if (exec_failed_ && exec_ != EX_STATUS && exec_ != EX_NONE) {
    out_bytes_.push_back(0);  // the execution message of a refused command: one byte
    return;
  }
  switch (exec_) {
    case EX_READ: {
      Td70Medium* m = medium(unit_, volume_);
      out_bytes_.resize(length_);
      off_t at = static_cast<off_t>(block_ * static_cast<uint64_t>(m->map.block_size));
      std::size_t done = 0;
      // pread may return less than asked, so the loop goes on until the length is reached, the
      // file ends or an error comes.
      while (done < length_) {
        ssize_t n =
            pread(m->fd, out_bytes_.data() + done, length_ - done, at + static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      // A short read sends none of its data, just one zero byte, and leaves the cause in the error
      // bits.
      if (done < length_) {
        set_error(BIT_NOT_READY);
        out_bytes_.assign(1, 0);
      }
      break;
    }
    case EX_DESCRIBE:
      describe(&out_bytes_);
      break;
    case EX_STATUS:
      out_bytes_.assign(20, 0);
      // The bits must be copied out before they are cleared. Clearing qstat_ too makes the report
      // that follows zero, unless a power failure is pending.
      put_be(out_bytes_, 2, errors_, 8);
      errors_ = 0;
      qstat_ = 0;
      break;
    default:
      break;  // nothing to send: the controller's wait runs out
  }
}

// A refused write still opens its phase, so the controller can send its data; message_received
// then discards it. An execution secondary with no write or utility command pending leaves the
// phase at none.
void Td70Drive::prepare_listen(uint8_t secondary) {
  in_.clear();
  in_limit_ = 0;
  listen_phase_ = PH_NONE;
  if (secondary == SEC_COMMAND)
    listen_phase_ = PH_COMMAND;
  else if (secondary == SEC_TRANSPARENT)
    listen_phase_ = PH_TRANSPARENT;
  else if (secondary == SEC_EXECUTION && exec_ == EX_WRITE)
    listen_phase_ = PH_EXEC_IN, in_limit_ = length_;
  else if (secondary == SEC_EXECUTION && exec_ == EX_UTILITY)
    listen_phase_ = PH_UTILITY_IN;
}

// Lends out the rest of in_ for direct filling, except the last byte: with a limit of 256 and
// nothing received, 255 bytes go direct. It refuses when only that last byte is left.
bool Td70Drive::open_sink(uint8_t** cur, uint8_t** stop) {
  if (!listen_ || listen_phase_ != PH_EXEC_IN || in_limit_ == 0 || in_.size() + 1 >= in_limit_)
    return false;
  std::size_t have = in_.size();
  // The buffer must have its full size before the pointers are taken, and from here its size no
  // longer counts the bytes received.
  in_.resize(in_limit_);
  *cur = in_.data() + have;
  *stop = in_.data() + in_limit_ - 1;
  return true;
}

void Td70Drive::phase_sent() {
  if (out_kind_ == OUT_EXEC) {
    exec_ = EX_NONE;
    engaged_ = true;  // the reporting phase is next
  } else if (out_kind_ == OUT_REPORT) {
    engaged_ = false;  // QSTAT sent: the transaction is over
  }
}

void Td70Drive::message_received() {
  switch (listen_phase_) {
    case PH_COMMAND:
      run_command(in_);
      break;
    case PH_TRANSPARENT:
      run_transparent(in_);
      break;
    case PH_EXEC_IN: {
      Td70Medium* m = medium(unit_, volume_);
      // The data of a refused write is dropped here, but the transaction still moves on to the
      // reporting phase.
      if (!exec_failed_) {
        off_t at = static_cast<off_t>(block_ * static_cast<uint64_t>(m->map.block_size));
        std::size_t done = 0;
        while (done < in_.size()) {
          ssize_t n =
              pwrite(m->fd, in_.data() + done, in_.size() - done, at + static_cast<off_t>(done));
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
        // Bytes written before the failure stay in the file.
        if (done < in_.size()) set_error(BIT_NOT_READY);
      }
      exec_ = EX_NONE;
      engaged_ = true;
      break;
    }
    case PH_UTILITY_IN:
      // The option is only stored; finish_initialise uses it for a medium that has neither a file
      // nor a configured block count.
      if (!in_.empty() && !exec_failed_) format_option_ = in_[0];
      exec_ = EX_NONE;
      engaged_ = true;
      break;
    default:
      break;
  }
  in_.clear();
  listen_phase_ = PH_NONE;
}

// Unit, volume, block and length are kept between messages, so one that leaves them out uses the
// earlier values. The bytes 0x21, 0x10 with a six-byte 5, 0x18 with a four-byte 256, then 0x00
// read 256 bytes from block 5 of unit 1.
void Td70Drive::run_command(const std::vector<uint8_t>& m) {
  Exec op = EX_NONE;
  bool init = false;
  int bad = -1;  // the error bit of a malformed message
  int init_interleave = 1;
  std::size_t i = 0, n = m.size();
  while (i < n && bad < 0) {
    uint8_t b = m[i++];
    // Tells a known opcode with its parameters cut short from an unknown opcode, as the two report
    // different errors.
    bool takes_parameters = b == 0x18 || b == 0x10 || b == 0x37 || b == 0x31;
    if (b >= 0x20 && b <= 0x2F)
      unit_ = b & 0x0F;
    else if (b >= 0x40 && b <= 0x47)
      volume_ = b & 7;
    else if (b == 0x18 && i + 4 <= n)
      length_ = static_cast<uint32_t>(get_be(m, i, 4)), i += 4;
    else if (b == 0x10 && i + 6 <= n)
      block_ = get_be(m, i, 6), i += 6;
    else if (b == 0x34)
      continue;
    else if (b == 0x00)
      op = EX_READ;
    else if (b == 0x02)
      op = EX_WRITE;
    else if (b == 0x35)
      op = EX_DESCRIBE;
    else if (b == 0x0D)
      op = EX_STATUS;
    else if (b == 0x37 && i + 2 <= n)
      init = true, init_interleave = m[i + 1], i += 2;
    else if (b == 0x31 && i + 2 <= n)
      op = EX_UTILITY, i += 2;
    else
      bad = takes_parameters ? BIT_PARAMETER_BOUNDS : BIT_ILLEGAL_OPCODE;
  }
  // A status request must keep the errors of the command before it until prepare_output has sent
  // them.
  if (op != EX_STATUS) {
    errors_ = 0;
    qstat_ = 0;
  }
  exec_ = op;
  exec_failed_ = false;
  engaged_ = true;
  // Looked up after the whole message is parsed, since the unit and volume may come after the
  // opcode.
  Td70Medium* md = medium(unit_, volume_);
  int bit = -1;
  if (bad >= 0)
    bit = bad;
  else if (op == EX_STATUS)
    bit = -1;
  else if (!md)
    bit = BIT_PARAMETER_BOUNDS;
  else if (op == EX_READ || op == EX_WRITE)
    bit = medium_check(md, op == EX_WRITE);
  else if (init) {
    // A missing file is no error here, because initialise creates it.
    if (md->map.nomedium || removed(*md))
      bit = BIT_NOT_READY;
    else if (md->map.readonly)
      bit = BIT_WRITE_PROTECTED;
  }
  if (bit >= 0) {
    set_error(bit);
    exec_failed_ = true;
    return;
  }
  if (init) {
    // The file is not touched yet. finish_initialise does that once the busy time has passed, so a
    // cancel before then leaves the medium as it was.
    initialising_ = true;
    interleave_ = init_interleave;
    init_medium_ = md;
    busy_until_us_ = host_clock_us() + int64_t{md->map.busy_ms} * 1000;
  }
}

void Td70Drive::run_transparent(const std::vector<uint8_t>& m) {
  for (uint8_t b : m) {
    if (b >= 0x20 && b <= 0x2F) {
      unit_ = b & 0x0F;
    } else if (b == 0x08) {  // channel-independent clear
      // The clear leaves a running initialise alone; only cancel stops one.
      errors_ = 0;
      qstat_ = 0;
      exec_ = EX_NONE;
      exec_failed_ = false;
    } else if (b == 0x09) {  // cancel
      initialising_ = false;
      init_medium_ = nullptr;
      exec_ = EX_NONE;
    }
  }
  engaged_ = true;
}

void Td70Drive::finish_initialise() {
  initialising_ = false;
  Td70Medium* m = init_medium_;
  init_medium_ = nullptr;
  if (!m) return;
  uint64_t bs = static_cast<uint64_t>(m->map.block_size);
  // The size of an existing file wins, then the configured block count, then the format option.
  uint64_t bytes = m->exists       ? m->bytes
                   : m->map.blocks ? m->map.blocks * bs
                                   : option_bytes(format_option_);
  // Keeps whole blocks only: 709,632 bytes in 4,096-byte blocks become 708,608.
  bytes -= bytes % bs;
  if (!m->exists) {
    int fd = open(m->map.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      set_error(BIT_NOT_READY);
      return;
    }
    m->fd = fd;
  }
  // A format erases the medium: the file is emptied and grown back to its size in zeros.
  if (ftruncate(m->fd, 0) != 0 || ftruncate(m->fd, static_cast<off_t>(bytes)) != 0) {
    set_error(BIT_NOT_READY);
    return;
  }
  // Set only after both truncations succeed, so a new medium whose creation failed stays
  // uninitialised.
  m->exists = true;
  m->bytes = bytes;
}

}  // namespace zor
