// libdsk behind the medium interface.
//
// libdsk's data rates: RATE_SD is 250 kbit/s (double density in a 300 rpm drive), RATE_DD
// 300 kbit/s (double density in a 360 rpm drive), RATE_HD 500 kbit/s. Its reads refuse a track
// recorded at high density when asked at a double-density rate and the other way round, but do
// not tell 250 from 300; a double-density track loaded from an image is taken as 250 kbit/s,
// which reads the same. libdsk 1.5.9's IMD writer does not keep the two apart either: it records a
// double-density track of more than 10 sectors as mode 4 (300 kbit/s), others as mode 5 (250);
// the mode bytes are set to the tracks' own rates after it has written the image (imd_rates.h).
#include "platform/libdsk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libdsk.h>
}

#include "platform/file_replace.h"
#include "platform/imd_rates.h"

namespace zor {

namespace {

dsk_rate_t libdsk_rate(int kbps) { return kbps == 500 ? RATE_HD : kbps == 300 ? RATE_DD : RATE_SD; }

DSK_GEOMETRY geometry(int cylinders, int heads, int sectors, std::size_t bytes, dsk_rate_t rate) {
  DSK_GEOMETRY g{};
  g.dg_sidedness = SIDES_ALT;
  g.dg_cylinders = static_cast<dsk_pcyl_t>(cylinders);
  g.dg_heads = static_cast<dsk_phead_t>(heads);
  g.dg_sectors = static_cast<dsk_psect_t>(sectors);
  g.dg_secbase = 1;
  g.dg_secsize = bytes;
  g.dg_datarate = rate;
  g.dg_rwgap = 0x2A;
  g.dg_fmtgap = 0x52;
  g.dg_fm = RECMODE_MFM;
  g.dg_nomulti = 1;
  return g;
}

std::string libdsk_message(dsk_err_t e) { return dsk_strerror(e); }

// A BIOS status for a libdsk error, as the controller would have reported it.
uint8_t status_for(dsk_err_t e) {
  switch (e) {
    case DSK_ERR_OK:
      return DISK_OK;
    case DSK_ERR_NOTRDY:
    case DSK_ERR_TIMEOUT:
      return DISK_TIMEOUT;
    case DSK_ERR_RDONLY:
      return DISK_WRITE_PROTECTED;
    case DSK_ERR_NOADDR:
      return DISK_NO_ADDRESS_MARK;
    case DSK_ERR_NODATA:
      return DISK_SECTOR_NOT_FOUND;
    case DSK_ERR_DATAERR:
      return DISK_CRC_ERROR;
    case DSK_ERR_SEEKFAIL:
      return DISK_SEEK_FAILURE;
    case DSK_ERR_CHANGED:
      return DISK_MEDIA_CHANGED;
    case DSK_ERR_BADMEDIA:
      return DISK_MEDIA_TYPE_NOT_FOUND;
    default:
      return DISK_CONTROLLER_FAILURE;
  }
}

bool is_raw_driver(const std::string& name) {
  return name == "raw" || name == "rawoo" || name == "rawob" || name == "logical";
}

// Types whose images libdsk writes back faithfully; others are served write-protected.
bool is_writable_type(const std::string& name) {
  return name == "imd" || name == "edsk" || name == "dsk" || name == "ldbs";
}

// Reads track (c, h) into `track`; false when the track holds no sector.
bool load_track(DSK_PDRIVER d, int c, int h, Track* track) {
  DSK_GEOMETRY g = geometry(kPhysicalCylinders, kHeads, 1, 256, RATE_SD);
  dsk_psect_t count = 0;
  DSK_FORMAT* ids = nullptr;
  dsk_err_t e =
      dsk_ptrackids(d, &g, static_cast<dsk_pcyl_t>(c), static_cast<dsk_phead_t>(h), &count, &ids);
  if (e != DSK_ERR_OK || count == 0 || !ids) {
    std::free(ids);
    return false;
  }
  // The track's density: the rate at which its first sector can be found.
  dsk_rate_t rate = RATE_HD;
  std::vector<uint8_t> buffer;
  auto read = [&](const DSK_FORMAT& id, dsk_rate_t r) {
    DSK_GEOMETRY rg =
        geometry(kPhysicalCylinders, kHeads, static_cast<int>(count), id.fmt_secsize, r);
    buffer.assign(id.fmt_secsize, 0);
    int deleted = 0;
    return dsk_xread(d, &rg, buffer.data(), static_cast<dsk_pcyl_t>(c), static_cast<dsk_phead_t>(h),
                     id.fmt_cylinder, id.fmt_head, id.fmt_sector, id.fmt_secsize, &deleted);
  };
  if (read(ids[0], RATE_HD) == DSK_ERR_NOADDR) rate = RATE_SD;
  track->rate_kbps = rate == RATE_HD ? 500 : 250;
  for (dsk_psect_t i = 0; i < count; ++i) {
    Sector s;
    s.id = {static_cast<uint8_t>(ids[i].fmt_cylinder), static_cast<uint8_t>(ids[i].fmt_head),
            static_cast<uint8_t>(ids[i].fmt_sector), dsk_get_psh(ids[i].fmt_secsize)};
    dsk_err_t r = read(ids[i], rate);
    if (r == DSK_ERR_OK || r == DSK_ERR_DATAERR) {
      s.data = buffer;
      if (r == DSK_ERR_DATAERR) s.flaw = DISK_CRC_ERROR;
    } else {
      // An ID without a readable data field.
      s.data.assign(ids[i].fmt_secsize, 0);
      s.flaw = DISK_NO_ADDRESS_MARK;
    }
    track->sectors.push_back(std::move(s));
  }
  std::free(ids);
  return true;
}

// A private copy of the image for libdsk to open: some of its drivers rewrite the file when they
// close it, and the original must not be touched until the changes are saved.
bool copy_to_temp(const std::string& path, std::string* temp, std::string* error) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string suffix;
  std::string::size_type dot = path.rfind('.');
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
    suffix = path.substr(dot);
  const std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::string name = folder + "/zortool-XXXXXX" + suffix;
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  int out = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
  if (out < 0) {
    *error = "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
    return false;
  }
  *temp = buffer.data();
  // Which side failed decides the message: the image, or the temporary folder (full, say).
  auto failed = [&](const std::string& what) {
    *error = what + ": " + std::strerror(errno);
    return false;
  };
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = in >= 0 || failed("cannot read " + path);
  bool read_failed = false;
  if (ok && copy_file_data(in, out, &read_failed) != 0)
    ok = failed(read_failed ? "cannot read " + path
                            : "cannot copy the image to the temporary folder " + folder);
  if (in >= 0) close(in);
  if (close(out) != 0 && ok) ok = failed("cannot copy the image to the temporary folder " + folder);
  if (!ok) unlink(temp->c_str());
  return ok;
}

class LibdskStore : public MediumStore {
 public:
  LibdskStore(std::string path, std::string type)
      : path_(std::move(path)), type_(std::move(type)) {}
  bool save(TrackSet& tracks, bool changed, std::string* error) override {
    return !changed || save_libdsk_image(path_, type_, tracks, error);
  }

