// The virtual diskette controller and its drives.
//
// Sections: drive state; the media-type rates; the calls (each builds a DiskCall, asks the fault
// hook, runs, and is traced); start and shutdown.
#include "platform/bios_disk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/console.h"
#include "platform/disk_backends.h"
#include "platform/disk_hooks.h"
#include "platform/disk_medium.h"
#include "platform/file_replace.h"
#include "platform/image_lock.h"
#include "platform/korbus_emulation.h"

namespace zor {

namespace {

// The BIOS's own parameter table (1.44 MB drive): 512-byte sectors, 18 per track.
const uint8_t kBiosDiskTable[11] = {0xDF, 0x02, 0x25, 0x02, 0x12, 0x1B,
                                    0xFF, 0x6C, 0xF6, 0x0F, 0x08};
const uint8_t* g_disk_table_vector = kBiosDiskTable;

struct PcDrive {
  bool exists = false;
  int drive_class = 2;
  DriveMapping mapping;
  bool opened = false;
  ImageLock lock;  // on the mapped file or device, from before it is read until after it is saved
  std::unique_ptr<DiskMedium> medium;
  int rate_kbps = 500;
  bool rate_known = false;  // a media type was set, or a transfer found the medium
  bool in_request = false;  // between bios_disk_request_begin and _end
};

PcDrive g_drives[kServiceDrives];
bool g_exit_hook = false;
bool g_save_failed = false;
bool g_lock_exclusive = true;
int g_lock_wait_ms = 3000;
std::vector<ExternalMapping> g_external;                   // the external drives' images
std::vector<std::unique_ptr<ImageLock>> g_external_locks;  // held until shutdown

void reset_drive(PcDrive& d, bool exists, const DriveMapping& mapping) {
  d.exists = exists;
  d.mapping = mapping;
  d.drive_class = mapping.drive_class == 1 ? 1 : 2;
  d.opened = false;
  d.medium.reset();
  d.lock.release();
  d.in_request = false;
  d.rate_kbps = d.drive_class == 1 ? 250 : 500;
  d.rate_known = false;
}

// Before the service starts, A: and B: exist without disks.
struct DefaultDrives {
  DefaultDrives() {
    reset_drive(g_drives[0], true, DriveMapping{});
    reset_drive(g_drives[1], true, DriveMapping{});
  }
} g_default_drives;

PcDrive* drive_at(int drive) {
  return drive >= 0 && drive < kServiceDrives && g_drives[drive].exists ? &g_drives[drive]
                                                                        : nullptr;
}

void tell_user(const std::string& drive_name, const std::string& text) {
  console_write(2,
                std::string(program_invocation_short_name) + ": " + drive_name + " " + text + "\n");
}

void tell_user(int drive, const std::string& text) { tell_user(disk_drive_name(drive), text); }

// Locks `path` for the drive `drive_name` unless `lock` holds it already. Under an exclusive
// lock no other program is saving this image, so a temporary file of an earlier save that was
// killed is left over and goes. False with the message when the lock cannot be had.
bool lock_path(ImageLock& lock, const std::string& path, const std::string& drive_name,
               std::string* message) {
  if (path.empty() || lock.holds(path)) return true;
  auto waiting = [&] {
    tell_user(drive_name, path + " is in use by another program; waiting for it");
  };
  switch (lock.acquire(path, g_lock_exclusive, g_lock_wait_ms, waiting, message)) {
    case ImageLock::kBusy:
      return false;
    case ImageLock::kLocked:
      if (g_lock_exclusive) remove_stale_temps_beside(real_path_of(path), 0);
      return true;
    // Nothing to lock yet (a blank disk), or a file system without locks: the back end opens
    // or refuses the path as it stands.
    case ImageLock::kNoFile:
    case ImageLock::kFailed:
      return true;
  }
  return true;
}

bool lock_drive(int drive, std::string* message) {
  PcDrive& d = g_drives[drive];
  return lock_path(d.lock, d.mapping.path, disk_drive_name(drive), message);
}

// The drive's medium, opened at its first transfer; null for an empty drive.
DiskMedium* medium_of(int drive) {
  PcDrive& d = g_drives[drive];
  if (!d.opened) {
    d.opened = true;
    std::string note;
    if (!lock_drive(drive, &note)) {
      tell_user(drive, note);
    } else if (!d.mapping.path.empty()) {
      d.medium = open_medium(d.mapping, &note);
      if (!note.empty()) tell_user(drive, note);
      if (d.medium && d.in_request) d.medium->begin_request();
    }
  }
  return d.medium.get();
}

int rate_for_media_type(int value) {
  static const int kRates[] = {0, 250, 300, 500, 250};
  return value >= 1 && value <= 4 ? kRates[value] : 0;
}

// An AT BIOS that does not know the medium yet tries the next rate after a failed transfer.
void after_transfer(PcDrive& d, uint8_t status) {
  if (d.rate_known) return;
  if (status == DISK_OK) {
    d.rate_known = true;
  } else if (status == DISK_NO_ADDRESS_MARK && d.drive_class == 2) {
    d.rate_kbps = d.rate_kbps == 500 ? 300 : d.rate_kbps == 300 ? 250 : 500;
  }
}

DiskCall make_call(uint8_t function, int drive, int cylinder, int head, int sector, int count) {
  DiskCall c;
  c.function = function;
  c.drive = static_cast<uint8_t>(drive);
  c.cylinder = static_cast<uint8_t>(cylinder);
  c.head = static_cast<uint8_t>(head);
  c.sector = static_cast<uint8_t>(sector);
  c.count = static_cast<uint8_t>(count);
  const uint8_t* t = g_disk_table_vector;
  c.size_code = t[3];
  c.last_sector = t[4];
  c.format_gap = t[7];
  c.fill = t[8];
  if (PcDrive* d = drive_at(c.drive)) {
    if (function >= DISK_READ && function <= DISK_FORMAT) c.rate_kbps = d->rate_kbps;
  }
  return c;
}

// Checks shared by every transfer and format; DISK_OK when the medium may be asked.
uint8_t check_call(const DiskCall& c, bool writes, DiskMedium** medium) {
  if (!drive_at(c.drive) || c.head > 1 || c.count == 0) return DISK_BAD_COMMAND;
  *medium = medium_of(c.drive);
  if (!*medium) return DISK_TIMEOUT;
  if (writes && (*medium)->write_protected()) return DISK_WRITE_PROTECTED;
  if (c.cylinder >= kPhysicalCylinders) return DISK_SEEK_FAILURE;
  return DISK_OK;
}

uint8_t run_transfer(DiskCall& c, uint8_t* into, const uint8_t* from) {
  std::size_t bytes = sector_bytes_for_code(c.size_code);
  DiskMedium* medium = nullptr;
  uint8_t status = check_call(c, c.function == DISK_WRITE, &medium);
  if (status != DISK_OK) return status;
  for (int i = 0; i < c.count; ++i) {
    uint8_t number = static_cast<uint8_t>(c.sector + i);
    // Past the last sector of the track the controller ends the command (end of cylinder).
    if (i > 0 && static_cast<uint8_t>(number - 1) == c.last_sector) return DISK_SECTOR_NOT_FOUND;
    SectorRequest r;
    r.cylinder = c.cylinder;
    r.head = c.head;
    r.id = {c.cylinder, c.head, number, c.size_code};
    r.rate_kbps = c.rate_kbps;
    std::size_t offset = static_cast<std::size_t>(i) * bytes;
    if (c.function == DISK_READ)
      status = medium->read(r, into + offset, bytes);
    else if (c.function == DISK_WRITE)
      status = medium->write(r, from + offset, bytes);
    else
      status = medium->verify(r);
    if (status != DISK_OK) return status;
    ++c.done;
  }
  return DISK_OK;
}

int finish(DiskCall& c) {
  disk_trace_record(c);
  return (c.status << 8) | c.done;
}

int transfer(uint8_t function, int drive, int cylinder, int head, int sector, int count,
             uint8_t* into, const uint8_t* from) {
  DiskCall c = make_call(function, drive, cylinder, head, sector, count);
  c.status = disk_fault_check(c);
  if (c.status == 0) c.status = run_transfer(c, into, from);
  if (PcDrive* d = drive_at(c.drive)) after_transfer(*d, c.status);
  return finish(c);
}

}  // namespace

void bios_disk_request_begin(int drive) {
  PcDrive* d = drive_at(drive);
  if (!d) return;
  d->in_request = true;
  // A medium not opened yet learns of the request when its first transfer opens it.
  if (d->medium) d->medium->begin_request();
}

uint8_t bios_disk_request_end(int drive) {
  PcDrive* d = drive_at(drive);
  if (!d || !d->in_request) return DISK_OK;
  d->in_request = false;
  return d->medium ? d->medium->end_request() : static_cast<uint8_t>(DISK_OK);
}

uint32_t bios_physical_address(const void* buffer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
}

const uint8_t* dos_get_disk_table_vector() { return g_disk_table_vector; }
void dos_set_disk_table_vector(const uint8_t* table) {
  g_disk_table_vector = table ? table : kBiosDiskTable;
}
const uint8_t* bios_own_disk_table() { return kBiosDiskTable; }

void dos_flush_disk_buffers() { std::fflush(nullptr); }

uint16_t equipment_list() { return static_cast<uint16_t>(0x0001 | (1 << 6)); }

int disk_get_type(int drive) {
  DiskCall c = make_call(DISK_GET_TYPE, drive, 0, 0, 0, 0);
  if (drive < 0 || drive >= kServiceDrives) {
    c.status = DISK_BAD_COMMAND;
    disk_trace_record(c);
    return (DISK_BAD_COMMAND | 0x80) << 8;
  }
  PcDrive* d = drive_at(drive);
  c.status = static_cast<uint8_t>(d ? d->drive_class : 0);
  disk_trace_record(c);
  return c.status;
}

int disk_set_media_type(int drive, int value) {
  DiskCall c = make_call(DISK_SET_MEDIA_TYPE, drive, 0, 0, 0, value);
  PcDrive* d = drive_at(drive);
  int rate = rate_for_media_type(value);
  if (!d || rate == 0) {
    c.status = DISK_BAD_COMMAND;
  } else {
    d->rate_kbps = rate;
    d->rate_known = true;
  }
  disk_trace_record(c);
  return c.status;
}

int bios_disk_reset(int drive) {
  DiskCall c = make_call(DISK_RESET, drive, 0, 0, 0, 0);
  disk_trace_record(c);
  return c.status;
}

int bios_disk_read(int drive, int cylinder, int head, int sector, int count, void* buffer) {
  return transfer(DISK_READ, drive, cylinder, head, sector, count, static_cast<uint8_t*>(buffer),
                  nullptr);
}

int bios_disk_write(int drive, int cylinder, int head, int sector, int count, const void* buffer) {
  return transfer(DISK_WRITE, drive, cylinder, head, sector, count, nullptr,
                  static_cast<const uint8_t*>(buffer));
}

int bios_disk_verify(int drive, int cylinder, int head, int sector, int count) {
  return transfer(DISK_VERIFY, drive, cylinder, head, sector, count, nullptr, nullptr);
}

int bios_disk_format(int drive, int cylinder, int head, int count, const uint8_t* id_list) {
  DiskCall c =
      make_call(DISK_FORMAT, drive, cylinder, head, count > 0 && id_list ? id_list[2] : 0, count);
  c.status = disk_fault_check(c);
  DiskMedium* medium = nullptr;
  if (c.status == 0) c.status = check_call(c, true, &medium);
  if (c.status == 0) {
    TrackFormat f;
    for (int i = 0; i < c.count; ++i) {
      const uint8_t* e = id_list + 4 * i;
      f.ids.push_back({e[0], e[1], e[2], e[3]});
    }
    f.size_code = c.size_code;
    f.gap = c.format_gap;
    f.fill = c.fill;
    f.rate_kbps = c.rate_kbps;
    c.status = medium->format(c.cylinder, c.head, f);
  }
  return finish(c);
}

int disk_service_start_with(const DriveMap& map, std::string* error) {
  disk_service_shutdown();
  if (!korbus_emulation_start(map.external, error)) return -1;
  g_external = map.external;
  g_save_failed = false;
  for (int d = 0; d < kServiceDrives; ++d) {
    bool mapped = !map.drive[d].path.empty();
    // The expander's second drive needs its first; an unmapped EXP1: then holds no disk.
    bool exists = d < 2 || mapped || (d == 2 && !map.drive[3].path.empty());
    reset_drive(g_drives[d], exists, map.drive[d]);
  }
  g_disk_table_vector = kBiosDiskTable;
  if (!g_exit_hook) {
    // A backstop for an exit that bypasses the program's own exit path.
    std::atexit(disk_service_shutdown);
    g_exit_hook = true;
  }
  return 0;
}

int disk_service_start(std::string* error) {
  DriveMap map;
  if (!load_drive_map(&map, error)) return -1;
  if (const char* trace = std::getenv("ZOR_DISK_TRACE"); trace && *trace) {
    if (!disk_trace_to_file(trace)) {
      *error = std::string("cannot write the disk trace ") + trace + ": " + std::strerror(errno);
      return -1;
    }
  }
  if (const char* wait = std::getenv("ZOR_LOCK_WAIT_MS"); wait && *wait) {
    char* end = nullptr;
    long ms = std::strtol(wait, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 3600000) {
      *error = std::string("ZOR_LOCK_WAIT_MS must be a number of milliseconds: ") + wait;
      return -1;
    }
    g_lock_wait_ms = static_cast<int>(ms);
  }
  if (const char* trace = std::getenv("ZOR_BUS_TRACE"); trace && *trace) {
    if (!bus_trace_to_file(trace)) {
      *error = std::string("cannot write the bus trace ") + trace + ": " + std::strerror(errno);
      return -1;
    }
  }
  if (const char* rules = std::getenv("ZOR_DISK_FAULT"); rules && *rules) {
    std::vector<DiskFault> faults;
    if (!disk_fault_parse(rules, &faults, error)) return -1;
    disk_fault_clear();
    for (const DiskFault& f : faults) disk_fault_add(f);
  }
  return disk_service_start_with(map, error);
}

void disk_service_insert_medium(int drive, std::unique_ptr<DiskMedium> medium) {
  if (drive < 0 || drive >= kServiceDrives) return;
  PcDrive& d = g_drives[drive];
  d.exists = true;
  d.opened = true;
  d.medium = std::move(medium);
}

bool disk_service_save_failed() { return g_save_failed; }

void disk_service_shutdown() {
  for (int d = 0; d < kServiceDrives; ++d) {
    PcDrive& drive = g_drives[d];
    if (!drive.medium) continue;
    std::string error;
    disk_fault_set_saving_drive(d);
    if (!drive.medium->save(&error)) {
      tell_user(d, "the changes could not be saved: " + error);
      g_save_failed = true;
    }
    disk_fault_set_saving_drive(-1);
    drive.medium.reset();
    drive.opened = false;
  }
  for (PcDrive& drive : g_drives) drive.lock.release();
  g_external_locks.clear();
}

void disk_service_set_lock_mode(bool exclusive) { g_lock_exclusive = exclusive; }

int disk_service_lock_external(int32_t address, int unit, int volume, const std::string& name) {
  for (const ExternalMapping& m : g_external) {
    if (m.select_code * 100 + m.bus_address != address || m.unit != unit || m.volume != volume)
      continue;
    auto lock = std::make_unique<ImageLock>();
    std::string why;
    if (!lock_path(*lock, m.path, name, &why)) {
      tell_user(name, why);
      return -1;
    }
    g_external_locks.push_back(std::move(lock));
  }
  return 0;
}

int disk_service_lock(int drive) {
  if (!drive_at(drive)) return 0;
  std::string why;
  if (lock_drive(drive, &why)) return 0;
  tell_user(drive, why);
  return -1;
}

}  // namespace zor
