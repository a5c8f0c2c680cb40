// A DOS file that may carry a DFS header, copied onto a blank ZOR volume with DOS2ZOR (the header
// decides the type, length and fields of the new entry), then catalogued and copied back.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "zortool_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_zortool_session();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string& scratch = fuzz::scratch_folder();
  const std::string file = scratch + "/WSFILE.DAT";
  if (!fuzz::write_file(file, data, size)) return 0;
  fuzz::start_drives("");
  fuzz::insert_blank_volume();
  fuzz::run_zortool_command({"DOS2ZOR", file, "A:"});
  fuzz::run_zortool_command({"ZORCAT", "A:"});
  fuzz::run_zortool_command({"ZOR2DOS", "A:", scratch + "/back", "DFS"});
  fuzz::stop_drives();
  fuzz::empty_folder(scratch);
  return 0;
}
