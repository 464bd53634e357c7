// The program's one set of platform services.  main() installs the real
// ones (the terminal, the disk, VNK.INI); tests install scripted ones.  The
// objects are not owned here and must outlive every call.
#ifndef VNK_PLATFORM_PLATFORM_H_
#define VNK_PLATFORM_PLATFORM_H_

namespace vnk {

class FileSystem;
class ProfileStore;
class Ui;

struct PlatformServices {
  FileSystem* fs = nullptr;
  Ui* ui = nullptr;
  ProfileStore* profile = nullptr;
};

// Installs the services; returns the ones installed before.
PlatformServices InstallPlatform(const PlatformServices& services);

// REQUIRES: InstallPlatform was called with non-null services.
FileSystem& Fs();
Ui& UI();
ProfileStore& Profile();

}  // namespace vnk

#endif  // VNK_PLATFORM_PLATFORM_H_
