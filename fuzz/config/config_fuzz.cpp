// Fuzz target of the configuration record and the profile file: the input
// as the text of VNK.INI (read, the record loaded, another value written
// and everything read back) and as a stored record (decoded and encoded
// again).
//
// A crash, a sanitizer report, a record that does not come back byte for
// byte, or a write that loses a value the file held is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/config_record.h"
#include "platform/profile.h"
#include "support/memory_file_system.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The record: 619 bytes in, the same 619 bytes out.
  if (size >= vnk::CONFIG_RECORD_SIZE) {
    vnk::ConfigRecord r;
    vnk::DecodeConfig(data, &r);
    uint8_t out[vnk::CONFIG_RECORD_SIZE];
    vnk::EncodeConfig(r, out);
    Check(memcmp(out, data, vnk::CONFIG_RECORD_SIZE) == 0);
  }

  // The profile.
  vnk::fuzz::MemoryFileSystem fs;
  fs.Put("VNK.INI", input);
  vnk::IniProfileStore store(fs, "VNK.INI");
  std::string reason;
  Check(store.Unusable(&reason) == (size > vnk::PROFILE_MAX_SIZE));
  std::string before;
  const bool had = store.Query(vnk::kProfileApplication, vnk::kProfileKey, &before);
  vnk::ConfigRecord r;
  const bool loaded = vnk::LoadConfig(store, &r);
  Check(loaded == (had && before.size() == vnk::CONFIG_RECORD_SIZE));
  if (store.Write("VNK", "FUZZ", "value\n\x01")) {
    std::string v;
    Check(store.Query("VNK", "FUZZ", &v) && v == "value\n\x01");
    std::string after;
    Check(store.Query(vnk::kProfileApplication, vnk::kProfileKey, &after) == had);
    if (had) Check(after == before);
  } else {
    // A profile that cannot be written is left as it was.
    Check(*fs.Bytes("VNK.INI") == input);
  }
  return 0;
}
