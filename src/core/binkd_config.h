// The networks of a binkd configuration (binkd.cfg), read as binkd reads
// them, so that a system is set up from what its mailer already knows.
// Three kinds of line are read, nothing else of the file:
//
//   domain <name> <main-outbound> <default-zone> [<root-domain>]
//   domain <name> alias-for <name>
//   address <addr> ...          5D (z:n/f[.p]@domain) or 3D/4D
//   include <file>
//
// A line is cut into words as binkd cuts it: blanks and tabs part words,
// a word that starts with "#" ends the line, a '"' anywhere starts or ends
// a run in which blanks belong to the word (the quote itself is dropped),
// "\" escapes the next character ("\n", "\t", "\x41", "\101" as in C, any
// other character as itself), "%NAME%" is the environment variable NAME
// (in capitals; unset is empty) and "%%" a "%".  Keywords are matched
// without regard to case, domain names too.
//
// Where binkd is followed: a main outbound loses its trailing "/" and is
// read from the working directory when it is relative, as binkd started
// there reads it; an include file is likewise read from the working
// directory (not from the including file's); an alias may name an alias; an
// address without a domain belongs to the domain whose default zone is its
// zone, else to the domain of the first address, else to the first domain;
// an address given twice counts once.
//
// What is not taken is named with its file and line, never guessed: a line
// of these kinds that does not parse, an address before any domain or of an
// undefined domain, a zone out of 1..65535, a main outbound whose name
// holds a "." (binkd refuses it too) or that is a DOS path, a domain given
// twice, an include that loops back to a file it is read from (or nests
// deeper than binkd's eight levels) or cannot be read, and a domain left
// with no address of its own.
#ifndef VNK_CORE_BINKD_CONFIG_H_
#define VNK_CORE_BINKD_CONFIG_H_

#include <functional>
#include <string>
#include <vector>

#include "core/network.h"

namespace vnk {

class FileSystem;

// The largest configuration file read.
inline constexpr unsigned long long BINKD_CONFIG_MAX_SIZE = 16ull * 1024 * 1024;
// binkd's limit of nested include files.
inline constexpr int BINKD_INCLUDE_DEPTH = 8;

struct BinkdLine {
  std::string file;  // as it was opened
  int line = 0;
  std::string text;    // the line, or the word, not taken
  std::string reason;  // why
};

struct BinkdConfig {
  // The main file could be read; otherwise `failure` says why and nothing
  // else is filled.
  bool read = false;
  std::string failure;
  // Every file read, the main one first, as opened.
  std::vector<std::string> files;
  // The networks found, in the order of their domain lines (the first is
  // binkd's default domain), each with its aliases and addresses; no
  // nodelist directory (binkd has none).
  std::vector<Network> networks;
  // Where each network's domain line stood.
  std::vector<BinkdLine> domainLines;
  // What was not taken.
  std::vector<BinkdLine> notTaken;
};

// Looks up an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Reads `path` (and what it includes) from the working directory
// `workingDir` (absolute).  `environment` defaults to the process's.
BinkdConfig ReadBinkdConfig(FileSystem& fs, const std::string& path, const std::string& workingDir,
                            const EnvironmentLookup& environment = {});

// "<file>:<line>: <reason>: <text>".
std::string FormatBinkdLine(const BinkdLine& line);

// What an import shows before anything is saved, line by line: each file
// read, each network found ("fidonet: 2:5020/999 2:5020/999.1; outbound
// /var/spool/ftn/outb, zone 2", its aliases on a line of their own), then
// "Not taken:" and each line not taken (FormatBinkdLine) unless
// `withNotTaken` is false.
std::vector<std::string> BinkdFoundLines(const BinkdConfig& found, bool withNotTaken = true);

// The networks an import makes of `found` beside the ones configured
// (`configured`, complete): binkd's networks in binkd's order, each
// keeping the nodelist directory and the outbound shown of the configured
// network of its name (the first network also of an unnamed first one),
// the network shown kept when it is still there.
NetworkSet ImportedNetworks(const std::vector<Network>& configured, size_t current,
                            const BinkdConfig& found);

}  // namespace vnk

#endif  // VNK_CORE_BINKD_CONFIG_H_
