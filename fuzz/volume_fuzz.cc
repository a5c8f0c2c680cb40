// A ZOR volume image as an attacker may hand it over, mounted in drive A:, catalogued,
// status-reported and copied off to the host. VOLUME_FLAT: the first byte picks the flat layout
// and the rest is the image, served from memory. Otherwise the input is an IMD image read
// through libdsk.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "zortool_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_zortool_session();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string& scratch = fuzz::scratch_folder();
  const std::string out = scratch + "/out";
#ifdef VOLUME_FLAT
  fuzz::start_drives("");
  fuzz::insert_flat_image(data[0], data + 1, size - 1);
#else
  const std::string image = scratch + "/a.imd";
  if (!fuzz::write_file(image, data, size)) return 0;
  fuzz::start_drives(image);
#endif
  fuzz::run_zortool_command({"ZORCAT", "A:"});
  fuzz::run_zortool_command({"ZORSTATUS", "A:"});
  fuzz::run_zortool_command({"ZOR2DOS", "A:", out});
  fuzz::run_zortool_command({"ZOR2DOS", "A:", out, "TEXT"});
  fuzz::stop_drives();
  fuzz::empty_folder(scratch);
  return 0;
}
