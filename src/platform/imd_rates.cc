// Walking the track records of an IMD image for their mode bytes.
#include "platform/imd_rates.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace zor {

namespace {

// Appends the file to `*bytes` in chunks. When a read fails, the bytes that came before it stay
// there, so callers must go by the result and not by the content.
bool read_whole(const std::string& path, std::vector<uint8_t>* bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  close(fd);
  return ok;
}

// Each offset indexes both the file and `bytes`, so `bytes` must be the whole file as read. The
// file is opened without truncation and patched one byte at a time, which keeps its length and
// everything between the offsets.
bool write_bytes_at(const std::string& path, const std::vector<std::size_t>& offsets,
                    const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t at : offsets) {
    ssize_t n;
    do n = pwrite(fd, &bytes[at], 1, static_cast<off_t>(at));
    while (n < 0 && errno == EINTR);
    // One failed byte does not end the loop: the remaining offsets are still written, and the
    // result is false.
    ok = ok && n == 1;
  }
  // The close comes first in the condition so that the descriptor is released even when a write
  // failed.
  return close(fd) == 0 && ok;
}

// The largest sector a controller reads: size code 6, 8192 bytes.
constexpr std::size_t kLargestSector = 8192;

// Calls `record` with the offset of each track record's mode byte, its cylinder and its head.
// False when the records do not add up to the file, with what is wrong in *why.
bool walk_records(const std::vector<uint8_t>& b,
                  const std::function<void(std::size_t, int, int)>& record,
                  std::string* why = nullptr) {
  std::string ignored;
  std::string& reason = why ? *why : ignored;
  auto cut_short = [&](std::size_t at) {
    reason = "it ends inside the track record at offset " + std::to_string(at) + " (cut short?)";
    return false;
  };
  // The comment ends with 0x1A; the track records follow up to the end of the file.
  std::size_t p = 0;
  while (p < b.size() && b[p] != 0x1A) ++p;
  // An empty file ends up here too. A file that stops right after the mark has no records and
  // passes.
  if (p == b.size()) {
    reason = "its comment has no end mark";
    return false;
  }
  ++p;
  while (p < b.size()) {
    std::size_t mode_at = p;
    if (p + 5 > b.size()) return cut_short(mode_at);
    int cylinder = b[p + 1], head_byte = b[p + 2], count = b[p + 3], size = b[p + 4];
    std::size_t n = static_cast<std::size_t>(count);
    // From here `p` may run past the end of the file; each later read checks it first, and the
    // check after the sector loop catches the rest.
    p += 5 + n;                    // sector numbering map
    if (head_byte & 0x80) p += n;  // cylinder map
    if (head_byte & 0x40) p += n;  // head map
    // The mask keeps the shift small even for 0xFF, whose sizes the table below replaces. Code 2
    // gives 128 << 2 = 512 bytes.
    std::vector<std::size_t> sizes(n, std::size_t{128} << (size & 7));
    if (size == 0xFF) {  // a table of sector sizes, 16 bits each, low byte first
      for (std::size_t i = 0; i < n; ++i, p += 2) {
        if (p + 2 > b.size()) return cut_short(mode_at);
        sizes[i] = static_cast<std::size_t>(b[p] | (b[p + 1] << 8));
        if (sizes[i] > kLargestSector) {
          reason = "the track record at offset " + std::to_string(mode_at) + " has a sector of " +
                   std::to_string(sizes[i]) + " bytes, which no drive can have";
          return false;
        }
      }
    } else if (size > 6) {
      reason = "the track record at offset " + std::to_string(mode_at) +
               " has the sector size code " + std::to_string(size) + ", which no drive can have";
      return false;
    }
    // Each sector starts with its kind byte. With 512-byte sectors, kind 0 takes 1 byte in all,
    // kind 1 takes 513 and kind 2 takes 2.
    for (std::size_t i = 0; i < n; ++i) {
      if (p >= b.size()) return cut_short(mode_at);
      int type = b[p++];
      if (type > 8) {
        reason = "the track record at offset " + std::to_string(mode_at) +
                 " has a sector of unknown kind " + std::to_string(type);
        return false;
      }
      if (type == 0) continue;            // no data
      p += type % 2 == 1 ? sizes[i] : 1;  // odd: the data; even: one repeated byte
    }
    // Catches a last sector whose data runs past the end, and maps that do so in a record without
    // sectors. `record` is called only for a record that is whole, but earlier ones have been
    // reported by the time a later one fails.
    if (p > b.size()) return cut_short(mode_at);
    // The two top bits of the head byte only flag the optional maps, so they are masked off.
    record(mode_at, cylinder, head_byte & 0x3F);
  }
  return true;
}

bool is_mfm_mode(uint8_t mode) { return mode >= 3 && mode <= 5; }

std::string not_walkable(const std::string& path) {
  return path + " is not an IMD image whose track records can be read";
}

}  // namespace

int imd_mfm_mode(int rate_kbps) { return rate_kbps == 500 ? 3 : rate_kbps == 300 ? 4 : 5; }

bool imd_check_image(const std::string& path, std::string* error) {
  std::vector<uint8_t> b;
  if (!read_whole(path, &b)) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  static const uint8_t kSignature[] = {'I', 'M', 'D', ' '};
  // The size is tested first because `std::equal` reads four bytes from the file's content.
  if (b.size() < sizeof kSignature || !std::equal(kSignature, kSignature + 4, b.begin()))
    return true;
  std::string why;
  if (walk_records(
          b, [](std::size_t, int, int) {}, &why))
    return true;
  *error = "a damaged IMD image: " + why;
  return false;
}

// Rates are set during the walk, so after a failure the tracks ahead of the damaged record may
// already have new ones.
bool imd_get_track_rates(const std::string& path, TrackSet* tracks, std::string* error) {
  std::vector<uint8_t> b;
  if (!read_whole(path, &b)) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  static const int kRates[] = {500, 300, 250};  // modes 3, 4, 5
  bool ok = walk_records(b, [&](std::size_t mode_at, int c, int h) {
    Track* track = tracks->find(c, h);
    if (track && track->formatted() && is_mfm_mode(b[mode_at]))
      track->rate_kbps = kRates[b[mode_at] - 3];
  });
  if (!ok) *error = not_walkable(path);
  return ok;
}

// New modes are gathered in memory, and the file is touched only once the whole walk has
// succeeded.
bool imd_set_track_rates(const std::string& path, const TrackSet& tracks, std::string* error) {
  std::vector<uint8_t> b;
  if (!read_whole(path, &b)) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::size_t> changed;
  bool ok = walk_records(b, [&](std::size_t mode_at, int c, int h) {
    const Track* track = tracks.find(c, h);
    if (!track || !track->formatted() || !is_mfm_mode(b[mode_at])) return;
    uint8_t mode = static_cast<uint8_t>(imd_mfm_mode(track->rate_kbps));
    if (b[mode_at] != mode) {
      // This changes the buffer being walked, which works because the walk never reads mode bytes
      // and the size stays the same. A 250 kbit/s track marked 4 becomes 5 here.
      b[mode_at] = mode;
      changed.push_back(mode_at);
    }
  });
  if (!ok) {
    *error = not_walkable(path);
    return false;
  }
  // With nothing to change the file is not opened for writing, so a read-only image with the right
  // modes succeeds.
  if (!changed.empty() && !write_bytes_at(path, changed, b)) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zor
