// "vornak --import-binkd FILE": the networks of the mailer's configuration
// into VNK.INI, for a script or a first setup.
//
// Reads FILE as binkd reads it (core/binkd_config.h, from the working
// directory), prints each file read and each network found to `out` and
// each line not taken to `err` (named, never guessed), then writes the
// networks into VNK.INI (networks found keep the nodelist directory of the
// configured network of their name) and, when VNK.INI holds a
// configuration record, the first network's main address and outbound into
// the record.  Without a record only the networks are written: the next
// start of the program asks for the configuration, starting from the first
// network found.
//
// Exit codes: 0 written; 1 nothing written (FILE cannot be read, it names
// no network with an address, the networks in VNK.INI cannot be read and
// are not written over, or VNK.INI could not be written, each with one line
// "vornak --import-binkd: <reason>" on `err`).
#ifndef VNK_SHELL_IMPORT_COMMAND_H_
#define VNK_SHELL_IMPORT_COMMAND_H_

#include <cstdio>
#include <string>

namespace vnk {

class FileSystem;
class ProfileStore;

inline constexpr int IMPORT_EXIT_OK = 0;
inline constexpr int IMPORT_EXIT_FAILED = 1;

int RunImportBinkdCommand(const std::string& file, FileSystem& fs, ProfileStore& profile, FILE* out,
                          FILE* err);

}  // namespace vnk

#endif  // VNK_SHELL_IMPORT_COMMAND_H_
