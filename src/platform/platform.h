// The platform services the program is given: the file system, the user
// interface, the profile store and the clock.  main() makes the real ones
// (the disk, the terminal, VNK.INI, the system clock); tests make scripted
// ones.  The objects are not owned here and must outlive the program
// context that holds them.
#ifndef VNK_PLATFORM_PLATFORM_H_
#define VNK_PLATFORM_PLATFORM_H_

namespace vnk {

class Clock;
class FileSystem;
class ProfileStore;
class Ui;

struct PlatformServices {
  FileSystem* fs = nullptr;
  Ui* ui = nullptr;
  ProfileStore* profile = nullptr;
  Clock* clock = nullptr;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_PLATFORM_H_
