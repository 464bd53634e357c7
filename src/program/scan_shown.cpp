/*
 * Builds the scan's progress text, hooks it to the user interface, and turns the scan's final
 * status into a message box and a yes or no.
 */
#include "program/scan_shown.h"

#include <cstdio>

#include "program/messages.h"
#include "platform/ui.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

std::string ScanProgressText(size_t done, size_t total) {
  char text[160];
  // A total of 0 selects the text with one number, so that resource must take one size_t and the
  // other two.
  if (total == 0)
    snprintf(text, sizeof text, StringResource(IDS_SCAN_PROGRESS), done);
  else
    snprintf(text, sizeof text, StringResource(IDS_SCAN_PROGRESS_LISTS), done, total);
  return text;
}

ScanPlace PlaceWithProgress(Program& program) {
  ScanPlace place = program.OutboundPlace();
  // The callback holds `program` by reference, so the place must not be used after the program
  // object is gone.
  place.progress = [&program](size_t done, size_t total) {
    return program.ui.ShowProgress(ScanProgressText(done, total));
  };
  return place;
}

bool ReportScanStatus(Program& program, ScanStatus status, bool report) {
  switch (status) {
    case ScanStatus::kListed:
      return true;
    case ScanStatus::kEmpty:
      if (report)
        ShowMessage(program, HWND_DESKTOP, nullptr, MSG_OUTBOUND_EMPTY, MB_OK | MB_INFORMATION);
      return false;
    case ScanStatus::kNotDirectory:
      if (report)
        ShowMessage(program, HWND_DESKTOP, nullptr, MSG_NO_OUTBOUND_PATH, MB_OK | MB_ERROR);
      return false;
    case ScanStatus::kStopped:
      return false;
  }
  return false;
}

}  // namespace vnk
