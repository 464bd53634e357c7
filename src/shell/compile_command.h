// The command line of the nodelist compiler, for cron jobs and scripts:
//
//   vornak compile-nodelist [--diff NODEDIFF]... [--points POINTLIST]
//                           [--out DIR | --network NAME] [--ignore-crc] NODELIST
//
// Compiles NODELIST (a text nodelist or a ZIP archive holding one), after
// applying each NODEDIFF in turn, with the points of POINTLIST, into the
// Version 7 nodelist in DIR, or in the nodelist directory of network NAME
// (core/network.h; a name or an alias), by default in the nodelist
// directory of the configuration in VNK.INI (its first network's).
// --ignore-crc compiles a list whose CRC does not match.  Needs no
// terminal.
//
// Prints to `out` what the input held that was skipped or cut (one line
// each, "file:line: text") and a summary; a progress bar on `err` only
// when `err` is a terminal and the work has run for a second.  On failure
// one line "vornak compile-nodelist: <reason>" on `err`.  Every text comes
// from the string table (IDS_COMPILE_*).
#ifndef VNK_SHELL_COMPILE_COMMAND_H_
#define VNK_SHELL_COMPILE_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

namespace vnk {

class FileSystem;
class ProfileStore;

inline constexpr const char* COMPILE_COMMAND_NAME = "compile-nodelist";

// Exit codes.
inline constexpr int COMPILE_EXIT_OK = 0;
inline constexpr int COMPILE_EXIT_FAILED = 1;  // the compile failed; nothing changed
inline constexpr int COMPILE_EXIT_USAGE = 2;   // the command line is wrong

// Runs the command.  `args` are the words after "compile-nodelist".
// --help (or -h) prints the usage to `out` and gives 0.
int RunCompileNodelistCommand(const std::vector<std::string>& args, FileSystem& fs,
                              ProfileStore& profile, FILE* out, FILE* err);

}  // namespace vnk

#endif  // VNK_SHELL_COMPILE_COMMAND_H_
