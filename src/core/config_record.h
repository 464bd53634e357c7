// The configuration record: everything the program remembers from one run
// to the next.  Stored whole, as one value of exactly 619 bytes, in the
// profile "VNK.INI" under application "VNK", key "VNK_CONFIG".
//
// All integers little-endian; no gaps.  Text fields are NUL-terminated in
// fixed arrays; the bytes behind the NUL are whatever was there and are
// written back as they were read.  A stored text that lacks its NUL ends at
// the end of its field.
//
//   OFFSET WIDTH FIELD
//        0     4 windowPos.fl    window-position flags (SWP_*)
//        4     4 windowPos.cy    frame height          (signed)
//        8     4 windowPos.cx    frame width           (signed)
//       12     4 windowPos.y     frame bottom edge     (signed)
//       16     4 windowPos.x     frame left edge       (signed)
//       20    16 windowPos rest  reserved; zero in a record made here
//       36     2 ownAddress.zone
//       38     2 ownAddress.net
//       40     2 ownAddress.node
//       42     2 ownAddress.point  kept as typed; used nowhere else
//       44     4 fileFilter      entry-type bits the list shows
//       48    29 sysopName       at most 28 characters and a NUL
//       77    29 bbsName         at most 28 characters and a NUL
//      106   256 nodelistDir     at most 255 characters and a NUL
//      362   256 outboundDir     at most 255 characters and a NUL
//      618     1 options         bit 0 OPT_NO_CONFIRM; bits 1..7 kept as read
//
// On the terminal the window position is the terminal's geometry in
// character cells.
#ifndef VNK_CORE_CONFIG_RECORD_H_
#define VNK_CORE_CONFIG_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/entry_types.h"
#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {

class ProfileStore;
struct WindowPos;

inline constexpr size_t CONFIG_RECORD_SIZE = 619;

inline constexpr size_t CFG_WINDOW_FL = 0;
inline constexpr size_t CFG_WINDOW_CY = 4;
inline constexpr size_t CFG_WINDOW_CX = 8;
inline constexpr size_t CFG_WINDOW_Y = 12;
inline constexpr size_t CFG_WINDOW_X = 16;
inline constexpr size_t CFG_WINDOW_RESERVED = 20;
inline constexpr size_t CFG_WINDOW_RESERVED_SIZE = 16;
inline constexpr size_t CFG_OWN_ZONE = 36;
inline constexpr size_t CFG_OWN_NET = 38;
inline constexpr size_t CFG_OWN_NODE = 40;
inline constexpr size_t CFG_OWN_POINT = 42;
inline constexpr size_t CFG_FILE_FILTER = 44;
inline constexpr size_t CFG_SYSOP_NAME = 48;
inline constexpr size_t CFG_BBS_NAME = 77;
inline constexpr size_t CFG_NODELIST_DIR = 106;
inline constexpr size_t CFG_OUTBOUND_DIR = 362;
inline constexpr size_t CFG_OPTIONS = 618;

inline constexpr size_t CFG_NAME_SIZE = 29;
inline constexpr size_t CFG_DIR_SIZE = 256;

// options
inline constexpr uint8_t OPT_NO_CONFIRM = 0x01;

// fileFilter: the entry types the filter can hide (0x58D).  Every other
// type is always shown.
inline constexpr uint32_t FILTERABLE_TYPES = TYPE_BUSY | TYPE_ATTACHED_FILE | TYPE_ARCMAIL |
                                             TYPE_REQUESTED_FILE | TYPE_NO_CONNECT | TYPE_OTHER;
static_assert(FILTERABLE_TYPES == 0x58D);

struct ConfigWindowPos {
  uint32_t fl = 0;
  int32_t cy = 0;
  int32_t cx = 0;
  int32_t y = 0;
  int32_t x = 0;
  uint8_t reserved[CFG_WINDOW_RESERVED_SIZE] = {};
};

struct ConfigRecord {
  ConfigWindowPos windowPos;
  NetAddress ownAddress;
  uint32_t fileFilter = 0;
  char sysopName[CFG_NAME_SIZE] = {};
  char bbsName[CFG_NAME_SIZE] = {};
  char nodelistDir[CFG_DIR_SIZE] = {};
  char outboundDir[CFG_DIR_SIZE] = {};
  uint8_t options = 0;
};

// Lays the record out in its 619 stored bytes, and back.
void EncodeConfig(const ConfigRecord& record, uint8_t out[CONFIG_RECORD_SIZE]);
void DecodeConfig(const uint8_t in[CONFIG_RECORD_SIZE], ConfigRecord* record);

// The text of a fixed text field: up to its NUL or the end of the field.
template <size_t N>
std::string ConfigText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
// Stores a text into a fixed field, cut to N - 1 characters, NUL-terminated.
// The bytes behind the NUL stay as they were.
template <size_t N>
void SetConfigText(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Profile application and key.
inline constexpr const char* kProfileApplication = "VNK";
inline constexpr const char* kProfileKey = "VNK_CONFIG";
inline constexpr const char* kProfileFileName = "VNK.INI";

// ---- The stale-flag limit, kept beside the record -------------------------
// Under a key of its own, so that the record keeps its 619 bytes and a
// profile that has no such key loads and saves as it always did (the key
// is written only once the operator has set the limit).
//
//   OFFSET WIDTH FIELD
//        0     4 minutes   unsigned: a busy flag last written longer ago is
//                          stale; 0: never by its age
inline constexpr const char* kProfileStaleFlagKey = "VNK_STALE_FLAG_MINUTES";
inline constexpr size_t STALE_FLAG_SETTING_SIZE = 4;
inline constexpr size_t CFG_STALE_FLAG_MINUTES = 0;
// The age after which a flag is stale when the operator has set none, as
// a mailer's (binkd's kill-old-bsy of an hour).
inline constexpr uint32_t DEFAULT_STALE_FLAG_MINUTES = 60;
// The most minutes the configuration takes (a little under two years).
inline constexpr uint32_t MAX_STALE_FLAG_MINUTES = 999999;

// Reads the limit: true and *minutes when the profile holds it (exactly
// four bytes), else false and DEFAULT_STALE_FLAG_MINUTES.
bool LoadStaleFlagMinutes(ProfileStore& profile, uint32_t* minutes);
// Writes it; fails, with the reason, as SaveConfig.
FsStatus SaveStaleFlagMinutes(ProfileStore& profile, uint32_t minutes);

// Reads the record from the profile when it holds exactly 619 bytes and
// returns true; otherwise ResetConfig and false (the caller then has a
// first run).  Reports nothing.
[[nodiscard]] bool LoadConfig(ProfileStore& profile, ConfigRecord* record);
// All bytes zero.
void ResetConfig(ConfigRecord* record);
// Writes the record whole.  Fails, with the reason, when the profile could
// not be written; what is stored is then as it was.
FsStatus SaveConfig(ProfileStore& profile, const ConfigRecord& record);
// The first-run values, on a record that ResetConfig has zeroed: the window
// centred in the maximised frame size, every kind of entry shown.
void SetFirstRunDefaults(ConfigRecord* record, int32_t maxWidth, int32_t maxHeight);

// Stores the frame's current position when it differs from the record (the
// size and place only while not minimised) and sets *changed then; saves
// the record when *changed is set, unless this is a first run.  Fails when
// that save failed.
FsStatus SaveWindowPosition(ProfileStore& profile, ConfigRecord* record, const WindowPos& current,
                            bool firstRun, bool* changed);

}  // namespace vnk

#endif  // VNK_CORE_CONFIG_RECORD_H_
