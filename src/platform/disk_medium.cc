// The in-memory medium: a floppy controller's view of a track set.
#include "platform/disk_medium.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zor {

TrackSet::TrackSet() : tracks_(static_cast<std::size_t>(kPhysicalCylinders * kHeads)) {}

Track* TrackSet::find(int cylinder, int head) {
  if (cylinder < 0 || cylinder >= kPhysicalCylinders || head < 0 || head >= kHeads) return nullptr;
  return &tracks_[static_cast<std::size_t>(cylinder * kHeads + head)];
}

const Track* TrackSet::find(int cylinder, int head) const {
  return const_cast<TrackSet*>(this)->find(cylinder, head);
}

int TrackSet::cylinders() const {
  for (int c = kPhysicalCylinders - 1; c >= 0; --c) {
    if (find(c, 0)->formatted() || find(c, 1)->formatted()) return c + 1;
  }
  return 0;
}

int TrackSet::heads() const {
  for (int c = 0; c < kPhysicalCylinders; ++c) {
    if (find(c, 1)->formatted()) return 2;
  }
  return 1;
}

TrackMedium::TrackMedium(TrackSet tracks, std::unique_ptr<MediumStore> store, bool write_protected)
    : tracks_(std::move(tracks)), store_(std::move(store)), write_protected_(write_protected) {}

uint8_t TrackMedium::locate(const SectorRequest& request, std::size_t* index) {
  const Track* track = tracks_.find(request.cylinder, request.head);
  if (!track) return DISK_SEEK_FAILURE;
  if (!store_->load_track(tracks_, request.cylinder, request.head)) return DISK_CONTROLLER_FAILURE;
  // No ID field passes under the head: nothing formatted here, or recorded at another density.
  if (!track->formatted() || !rates_compatible(track->rate_kbps, request.rate_kbps)) {
    return DISK_NO_ADDRESS_MARK;
  }
  // The controller compares all four bytes of every ID; the first match in physical order wins.
  for (std::size_t i = 0; i < track->sectors.size(); ++i) {
    if (track->sectors[i].id == request.id) {
      *index = i;
      return DISK_OK;
    }
  }
  return DISK_SECTOR_NOT_FOUND;
}

uint8_t TrackMedium::read(const SectorRequest& request, uint8_t* data, std::size_t bytes) {
  std::size_t i = 0;
  uint8_t status = locate(request, &i);
  if (status != DISK_OK) return status;
  const Sector& sector = tracks_.find(request.cylinder, request.head)->sectors[i];
  if (sector.flaw != DISK_OK) return sector.flaw;
  // A data field of another length than the ID promises fails its CRC check.
  if (sector.data.size() != bytes) return DISK_CRC_ERROR;
  std::memcpy(data, sector.data.data(), bytes);
  return DISK_OK;
}

uint8_t TrackMedium::verify(const SectorRequest& request) {
  std::size_t i = 0;
  uint8_t status = locate(request, &i);
  if (status != DISK_OK) return status;
  const Sector& sector = tracks_.find(request.cylinder, request.head)->sectors[i];
  if (sector.flaw != DISK_OK) return sector.flaw;
  return sector.data.size() == sector_bytes_for_code(request.id.size_code) ? DISK_OK
                                                                           : DISK_CRC_ERROR;
}

uint8_t TrackMedium::write(const SectorRequest& request, const uint8_t* data, std::size_t bytes) {
  if (write_protected_) return DISK_WRITE_PROTECTED;
  std::size_t i = 0;
  uint8_t status = locate(request, &i);
  if (status != DISK_OK) return status;
  Sector& sector = tracks_.find(request.cylinder, request.head)->sectors[i];
  // What the sector held, in case the store refuses the new data (kept in one buffer, reused).
  undo_.assign(sector.data.begin(), sector.data.end());
  const uint8_t flaw = sector.flaw;
  // Writing lays down a new data field of the requested length.
  sector.data.assign(data, data + bytes);
  sector.flaw = DISK_OK;
  if (!store_->sector_written(tracks_, request.cylinder, request.head, i)) {
    sector.data.assign(undo_.begin(), undo_.end());
    sector.flaw = flaw;
    return DISK_CONTROLLER_FAILURE;
  }
  changed_ = true;
  return DISK_OK;
}

uint8_t TrackMedium::format(int cylinder, int head, const TrackFormat& format) {
  if (write_protected_) return DISK_WRITE_PROTECTED;
  Track* track = tracks_.find(cylinder, head);
  if (!track) return DISK_SEEK_FAILURE;
  if (!store_->load_track(tracks_, cylinder, head)) return DISK_CONTROLLER_FAILURE;
  Track before = *track;
  track->rate_kbps = format.rate_kbps;
  track->format_gap = format.gap;
  track->fill = format.fill;
  track->sectors.clear();
  for (const SectorId& id : format.ids) {
    Sector s;
    s.id = id;
    s.data.assign(sector_bytes_for_code(format.size_code), format.fill);
    track->sectors.push_back(std::move(s));
  }
  if (!store_->track_formatted(tracks_, cylinder, head)) {
    *track = std::move(before);
    return DISK_CONTROLLER_FAILURE;
  }
  changed_ = true;
  return DISK_OK;
}

bool TrackMedium::save(std::string* error) { return store_->save(tracks_, changed_, error); }

}  // namespace zor
