// The flat image adapter: the size table, the implied sector IDs, and in-place writing.
#include "platform/flat_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/file_replace.h"

namespace zor {

namespace {

// The second size of each pair holds the cylinders that formatting adds beyond the data area.
const std::vector<FlatLayout> kLayouts = {
    {270336, 1, 2, 33, 16, 1, 0},  {286720, 1, 2, 35, 16, 1, 0},  {270336, 2, 1, 66, 16, 1, 0},
    {630784, 3, 2, 77, 16, 1, 1},  {655360, 3, 2, 80, 16, 1, 1},  {709632, 3, 2, 77, 9, 2, 1},
    {737280, 3, 2, 80, 9, 2, 1},   {788480, 3, 2, 77, 5, 3, 1},   {819200, 3, 2, 80, 5, 3, 1},
    {1261568, 4, 2, 77, 32, 1, 1}, {1310720, 4, 2, 80, 32, 1, 1}, {1419264, 4, 2, 77, 18, 2, 1},
    {1474560, 4, 2, 80, 18, 2, 1}, {1576960, 4, 2, 77, 10, 3, 1}, {1638400, 4, 2, 80, 10, 3, 1},
};

std::string with_commas(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Where sector `id` of track (c, h) lives in the file, when the track is laid out as the file
// holds it: -1 otherwise.
long long sector_offset(const FlatLayout& l, int c, int h, const SectorId& id) {
  if (c >= l.cylinders || h >= l.heads || id.cylinder != c || id.head != h ||
      id.size_code != l.size_code || id.sector < l.first_sector ||
      id.sector >= l.first_sector + l.sectors) {
    return -1;
  }
  long long index =
      (static_cast<long long>(c) * l.heads + h) * l.sectors + (id.sector - l.first_sector);
  return index * static_cast<long long>(l.sector_bytes());
}

// True when the track holds exactly the sectors the file holds for it, each once, intact.
bool track_fits(const FlatLayout& l, const Track& t, int c, int h) {
  if (t.sectors.size() != l.sectors) return false;
  std::vector<bool> seen(l.sectors, false);
  for (const Sector& s : t.sectors) {
    if (sector_offset(l, c, h, s.id) < 0 || s.flaw != DISK_OK ||
        s.data.size() != l.sector_bytes()) {
      return false;
    }
    if (seen[s.id.sector - l.first_sector]) return false;
    seen[s.id.sector - l.first_sector] = true;
  }
  return true;
}

bool data_area_fits(const FlatLayout& l, const TrackSet& tracks) {
  for (int c = 0; c < l.cylinders; ++c) {
    for (int h = 0; h < l.heads; ++h) {
      if (!track_fits(l, *tracks.find(c, h), c, h)) return false;
    }
  }
  return true;
}

bool write_all(int fd, const uint8_t* data, std::size_t bytes, long long offset) {
  while (bytes > 0) {
    ssize_t n = pwrite(fd, data, bytes, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    bytes -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Track (c, h) of the layout holding `data`, its sectors in order.
void fill_track(const FlatLayout& l, int c, int h, const uint8_t* data, Track* t) {
  const std::size_t bytes = l.sector_bytes();
  t->rate_kbps = l.rate_kbps();
  t->sectors.resize(l.sectors);
  for (std::size_t s = 0; s < l.sectors; ++s) {
    Sector& sector = t->sectors[s];
    sector.id = {static_cast<uint8_t>(c), static_cast<uint8_t>(h),
                 static_cast<uint8_t>(l.first_sector + s), l.size_code};
    sector.data.assign(data + s * bytes, data + (s + 1) * bytes);
  }
}

// Reads track (c, h) of the layout from the file into `t`. False with errno set.
bool read_track(const FlatLayout& l, int fd, int c, int h, Track* t) {
  uint8_t buffer[10 * 1024];  // the largest track of the table: 10 sectors of 1024 bytes
  const std::size_t bytes = l.sector_bytes();
  const std::size_t track_bytes = bytes * l.sectors;
  if (track_bytes > sizeof buffer) {
    errno = EINVAL;
    return false;
  }
  const off_t offset = static_cast<off_t>((static_cast<long long>(c) * l.heads + h) *
                                          static_cast<long long>(track_bytes));
  std::size_t got = 0;
  while (got < track_bytes) {
    ssize_t n = pread(fd, buffer + got, track_bytes - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // shorter than its layout: cut since it was opened
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  fill_track(l, c, h, buffer, t);
  return true;
}

class FlatStore : public MediumStore {
 public:
  FlatStore(std::string path, int fd, const FlatLayout& layout)
      : path_(std::move(path)),
        fd_(fd),
        layout_(layout),
        loaded_(static_cast<std::size_t>(kPhysicalCylinders * kHeads), false),
        fits_(loaded_.size(), false) {}
  ~FlatStore() override {
    if (fd_ >= 0) close(fd_);
  }

  // A track of the data area is read when first reached; the others hold nothing in the file.
  bool load_track(TrackSet& tracks, int c, int h) override {
    if (c >= layout_.cylinders || h >= layout_.heads) return true;
    std::vector<bool>::reference loaded = loaded_[slot(c, h)];
    if (loaded) return true;
    if (!read_track(layout_, fd_, c, h, tracks.find(c, h))) return false;
    loaded = true;
    fits_[slot(c, h)] = true;
    return true;
  }

  bool sector_written(const TrackSet& tracks, int c, int h, std::size_t index) override {
    const Track& t = *tracks.find(c, h);
    if (!fits_[slot(c, h)]) return true;  // kept in memory; saved at shutdown
    const Sector& s = t.sectors[index];
    long long offset = sector_offset(layout_, c, h, s.id);
    written_in_place_ = true;
    if (!in_request_) return write_all(fd_, s.data.data(), s.data.size(), offset);
    // In a request: a sector that continues the run waiting is added to it; any other sector
    // first writes the run out, so the file takes the sectors in the order they came.
    bool continues = !run_.empty() && offset == run_offset_ + static_cast<long long>(run_.size()) &&
                     run_.size() < kMaxRun;
    if (!continues) {
      if (!write_run()) return false;
      run_offset_ = offset;
    }
    run_.insert(run_.end(), s.data.begin(), s.data.end());
    return true;
  }

  void begin_request() override { in_request_ = true; }

  bool end_request() override {
    in_request_ = false;
    return write_run();
  }

  bool track_formatted(const TrackSet& tracks, int c, int h) override {
    if (!write_run()) return false;
    const Track& t = *tracks.find(c, h);
    loaded_[slot(c, h)] = true;
    fits_[slot(c, h)] = track_fits(layout_, t, c, h);
    if (!fits_[slot(c, h)]) return true;
    written_in_place_ = true;
    for (const Sector& s : t.sectors) {
      if (!write_all(fd_, s.data.data(), s.data.size(), sector_offset(layout_, c, h, s.id)))
        return false;
    }
    return true;
  }

  bool save(TrackSet& tracks, bool changed, std::string* error) override {
    if (!changed) return true;
    if (!write_run() || run_failed_) {
      *error = "cannot write " + path_ + ": " + std::strerror(run_failed_);
      return false;
    }
    if (data_area_fits_file()) {
      if (fdatasync(fd_) != 0) {
        *error = "cannot flush " + path_ + ": " + std::strerror(errno);
        return false;
      }
      return true;
    }
    // Formatted to another geometry: the file takes the new layout as a whole, the tracks never
    // reached filled first from the file as the medium would have filled them.
    for (int c = 0; c < layout_.cylinders; ++c) {
      for (int h = 0; h < layout_.heads; ++h) {
        if (!load_track(tracks, c, h)) {
          *error = "cannot read " + path_ + ": " + std::strerror(errno);
          return false;
        }
      }
    }
    const FlatLayout* layout = flat_layout_of_tracks(tracks);
    if (!layout) {
      // The tracks that kept the file's layout went into it as they were written.
      *error =
          path_ + ": the disk's new layout cannot be kept in a flat image; " +
          (written_in_place_ ? "the file holds what was written in its own layout, the rest is lost"
                             : "the file is left as it was");
      return false;
    }
    return write_flat_file(path_, *layout, tracks, error);
  }

 private:
  static std::size_t slot(int c, int h) { return static_cast<std::size_t>(c * kHeads + h); }

  // True when every track the medium reached still has the file's layout (a track never reached
  // is as the file holds it).
  bool data_area_fits_file() const {
    for (int c = 0; c < layout_.cylinders; ++c) {
      for (int h = 0; h < layout_.heads; ++h) {
        if (loaded_[slot(c, h)] && !fits_[slot(c, h)]) return false;
      }
    }
    return true;
  }

  // The sectors written in the current request that wait, consecutive in the file: one write.
  // A run the host refused was answered as written already: the file lacks it, and the save
  // says so.
  bool write_run() {
    bool ok = run_.empty() || write_all(fd_, run_.data(), run_.size(), run_offset_);
    run_.clear();
    if (!ok) run_failed_ = errno ? errno : EIO;
    return ok;
  }

  // A request moves at most 32 blocks; a longer run is written in pieces of this size.
  static constexpr std::size_t kMaxRun = 64 * 1024;

  std::string path_;
  int fd_;
  FlatLayout layout_;
  // By slot: the track is in memory; and it has the layout the file holds (a sector write keeps
  // the layout of its track, a format may change it).
  std::vector<bool> loaded_;
  std::vector<bool> fits_;
  bool in_request_ = false;
  int run_failed_ = 0;             // errno of a run that could not be written
  bool written_in_place_ = false;  // a sector or track went into the file
  std::vector<uint8_t> run_;
  long long run_offset_ = 0;
};

}  // namespace

const std::vector<FlatLayout>& flat_layouts() { return kLayouts; }

const FlatLayout* flat_layout_for_size(uint64_t bytes, int heads) {
  for (const FlatLayout& l : kLayouts) {
    if (l.bytes == bytes && l.heads == heads) return &l;
  }
  return nullptr;
}

std::string flat_sizes_text(int heads) {
  std::vector<std::string> sizes;
  for (const FlatLayout& l : kLayouts) {
    if (l.heads == heads) sizes.push_back(with_commas(l.bytes));
  }
  std::string text;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (i > 0) text += i + 1 == sizes.size() ? " or " : ", ";
    text += sizes[i];
  }
  return text + " bytes";
}

bool is_flat_image_name(const std::string& path) {
  std::string::size_type dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "img" || ext == "lif" || ext == "dat" || ext == "raw";
}

TrackSet flat_tracks(const FlatLayout& l, const std::vector<uint8_t>& content) {
  TrackSet tracks;
  const std::size_t track_bytes = l.sector_bytes() * l.sectors;
  std::size_t offset = 0;
  for (int c = 0; c < l.cylinders; ++c) {
    for (int h = 0; h < l.heads; ++h, offset += track_bytes) {
      if (offset + track_bytes > content.size()) return tracks;
      fill_track(l, c, h, content.data() + offset, tracks.find(c, h));
    }
  }
  return tracks;
}

const FlatLayout* flat_layout_of_tracks(const TrackSet& tracks) {
  // The first track tells the geometry; every data track must share it.
  const Track& first = *tracks.find(0, 0);
  if (!first.formatted()) return nullptr;
  uint8_t first_sector = 255;
  for (const Sector& s : first.sectors) first_sector = std::min(first_sector, s.id.sector);
  int heads = tracks.find(0, 1)->formatted() ? 2 : 1;
  for (const FlatLayout& l : kLayouts) {
    // The table lists the smaller size of a pair first: the data cylinders only.
    if (l.heads != heads || l.sectors != first.sectors.size() || l.first_sector != first_sector ||
        l.size_code != first.sectors[0].id.size_code) {
      continue;
    }
    if (data_area_fits(l, tracks)) return &l;
  }
  return nullptr;
}

bool write_flat_file(const std::string& path, const FlatLayout& l, const TrackSet& tracks,
                     std::string* error) {
  std::string temp;
  if (!make_temp_beside(path, &temp, error)) return false;
  int fd = open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0;
  for (int c = 0; ok && c < l.cylinders; ++c) {
    for (int h = 0; ok && h < l.heads; ++h) {
      for (const Sector& s : tracks.find(c, h)->sectors) {
        ok = ok && write_all(fd, s.data.data(), s.data.size(), sector_offset(l, c, h, s.id));
      }
    }
  }
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (!ok) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    discard_temp(temp);
    return false;
  }
  return replace_with_temp(temp, path, error);
}

std::unique_ptr<MediumStore> make_flat_store(const std::string& path, int fd,
                                             const FlatLayout& layout) {
  return std::make_unique<FlatStore>(path, fd, layout);
}

}  // namespace zor
