/*
 * Sets up the program context over the platform services and holds the steps that need several of
 * its parts at once: taking the current zone from an outbound directory, saying where and by which
 * rules a scan reads, and saving the settings. OutboundPlace gets its flag rules from FlagRules,
 * and SaveSettings hands a failure to ReportSaveFailure.
 */
#include "program/program.h"

#include <cassert>

#include "core/address.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

Ui& GivenUi(Ui* ui) {
  assert(ui != nullptr);
  return *ui;
}

}  // namespace

// The Context base is built before the members, so fs is ready when the nodelist session is given
// it.
Program::Program(const PlatformServices& services)
    : Context(services), ui(GivenUi(services.ui)), nodelist(fs) {}

bool SetCurrentZone(Program& program, std::string_view outboundDir) {
  uint16_t zone = 0;
  switch (ZoneOfOutbound(outboundDir, &zone)) {
    case OutboundZone::kOwnZone:
      program.currentZone = program.CurrentNetwork().defaultZone;
      return true;
    case OutboundZone::kZone:
      program.currentZone = zone;
      return true;
    case OutboundZone::kKeep:
      return true;
    case OutboundZone::kBadExtension:
      // Leaves the switch for the message below; currentZone has not been touched.
      break;
  }
  ShowMessage(program, HWND_DESKTOP, nullptr, MSG_BAD_OUTBOUND_EXTENSION, MB_OK | MB_ERROR);
  return false;
}

StaleFlagRules Program::FlagRules() const {
  StaleFlagRules rules;
  // Widened before the product, which is thus worked out in 64 bits: 90 minutes give 5400 seconds.
  rules.limitSeconds = int64_t(staleFlagMinutes) * 60;
  rules.ownProcess = CurrentProcessId();
  rules.runStart = runStart;
  return rules;
}

ScanPlace Program::OutboundPlace() {
  ScanPlace place = NetworkScanPlace(fs, CurrentNetwork(), OutboundDir());
  // The clock is read at each call, so flags are judged at the time of the scan and not of the
  // start.
  place.now = int64_t(clock.Now());
  place.flags = FlagRules();
  return place;
}

bool SaveSettings(Program& program) {
  FsStatus status = SaveConfig(program.profile, program.config);
  // The limit goes into the profile only once the operator has set it.
  if (status && program.staleFlagMinutesStored)
    status = SaveStaleFlagMinutes(program.profile, program.staleFlagMinutes);
  // `status` holds the first failure: after a failed record the limit is not tried, so one save
  // shows one message at most.
  if (!status) ReportSaveFailure(program, status);
  return status.ok();
}

void ReportSaveFailure(Program& program, const FsStatus& status) {
  const std::string where = program.profile.Location();
  const std::string why = status.Describe();
  ShowMessageWith(program, HWND_DESKTOP, StringResource(IDS_SAVE_FAILED_TITLE), MSG_SAVE_FAILED,
                  MB_OK | MB_ERROR, {where, why});
}

}  // namespace vnk
