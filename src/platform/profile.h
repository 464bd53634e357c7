// The profile store: small keyed values that survive from one run to the
// next, by application name and key, each value kept byte for byte.
//
// IniProfileStore keeps them in a text INI file (one section per
// application, one "key=hex bytes" line per value), rewritten atomically on
// every write so that a crash never leaves half a profile.
#ifndef VNK_PLATFORM_PROFILE_H_
#define VNK_PLATFORM_PROFILE_H_

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vnk {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // True when the store exists but cannot be used, with why in *reason (the
  // system's text): it cannot be read, is not a regular file, or is larger
  // than any profile can be.  Nothing is read from such a store, and no
  // Write replaces it.  False for a store that is readable or not there yet.
  virtual bool Unusable(std::string* /*reason*/) { return false; }
  // The stored bytes of app/key, or false when there is no such value (no
  // file, no section, no key, or a line that does not hold hex bytes).
  virtual bool Query(std::string_view app, std::string_view key,
                     std::string* value) = 0;
  // True when the store has a line for app/key, whether or not its value
  // can be read (Query may still say false).
  virtual bool Holds(std::string_view app, std::string_view key) {
    std::string value;
    return Query(app, key, &value);
  }
  // Stores `value` under app/key, replacing what was there and keeping every
  // other value of the file.  Fails when the file could not be read or
  // written (a profile that cannot be read is never overwritten), with the
  // system's reason; the stored values are then as they were.
  virtual FsStatus Write(std::string_view app, std::string_view key,
                         std::string_view value) = 0;
  // Where the values are kept, as the operator is told it (a full path).
  virtual std::string Location() const = 0;
};

// The largest profile file read: a real one holds a few hundred bytes.
inline constexpr unsigned long long PROFILE_MAX_SIZE = 1024 * 1024;

class IniProfileStore : public ProfileStore {
 public:
  // `path` is relative to the working directory unless absolute.  The file
  // is read only when it is a regular file (a FIFO is never waited for) of
  // at most PROFILE_MAX_SIZE bytes.
  IniProfileStore(FileSystem& fs, std::string path);
  bool Unusable(std::string* reason) override;

  bool Query(std::string_view app, std::string_view key,
             std::string* value) override;
  bool Holds(std::string_view app, std::string_view key) override;
  FsStatus Write(std::string_view app, std::string_view key,
                 std::string_view value) override;
  // The path, made absolute from the working directory when it is relative.
  std::string Location() const override;

  const std::string& path() const { return path_; }

 private:
  FileSystem& fs_;
  std::string path_;
};

// Hex encoding used by the INI file: two lower-case digits per byte.
std::string HexEncode(std::string_view bytes);
// Decodes two hex digits (either case) per byte; false on any other text.
bool HexDecode(std::string_view text, std::string* bytes);

}  // namespace vnk

#endif  // VNK_PLATFORM_PROFILE_H_
