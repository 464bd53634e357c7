/*
 * Reads the mailer's configuration, reports what it gave, merges its networks into the configured
 * ones and saves the result. The input checks come before the first save, so an unreadable file,
 * one without networks or a broken network list leaves the profile untouched. The networks are
 * saved before the record.
 */
#include "shell/import_command.h"

#include <vector>

#include "core/binkd_config.h"
#include "core/config_record.h"
#include "core/network.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

int Fail(FILE* err, const std::string& why) {
  fprintf(err, "%s\n", NetworkText(IDS_IMPORT_FAILED, {why}).c_str());
  return IMPORT_EXIT_FAILED;
}

}  // namespace

int RunImportBinkdCommand(const std::string& file, FileSystem& fs, ProfileStore& profile, FILE* out,
                          FILE* err) {
  const BinkdConfig found = ReadBinkdConfig(fs, file, AbsolutePath("."));
  if (!found.read) return Fail(err, NetworkText(IDS_IMPORT_CANNOT_READ, {file, found.failure}));
  // What was found first, then what was not taken.
  for (const std::string& line : BinkdFoundLines(found, /*withNotTaken=*/false))
    fprintf(out, "%s\n", line.c_str());
  // Printed before the check for no networks, so a file that yields none still shows which lines
  // were refused.
  for (const BinkdLine& line : found.notTaken) fprintf(err, "%s\n", FormatBinkdLine(line).c_str());
  if (found.networks.empty()) return Fail(err, NetworkText(IDS_IMPORT_NOTHING, {file}));

  const NetworkSet configured = LoadNetworks(profile);
  if (configured.broken)
    return Fail(err,
                NetworkText(IDS_NETWORKS_UNREADABLE, {profile.Location(), configured.problem}));
  ConfigRecord record;
  const bool haveRecord = LoadConfig(profile, &record);
  NetworkSet set = ImportedNetworks(NetworksOf(record, configured), configured.current, found);
  if (haveRecord) {
    // Gets both the record and the set by pointer, so it has to run before either is saved.
    StoreFirstNetwork(set.networks[0], &record, &set);
  }
  if (FsStatus st = SaveNetworks(profile, set); !st)
    return Fail(err, profile.Location() + ": " + st.Describe());
  if (haveRecord) {
    if (FsStatus st = SaveConfig(profile, record); !st)
      return Fail(err, profile.Location() + ": " + st.Describe());
  }
  char text[600];
  // A message longer than 599 bytes is cut, so a long profile path cannot overrun the buffer.
  snprintf(text, sizeof text, StringResource(IDS_IMPORT_WROTE), set.networks.size(),
           profile.Location().c_str());
  fprintf(out, "%s\n", text);
  return IMPORT_EXIT_OK;
}

}  // namespace vnk
