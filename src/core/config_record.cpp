/*
 * Turns the configuration record into its stored bytes and back, and moves it and the separate
 * stale-flag limit in and out of the profile. A load tests only the length of the stored value; a
 * wrong length counts as a missing one. A failed record load leaves the record zeroed, the state
 * on which the first-run defaults are then laid. Window changes go into the record in memory first
 * and reach the profile as part of a whole-record save.
 */
#include "core/config_record.h"

#include <string>

#include "platform/byte_order.h"
#include "platform/profile.h"
#include "platform/window_pos.h"

namespace vnk {

namespace {

inline constexpr int32_t kFirstRunWidth = 614;
inline constexpr int32_t kFirstRunHeight = 298;
inline constexpr uint32_t kFirstRunFlags =
    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE;  // 0x8F

}  // namespace

// The copies cover offsets 0 to 618 without a gap, so SaveConfig can pass an uninitialised buffer.
// A field added here needs its twin in DecodeConfig at the same offset.
void EncodeConfig(const ConfigRecord& r, uint8_t out[CONFIG_RECORD_SIZE]) {
  PutU32(out + CFG_WINDOW_FL, r.windowPos.fl);
  PutI32(out + CFG_WINDOW_CY, r.windowPos.cy);
  PutI32(out + CFG_WINDOW_CX, r.windowPos.cx);
  PutI32(out + CFG_WINDOW_Y, r.windowPos.y);
  PutI32(out + CFG_WINDOW_X, r.windowPos.x);
  memcpy(out + CFG_WINDOW_RESERVED, r.windowPos.reserved, CFG_WINDOW_RESERVED_SIZE);
  PutU16(out + CFG_OWN_ZONE, r.ownAddress.zone);
  PutU16(out + CFG_OWN_NET, r.ownAddress.net);
  PutU16(out + CFG_OWN_NODE, r.ownAddress.node);
  PutU16(out + CFG_OWN_POINT, r.ownAddress.point);
  PutU32(out + CFG_FILE_FILTER, r.fileFilter);
  // Texts are copied at full field width, not up to the NUL, so that the bytes behind it survive a
  // load and save.
  memcpy(out + CFG_SYSOP_NAME, r.sysopName, CFG_NAME_SIZE);
  memcpy(out + CFG_BBS_NAME, r.bbsName, CFG_NAME_SIZE);
  memcpy(out + CFG_NODELIST_DIR, r.nodelistDir, CFG_DIR_SIZE);
  memcpy(out + CFG_OUTBOUND_DIR, r.outboundDir, CFG_DIR_SIZE);
  out[CFG_OPTIONS] = r.options;
}

void DecodeConfig(const uint8_t in[CONFIG_RECORD_SIZE], ConfigRecord* r) {
  r->windowPos.fl = GetU32(in + CFG_WINDOW_FL);
  r->windowPos.cy = GetI32(in + CFG_WINDOW_CY);
  r->windowPos.cx = GetI32(in + CFG_WINDOW_CX);
  r->windowPos.y = GetI32(in + CFG_WINDOW_Y);
  r->windowPos.x = GetI32(in + CFG_WINDOW_X);
  memcpy(r->windowPos.reserved, in + CFG_WINDOW_RESERVED, CFG_WINDOW_RESERVED_SIZE);
  r->ownAddress.zone = GetU16(in + CFG_OWN_ZONE);
  r->ownAddress.net = GetU16(in + CFG_OWN_NET);
  r->ownAddress.node = GetU16(in + CFG_OWN_NODE);
  r->ownAddress.point = GetU16(in + CFG_OWN_POINT);
  r->fileFilter = GetU32(in + CFG_FILE_FILTER);
  memcpy(r->sysopName, in + CFG_SYSOP_NAME, CFG_NAME_SIZE);
  memcpy(r->bbsName, in + CFG_BBS_NAME, CFG_NAME_SIZE);
  memcpy(r->nodelistDir, in + CFG_NODELIST_DIR, CFG_DIR_SIZE);
  memcpy(r->outboundDir, in + CFG_OUTBOUND_DIR, CFG_DIR_SIZE);
  r->options = in[CFG_OPTIONS];
}

bool LoadConfig(ProfileStore& profile, ConfigRecord* record) {
  std::string value;
  if (profile.Query(kProfileApplication, kProfileKey, &value) &&
      value.size() == CONFIG_RECORD_SIZE) {
    DecodeConfig(reinterpret_cast<const uint8_t*>(value.data()), record);
    return true;
  }
  ResetConfig(record);
  return false;
}

void ResetConfig(ConfigRecord* record) {
  // Decoding a zero image also clears the bytes behind each text's NUL, so nothing of a previously
  // loaded record remains.
  uint8_t zeros[CONFIG_RECORD_SIZE] = {};
  DecodeConfig(zeros, record);
}

FsStatus SaveConfig(ProfileStore& profile, const ConfigRecord& record) {
  uint8_t bytes[CONFIG_RECORD_SIZE];
  EncodeConfig(record, bytes);
  return profile.Write(kProfileApplication, kProfileKey,
                       std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

bool LoadStaleFlagMinutes(ProfileStore& profile, uint32_t* minutes) {
  std::string value;
  // A stored 60 and an absent key give the same minutes; only the result tells them apart.
  if (profile.Query(kProfileApplication, kProfileStaleFlagKey, &value) &&
      value.size() == STALE_FLAG_SETTING_SIZE) {
    *minutes = GetU32(reinterpret_cast<const uint8_t*>(value.data()) + CFG_STALE_FLAG_MINUTES);
    return true;
  }
  *minutes = DEFAULT_STALE_FLAG_MINUTES;
  return false;
}

FsStatus SaveStaleFlagMinutes(ProfileStore& profile, uint32_t minutes) {
  uint8_t bytes[STALE_FLAG_SETTING_SIZE];
  PutU32(bytes + CFG_STALE_FLAG_MINUTES, minutes);
  return profile.Write(kProfileApplication, kProfileStaleFlagKey,
                       std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

void SetFirstRunDefaults(ConfigRecord* record, int32_t maxWidth, int32_t maxHeight) {
  record->windowPos.fl = kFirstRunFlags;
  record->windowPos.cx = kFirstRunWidth;
  record->windowPos.cy = kFirstRunHeight;
  // A maximised frame of 1024 by 768 gives x = 205 and y = 235; one narrower than 614 gives a
  // negative x.
  record->windowPos.x = (maxWidth - kFirstRunWidth) / 2;
  record->windowPos.y = (maxHeight - kFirstRunHeight) / 2;
  record->fileFilter = FILTERABLE_TYPES;
  // Clears bit 0 alone: options 0x03 becomes 0x02.
  record->options &= uint8_t(~OPT_NO_CONFIRM);
}

// *changed is read as well as set and is never cleared here, so the caller must initialise it; a
// true left by an earlier call saves again even when the position is unchanged.
FsStatus SaveWindowPosition(ProfileStore& profile, ConfigRecord* record, const WindowPos& current,
                            bool firstRun, bool* changed) {
  ConfigWindowPos& w = record->windowPos;
  if (current.fl != w.fl || current.x != w.x || current.y != w.y ||
      current.cx != w.cx || current.cy != w.cy) {
    w.fl = current.fl;
    // While minimised only the flags are taken, so the record keeps the last place and size to
    // restore.
    if ((current.fl & SWP_MINIMIZE) == 0) {
      w.x = current.x;
      w.y = current.y;
      w.cx = current.cx;
      w.cy = current.cy;
    }
    *changed = true;
  }
  if (*changed && !firstRun) return SaveConfig(profile, *record);
  return FsStatus();
}

}  // namespace vnk
