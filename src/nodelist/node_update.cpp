#include "nodelist/node_update.h"

#include <string>

#include "core/config_record.h"
#include "nodelist/journal.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_problem.h"
#include "nodelist/session.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

using Status = NodelistUpdateStatus;

std::string IndexName(NodelistIndex index) {
  return index == NodelistIndex::kSysop ? SYSOP_NDX : NODEX_NDX;
}

std::string StringText(int id) {
  const char* text = LoadStringResource(id);
  return text != nullptr ? text : "";
}

}  // namespace

// ---- Checking ---------------------------------------------------------

NodeFault CheckNodeRecord(const NodeRecord& record) {
  if (record.node == 0 && (record.flags & NODE_HOST) == 0) return NodeFault::kNodeRequired;
  if (record.sysopName[0] == '\0') return NodeFault::kSysopRequired;
  if (record.phone[0] == '\0') return NodeFault::kPhoneRequired;
  if (record.baudRate / DAT_BAUD_UNIT == 0) return NodeFault::kBaudTooLow;
  if (record.baudRate % DAT_BAUD_UNIT != 0) return NodeFault::kBaudNotMultiple;
  return NodeFault::kNone;
}

std::string NodeFaultText(NodeFault fault) {
  switch (fault) {
    case NodeFault::kNone: return "";
    case NodeFault::kNodeRequired: return StringText(IDS_NLU_NODE_REQUIRED);
    case NodeFault::kSysopRequired: return StringText(IDS_NLU_SYSOP_REQUIRED);
    case NodeFault::kPhoneRequired: return StringText(IDS_NLU_PHONE_REQUIRED);
    case NodeFault::kBaudTooLow: return StringText(IDS_NLU_BAUD_REQUIRED);
    case NodeFault::kBaudNotMultiple: return StringText(IDS_NLU_BAUD_MULTIPLE);
  }
  return "";
}

std::string NodelistUpdateText(const NodelistUpdateResult& result) {
  const std::string file = IndexName(result.index);
  switch (result.status) {
    case Status::kDone: return "";
    case Status::kAskDuplicate: return StringText(IDS_NLU_DUPLICATE);
    case Status::kInvalid: return NodeFaultText(result.fault);
    case Status::kNoEngine:
      return Filled(IDS_NL_NO_ENGINE,
                    {std::to_string(result.engineCode), std::to_string(result.engineSite)});
    case Status::kCursorsOpen: return StringText(IDS_NLU_CURSORS_OPEN);
    case Status::kIndexBusy: return Filled(IDS_NL_INDEX_BUSY, {file});
    case Status::kOpenSysopIndex: return StringText(IDS_NLU_OPEN_SYSOP);
    case Status::kOpenAddressIndex: return StringText(IDS_NLU_OPEN_ADDRESS);
    case Status::kIndexRead: return Filled(IDS_NLU_INDEX_READ, {file});
    case Status::kIndexUnsound: return Filled(IDS_NLU_INDEX_UNSOUND, {file, result.detail});
    case Status::kReorderFailed: return Filled(IDS_NLU_REORDER, {file});
    case Status::kDatBusy: return StringText(IDS_NLU_DAT_BUSY);
    case Status::kOpenDat: return StringText(IDS_NLU_DAT_OPEN);
    case Status::kDatSeek: return StringText(IDS_NLU_DAT_SEEK);
    case Status::kDatTooLarge: return StringText(IDS_NLU_DAT_TOO_LARGE);
    case Status::kDatWrite: return StringText(IDS_NLU_DAT_WRITE);
    case Status::kDatReadSeek: return StringText(IDS_NL_DAT_SEEK);
    case Status::kDatRead: return StringText(IDS_NL_DAT_READ);
    case Status::kForeignRecord: return StringText(IDS_NLU_FOREIGN_RECORD);
    case Status::kNotListed: return StringText(IDS_NLU_NOT_LISTED);
    case Status::kNodeExists: return StringText(IDS_NLU_NODE_EXISTS);
    case Status::kSysopInsert: return StringText(IDS_NLU_SYSOP_INSERT);
    case Status::kAddressInsert: return StringText(IDS_NLU_ADDRESS_INSERT);
    case Status::kSysopWrite: return StringText(IDS_NLU_SYSOP_WRITE);
    case Status::kAddressWrite: return StringText(IDS_NLU_ADDRESS_WRITE);
    case Status::kSysopDelete: return StringText(IDS_NLU_SYSOP_DELETE);
    case Status::kAddressDelete: return StringText(IDS_NLU_ADDRESS_DELETE);
    case Status::kJournal: return Filled(IDS_NLU_JOURNAL, {NODELIST_JOURNAL});
    case Status::kRecovery: return StringText(IDS_NLU_RECOVERY);
    case Status::kForeignFile: return Filled(IDS_NL_FOREIGN_FILE, {result.detail});
    case Status::kInstallUnfinished: return StringText(IDS_NL_INSTALL_UNFINISHED);
  }
  return "";
}

// ---- The editor's operations ---------------------------------------------------------

namespace {

// Runs a change, putting the duplicate question when it comes to that.
template <typename Run>
NodelistUpdateResult AskingChange(Questions& questions, Run run) {
  NodelistUpdateResult r = run(DuplicateSysop::kAsk);
  if (r.status == Status::kAskDuplicate)
    r = run(questions.Ask(Question::kAddDuplicateSysop) ? DuplicateSysop::kAdd
                                                        : DuplicateSysop::kSkip);
  return r;
}

}  // namespace

NodelistUpdateResult AddNode(NodelistSession& session, std::string_view nodelistDir,
                             const NetAddress& own, NodeRecord* record, Questions& questions) {
  if (record->zone == 0) record->zone = own.zone;
  if (record->net == 0) record->net = own.net;
  return AskingChange(questions, [&](DuplicateSysop d) {
    return session.AddNodeRecord(nodelistDir, record, d);
  });
}

NodelistUpdateResult UpdateNode(NodelistSession& session, std::string_view nodelistDir,
                                NodeRecord* record, Questions& questions) {
  return AskingChange(questions, [&](DuplicateSysop d) {
    return session.UpdateNodeRecord(nodelistDir, record, d);
  });
}

NodelistUpdateResult DeleteNode(NodelistSession& session, std::string_view nodelistDir,
                                const NodeRecord& record) {
  return session.DeleteNodeRecord(nodelistDir, record);
}

}  // namespace vnk