 private:
  std::string path_;
  std::string type_;
};

// A real drive: every transfer goes to the drive.
class LibdskDrive : public DiskMedium {
 public:
  LibdskDrive(DSK_PDRIVER d, bool write_protected) : d_(d), write_protected_(write_protected) {}
  ~LibdskDrive() override {
    if (d_) dsk_close(&d_);
  }
  bool write_protected() const override { return write_protected_; }

  uint8_t read(const SectorRequest& r, uint8_t* data, std::size_t bytes) override {
    DSK_GEOMETRY g = geometry(kPhysicalCylinders, kHeads, 1, bytes, libdsk_rate(r.rate_kbps));
    int deleted = 0;
    return status_for(dsk_xread(d_, &g, data, static_cast<dsk_pcyl_t>(r.cylinder),
                                static_cast<dsk_phead_t>(r.head), r.id.cylinder, r.id.head,
                                r.id.sector, bytes, &deleted));
  }

  uint8_t write(const SectorRequest& r, const uint8_t* data, std::size_t bytes) override {
    if (write_protected_) return DISK_WRITE_PROTECTED;
    DSK_GEOMETRY g = geometry(kPhysicalCylinders, kHeads, 1, bytes, libdsk_rate(r.rate_kbps));
    return status_for(dsk_xwrite(d_, &g, data, static_cast<dsk_pcyl_t>(r.cylinder),
                                 static_cast<dsk_phead_t>(r.head), r.id.cylinder, r.id.head,
                                 r.id.sector, bytes, 0));
  }

