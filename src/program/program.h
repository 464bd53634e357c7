// The program context: everything the program works on, in one object that
// start-up owns for the whole run.  It is the core context (the platform
// services of the work, the configuration record, the current zone) with
// the user interface, the help state, the outbound list, the rows the list
// view shows, the nodelist session and what the list view has been told.
// Every command and dialog receives it; the operations below it receive
// only the part they need (operations/operation_context.h).
//
// There are no other program-wide variables: tests make a Program over the
// scripted platform, and a new one starts from nothing.
#ifndef VNK_PROGRAM_PROGRAM_H_
#define VNK_PROGRAM_PROGRAM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/questions.h"
#include "core/list_order.h"
#include "nodelist/session.h"
#include "operations/network_context.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/list_display.h"
#include "program/queue_view.h"

namespace vnk {

class Ui;

struct HelpState {
  // True only while a help library is loaded.
  bool helpEnabled = false;
};

struct Program : Context {
  // REQUIRES: every service but the watch is given and outlives the program.
  explicit Program(const PlatformServices& services);

  Ui& ui;
  HelpState help;
  // Every entry of the outbound shown, in display order.
  OutboundList outboundList;
  // The rows of the visible entries that the list view points at (they go
  // before the list they show).
  OutboundRows rows;
  // The order the rows are shown in (program/list_sort.h), as the profile
  // keeps it.
  ListOrder listOrder;
  // The queue summary, while it is shown in place of the rows.
  QueueView queue;
  // The first network's nodelist, for the program's life: every address
  // of that network the operator types is checked through it, and the
  // editor works on it.  The other networks' are in otherNodelists, by
  // directory (program/networks.h: NodelistOf).
  NodelistSession nodelist;
  std::map<std::string, std::unique_ptr<NodelistSession>> otherNodelists;
  // The network the operator chose for a zone that more than one network
  // holds, by zone: asked once in a run.
  std::map<uint16_t, size_t> zoneChoices;
  // True once the list view has its columns: it does not yet while a first
  // run asks for the configuration.
  bool listCreated = false;
  // The text the last search of the list looked for ("n" looks again).
  std::string searchText;
  // Who answers an operation's questions (the operator's boxes, which
  // start-up sets up); null: every question is answered No.
  Questions* questions = nullptr;
  // The wildcard rows were last marked or unmarked by ("+", "-").
  std::string markPattern;

  // What makes a busy flag stale in this run (outbound/busy_flag.h).
  StaleFlagRules FlagRules() const;
  // Where the outbound shown is read: in the network shown; its flags are
  // judged now.
  ScanPlace OutboundPlace();
};

// Derives the program's currentZone from an outbound directory: the
// default zone of the network shown for its main outbound, the hex
// extension otherwise
// (ZoneOfOutbound).  An extension that is not hex shows 4023 "Outbound dir
// has invalid extension" and fails, keeping currentZone; an empty extension
// keeps it without a message.
bool SetCurrentZone(Program& program, std::string_view outboundDir);

// Saves the program's record.  A failure is never passed over: it is shown
// as message 4070 "Unable to save the settings in <file>: <reason>" under
// the title "Settings Not Saved" (error style), and false is returned.
// The stored record is then as it was (the profile is rewritten
// atomically).
bool SaveSettings(Program& program);
// Shows that a save failed with `status` (message 4070 as above).
void ReportSaveFailure(Program& program, const FsStatus& status);

}  // namespace vnk

#endif  // VNK_PROGRAM_PROGRAM_H_
