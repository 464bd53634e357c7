// The program context as the core layer knows it: the platform services the
// program's work needs (the disk, the profile, the clock, the watch on the
// outbound), its configuration record with the state of its storage, its
// networks (core/network.h: the first is the record's) with the one shown,
// and the zone of the outbound shown.  It holds nothing of the screen: the program
// context (program/program.h) extends it with the user interface, the help
// state, the outbound list and the nodelist session.  Exactly one exists
// for the run; start-up owns it.
#ifndef VNK_CORE_CONTEXT_H_
#define VNK_CORE_CONTEXT_H_

#include <cstdint>
#include <string>

#include "core/config_record.h"
#include "core/network.h"
#include "platform/platform.h"

namespace vnk {

class Clock;
class DirectoryWatch;
class FileSystem;
class ProfileStore;

struct Context {
  // REQUIRES: every service but the user interface and the watch is given
  // and outlives the context.
  explicit Context(const PlatformServices& services);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  FileSystem& fs;
  ProfileStore& profile;
  Clock& clock;
  // The watch on the outbound shown; null when the list does not follow it.
  DirectoryWatch* const watch;

  // The configuration record, loaded at start-up.
  ConfigRecord config;
  // True when the profile held no usable record at the last load; false at
  // start.  While it is set nothing saves the window position.
  bool firstRun = false;
  // Set when the window position was stored since the last load.
  bool windowPositionChanged = false;
  // The zone served by the outbound shown.  Starts at 0; keeps its value
  // when SetCurrentZone fails.
  uint16_t currentZone = 0;
  // After how many minutes a busy flag is stale (0: never by its age),
  // loaded with the record; and whether the profile holds it (written only
  // then, so that an old profile stays as it was).
  uint32_t staleFlagMinutes = DEFAULT_STALE_FLAG_MINUTES;
  bool staleFlagMinutesStored = false;
  // When this run began (seconds since 1970): a flag holding our process
  // id written since is ours.
  const int64_t runStart;

  // The networks beside the first and what the first has beyond the
  // record, with the network shown (networks.current).
  NetworkSet networks;

  // Every network, complete (NetworksOf); the one shown.
  std::vector<Network> Networks() const { return NetworksOf(config, networks); }
  Network CurrentNetwork() const;
  // The outbound shown (of the network shown) and that network's nodelist
  // directory.
  std::string OutboundDir() const;
  std::string NodelistDir() const;
};

}  // namespace vnk

#endif  // VNK_CORE_CONTEXT_H_