  uint8_t verify(const SectorRequest& r) override {
    std::vector<uint8_t> scratch(sector_bytes_for_code(r.id.size_code));
    return read(r, scratch.data(), scratch.size());
  }

  uint8_t format(int cylinder, int head, const TrackFormat& f) override {
    if (write_protected_) return DISK_WRITE_PROTECTED;
    DSK_GEOMETRY g = geometry(kPhysicalCylinders, kHeads, static_cast<int>(f.ids.size()),
                              sector_bytes_for_code(f.size_code), libdsk_rate(f.rate_kbps));
    g.dg_fmtgap = f.gap;
    std::vector<DSK_FORMAT> ids;
    for (const SectorId& id : f.ids) {
      ids.push_back({id.cylinder, id.head, id.sector, sector_bytes_for_code(id.size_code)});
    }
    return status_for(dsk_pformat(d_, &g, static_cast<dsk_pcyl_t>(cylinder),
                                  static_cast<dsk_phead_t>(head), ids.data(), f.fill));
  }

  bool save(std::string* error) override {
    dsk_err_t e = dsk_close(&d_);
    if (e != DSK_ERR_OK) {
      *error = "closing the drive: " + libdsk_message(e);
      return false;
    }
    return true;
  }

 private:
  DSK_PDRIVER d_;
  bool write_protected_;
};

}  // namespace

bool load_libdsk_image(const std::string& path, TrackSet* tracks, std::string* type,
                       bool* writable_type, std::string* error) {
  if (!imd_check_image(path, error)) return false;
  std::string temp;
  if (!copy_to_temp(path, &temp, error)) return false;
  DSK_PDRIVER d = nullptr;
  dsk_err_t e = dsk_open(&d, temp.c_str(), nullptr, nullptr);
  if (e != DSK_ERR_OK) {
    unlink(temp.c_str());
    // When no driver takes the file, libdsk answers with the last driver's refusal: "not me", or
    // a system error whose errno (often "No such file or directory") belongs to a file that
    // driver looked for. The copy it was given has been read whole, so neither is about the image.
    *error = e == DSK_ERR_NOTME || e == DSK_ERR_SYSERR
                 ? std::string("libdsk knows no disk image format that fits it")
                 : "libdsk cannot read it (" + libdsk_message(e) + ")";
    return false;
  }
  *type = dsk_drvname(d);
  bool compressed = dsk_compname(d) != nullptr;
  if (is_raw_driver(*type)) {
    dsk_close(&d);
    unlink(temp.c_str());
    error->clear();
    return false;
  }
  *writable_type = is_writable_type(*type) && !compressed;
  *tracks = TrackSet();
  for (int c = 0; c < kPhysicalCylinders; ++c) {
    for (int h = 0; h < kHeads; ++h) load_track(d, c, h, tracks->find(c, h));
  }
  dsk_close(&d);
  // libdsk reads 250 and 300 kbit/s alike; the IMD file says which (a compressed one cannot be
  // walked and keeps 250).
  std::string ignored;
  if (*type == "imd" && !compressed) imd_get_track_rates(temp, tracks, &ignored);
  unlink(temp.c_str());
  return true;
}

