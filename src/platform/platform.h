// The platform services the program is given: the file system, the user
// interface, the profile store, the clock and, optionally, a watch on the
// outbound directory.  main() makes the real ones (the disk, the terminal,
// VNK.INI, the system clock, inotify unless --no-watch); tests make
// scripted ones.  The objects are not owned here and must outlive the
// program context that holds them.
#ifndef VNK_PLATFORM_PLATFORM_H_
#define VNK_PLATFORM_PLATFORM_H_

namespace vnk {

class Clock;
class DirectoryWatch;
class FileSystem;
class ProfileStore;
class Ui;

struct PlatformServices {
  FileSystem* fs = nullptr;
  Ui* ui = nullptr;
  ProfileStore* profile = nullptr;
  Clock* clock = nullptr;
  DirectoryWatch* watch = nullptr;  // null: the outbound is not followed
};

}  // namespace vnk

#endif  // VNK_PLATFORM_PLATFORM_H_
