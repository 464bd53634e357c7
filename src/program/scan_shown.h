// The scan of the outbound shown, as the commands and start-up run it: its
// progress on the screen (Ui::ShowProgress) while it runs, and the box that
// says why there is no list when there is none.
#ifndef VNK_PROGRAM_SCAN_SHOWN_H_
#define VNK_PROGRAM_SCAN_SHOWN_H_

#include <cstddef>
#include <string>

#include "outbound/scan.h"

namespace vnk {

struct Program;

// The program's outbound place, with a progress that shows IDS_SCAN_PROGRESS
// ("Reading the outbound: %zu files") and IDS_SCAN_PROGRESS_LISTS through
// the user interface and stops the scan when the interface says so.  Call
// Ui::EndProgress after the scan.
ScanPlace PlaceWithProgress(Program& program);

// The progress text of a scan that has read `done` files (total 0) or
// completed `done` of `total` entries.
std::string ScanProgressText(size_t done, size_t total);

// Tells the operator why a scan made no list (when `report`): 4013
// "Outbound path is empty" for kEmpty (the callers show an outbound
// directory that holds no file as an empty list instead), 4012 "Unable to find outbound path"
// for an outbound that is a file; nothing for a scan that was stopped.
// True for kListed.
bool ReportScanStatus(Program& program, ScanStatus status, bool report = true);

}  // namespace vnk

#endif  // VNK_PROGRAM_SCAN_SHOWN_H_