bool save_libdsk_image(const std::string& path, const std::string& type, const TrackSet& tracks,
                       std::string* error) {
  std::string temp;
  if (!make_temp_beside(path, &temp, error)) return false;
  DSK_PDRIVER d = nullptr;
  dsk_err_t e = dsk_creat(&d, temp.c_str(), type.c_str(), nullptr);
  if (e != DSK_ERR_OK) {
    discard_temp(temp);
    *error = "cannot create a " + type + " image " + temp + ": " + libdsk_message(e);
    return false;
  }
  int cylinders = tracks.cylinders();
  int heads = tracks.heads();
  // EDSK images keep a record for every track: unformatted ones are recorded without sectors.
  bool every_track = type == "edsk" || type == "dsk";
  for (int c = 0; c < cylinders && e == DSK_ERR_OK; ++c) {
    for (int h = 0; h < heads && e == DSK_ERR_OK; ++h) {
      const Track& t = *tracks.find(c, h);
      if (!t.formatted() && !every_track) continue;
      std::vector<DSK_FORMAT> ids;
      for (const Sector& s : t.sectors) {
        ids.push_back(
            {s.id.cylinder, s.id.head, s.id.sector, sector_bytes_for_code(s.id.size_code)});
      }
      std::size_t first_bytes = ids.empty() ? 512 : ids[0].fmt_secsize;
      DSK_GEOMETRY g = geometry(cylinders, heads, static_cast<int>(ids.size()), first_bytes,
                                libdsk_rate(t.rate_kbps));
      g.dg_fmtgap = t.format_gap;
      e = dsk_pformat(d, &g, static_cast<dsk_pcyl_t>(c), static_cast<dsk_phead_t>(h), ids.data(),
                      t.fill);
      for (std::size_t i = 0; i < t.sectors.size() && e == DSK_ERR_OK; ++i) {
        const Sector& s = t.sectors[i];
        std::size_t bytes = ids[i].fmt_secsize;
        bool only_fill = true;
        for (uint8_t b : s.data) only_fill = only_fill && b == t.fill;
        if (only_fill && s.data.size() == bytes) continue;  // formatting wrote it already
        std::vector<uint8_t> data(s.data);
        data.resize(bytes, t.fill);
        g.dg_secsize = bytes;
        e = dsk_xwrite(d, &g, data.data(), static_cast<dsk_pcyl_t>(c), static_cast<dsk_phead_t>(h),
                       s.id.cylinder, s.id.head, s.id.sector, bytes, 0);
      }
    }
  }
  dsk_err_t closed = dsk_close(&d);
  if (e == DSK_ERR_OK) e = closed;
  if (e != DSK_ERR_OK) {
    discard_temp(temp);
    *error = "cannot write the image " + temp + ": " + libdsk_message(e);
    return false;
  }
  if (type == "imd" && !imd_set_track_rates(temp, tracks, error)) {
    discard_temp(temp);
    return false;
  }
  return replace_with_temp(temp, path, error);
}

std::unique_ptr<MediumStore> make_libdsk_store(const std::string& path, const std::string& type) {
  return std::make_unique<LibdskStore>(path, type);
}

std::string libdsk_type_for_name(const std::string& path) {
  std::string::size_type dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "imd") return "imd";
  if (ext == "dsk" || ext == "edsk") return "edsk";
  if (ext == "ldbs") return "ldbs";
  return "";
}

std::unique_ptr<DiskMedium> open_libdsk_drive(const std::string& device, bool readonly,
                                              std::string* error) {
  DSK_PDRIVER d = nullptr;
  dsk_err_t e = dsk_open(&d, device.c_str(), "floppy", nullptr);
  if (e != DSK_ERR_OK) {
    *error = "libdsk cannot open the drive (" + libdsk_message(e) + ")";
    return nullptr;
  }
  // The controller retries as the BIOS caller asks; libdsk adds none of its own.
  dsk_set_retry(d, 1);
  DSK_GEOMETRY g = geometry(kPhysicalCylinders, kHeads, 1, 512, RATE_HD);
  unsigned char st3 = 0;
  bool protect = readonly || (dsk_drive_status(d, &g, 0, &st3) == DSK_ERR_OK && (st3 & DSK_ST3_RO));
  return std::make_unique<LibdskDrive>(d, protect);
}

}  // namespace zor
