// The media of the virtual diskette drives: what the controller finds under the head.
//
// A medium is reached sector by sector, the way a floppy controller reaches it: a transfer names
// the track the head is on (cylinder, head), the sector ID it looks for (cylinder, head, sector
// number, size code) and the data rate it reads at, and gets back a BIOS status. Media held in
// memory (every disk image) answer from a TrackSet: the tracks with their sector IDs in physical
// order, their recorded data rate and their data. A real drive answers through libdsk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios_disk_status.h"

namespace zor {

// Cylinders the drive's head can step to; a transfer beyond them fails to seek.
inline constexpr int kPhysicalCylinders = 84;
inline constexpr int kHeads = 2;

// Data rates in kbit/s. 250 and 300 record the same double-density bit cells (300 is the rate a
// 360 rpm drive uses for them), so a track recorded at either reads at either; 500 is high
// density and reads only at 500.
inline bool rates_compatible(int recorded_kbps, int used_kbps) {
  return recorded_kbps == used_kbps || (recorded_kbps != 500 && used_kbps != 500);
}

// Bytes of a sector of size code n (the controller's N): 128 << n.
inline std::size_t sector_bytes_for_code(int code) { return std::size_t{128} << (code & 7); }

struct SectorId {
  uint8_t cylinder = 0;
  uint8_t head = 0;
  uint8_t sector = 0;
  uint8_t size_code = 0;  // 1 = 256, 2 = 512, 3 = 1024 bytes
  bool operator==(const SectorId&) const = default;
};

struct Sector {
  SectorId id;
  std::vector<uint8_t> data;  // the data field as recorded
  uint8_t flaw = DISK_OK;     // status every read of it gives (CRC error, no data mark)
};

struct Track {
  int rate_kbps = 250;
  uint8_t format_gap = 0x54;  // as formatted, kept by the image formats that record it
  uint8_t fill = 0xE5;
  std::vector<Sector> sectors;  // physical order from the index hole; none: unformatted
  bool formatted() const { return !sectors.empty(); }
};

// The tracks of a disk, by cylinder and head.
class TrackSet {
 public:
  TrackSet();
  Track* find(int cylinder, int head);  // null when out of the drive's reach
  const Track* find(int cylinder, int head) const;
  // Highest formatted cylinder + 1, and 2 when any head-1 track is formatted, else 1.
  int cylinders() const;
  int heads() const;
  bool empty() const { return cylinders() == 0; }

 private:
  std::vector<Track> tracks_;
};

// What a transfer asks for.
struct SectorRequest {
  int cylinder = 0;  // the track under the head
  int head = 0;
  SectorId id;  // the ID to find; its size code is the parameter table's
  int rate_kbps = 250;
};

// What a format-track call lays down.
struct TrackFormat {
  std::vector<SectorId> ids;  // physical order
  uint8_t size_code = 2;      // data field length (parameter table byte 3)
  uint8_t gap = 0x54;         // parameter table byte 7
  uint8_t fill = 0xF6;        // parameter table byte 8
  int rate_kbps = 250;
};

// One medium in a drive. Every call answers a BIOS status.
class DiskMedium {
 public:
  virtual ~DiskMedium() = default;
  virtual bool write_protected() const = 0;
  virtual uint8_t read(const SectorRequest& request, uint8_t* data, std::size_t bytes) = 0;
  virtual uint8_t write(const SectorRequest& request, const uint8_t* data, std::size_t bytes) = 0;
  virtual uint8_t verify(const SectorRequest& request) = 0;
  virtual uint8_t format(int cylinder, int head, const TrackFormat& format) = 0;
  // Saves what changed (at shutdown). False with a message when the changes could not be kept.
  virtual bool save(std::string* error) = 0;
  // Around the sector calls of one request of the floppy driver: a medium may keep what is
  // written meanwhile and hand it to its host file at the end, a run of consecutive sectors in
  // one write. The end answers DISK_OK, or the status of a write the host refused.
  virtual void begin_request() {}
  virtual uint8_t end_request() { return DISK_OK; }
};

// Where the changes of an in-memory medium go.
class MediumStore {
 public:
  virtual ~MediumStore() = default;
  // Before the medium first reaches track (c, h): a store may fill the track from its file only
  // then. False when the host could not read it; the medium then reports a controller failure.
  virtual bool load_track(TrackSet&, int /*cylinder*/, int /*head*/) { return true; }
  // After a sector's data or a track's layout changed in memory. False when the host refused the
  // write; the medium then reports a controller failure.
  virtual bool sector_written(const TrackSet&, int /*cylinder*/, int /*head*/,
                              std::size_t /*index*/) {
    return true;
  }
  virtual bool track_formatted(const TrackSet&, int /*cylinder*/, int /*head*/) { return true; }
  // Around one request (see DiskMedium): false at the end when what was kept could not be
  // written.
  virtual void begin_request() {}
  virtual bool end_request() { return true; }
  // At shutdown; `changed` tells whether anything was written or formatted since the start. The
  // tracks are the medium's own: a store that fills them on first use may fill the rest first.
  virtual bool save(TrackSet& tracks, bool changed, std::string* error) = 0;
};

// A medium held in memory: every disk image, and the blank disk of a path that does not exist.
class TrackMedium : public DiskMedium {
 public:
  TrackMedium(TrackSet tracks, std::unique_ptr<MediumStore> store, bool write_protected);
  bool write_protected() const override { return write_protected_; }
  uint8_t read(const SectorRequest& request, uint8_t* data, std::size_t bytes) override;
  uint8_t write(const SectorRequest& request, const uint8_t* data, std::size_t bytes) override;
  uint8_t verify(const SectorRequest& request) override;
  uint8_t format(int cylinder, int head, const TrackFormat& format) override;
  bool save(std::string* error) override;
  void begin_request() override { store_->begin_request(); }
  uint8_t end_request() override {
    return store_->end_request() ? DISK_OK : DISK_CONTROLLER_FAILURE;
  }
  const TrackSet& tracks() const { return tracks_; }

 private:
  // Finds the sector a request names: DISK_OK and its index, or the status of the search.
  uint8_t locate(const SectorRequest& request, std::size_t* index);

  TrackSet tracks_;
  std::unique_ptr<MediumStore> store_;
  bool write_protected_;
  bool changed_ = false;
  std::vector<uint8_t> undo_;  // a sector's data before a write, until the store took it
};

}  // namespace zor
