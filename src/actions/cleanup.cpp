#include "actions/cleanup.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "actions/entry_files.h"
#include "actions/erase.h"
#include "actions/node_lock.h"
#include "core/address.h"
#include "core/entry_types.h"
#include "core/messages.h"
#include "outbound/flow_line.h"
#include "outbound/list_text.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "platform/file_system.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

enum : unsigned {
  CLEAN_NO_CONNECT = 1u << 0,
  CLEAN_TRUNC_ARCMAIL = 1u << 1,
  CLEAN_OTHER = 1u << 2,
  CLEAN_MISSING = 1u << 3,
  CLEAN_EMPTY_FIAT = 1u << 4,
  CLEAN_ALL = 0x1F,
};

unsigned ClassesOf(int command) {
  switch (command) {
    case IDM_CLEAN_NO_CONNECT:
      return CLEAN_NO_CONNECT;
    case IDM_CLEAN_TRUNC_ARCMAIL:
      return CLEAN_TRUNC_ARCMAIL;
    case IDM_CLEAN_OTHER:
      return CLEAN_OTHER;
    case IDM_CLEAN_MISSING:
      return CLEAN_MISSING;
    case IDM_CLEAN_EMPTY_FIAT:
      return CLEAN_EMPTY_FIAT;
    case IDM_CLEAN_ALL:
      return CLEAN_ALL;
    default:
      return 0;
  }
}

// A listed file that the last scan did not find (not one that is there
// but is no file: a FIFO, a device).
bool IsMissing(const OutboundEntry& e) { return e.state == ListedState::kMissing; }

bool Qualifies(const OutboundEntry& e, unsigned classes) {
  switch (TypeBits(e.typeWord)) {
    case TYPE_NO_CONNECT:
      return (classes & CLEAN_NO_CONNECT) != 0;
    case TYPE_ARCMAIL:
      return (classes & CLEAN_TRUNC_ARCMAIL) != 0 && e.size == 0;
    case TYPE_OTHER:
      // A mailer's call lock (".csy") is a type of its own, never "other".
      return (classes & CLEAN_OTHER) != 0;
    case TYPE_ATTACHED_FILE:
      // A list that could not be rewritten spares its other lines.
      return (classes & CLEAN_MISSING) != 0 && IsMissing(e) && e.parent != nullptr &&
             !e.parent->cleanupMark;
    case TYPE_ATTACH_LIST:
      return (classes & CLEAN_EMPTY_FIAT) != 0 && (e.next == nullptr || e.next->parent != &e);
    default:
      return false;
  }
}

// Net, node and point: one busy flag.
using NodeKey = std::tuple<uint16_t, uint16_t, uint16_t>;
NodeKey KeyOf(const NetAddress& a) { return NodeKey(a.net, a.node, a.point); }

// What an entry the last scan found for a clean-up is now, judged again
// while its node's flag is held: the mailer or a tosser may have changed
// the node's files since.
enum class Verdict { kErase, kKeep, kUnreadable };

// A listed file is missing when no file is there by its path, nor by the
// path behind a prefix a mailer writes ("#" "^" "~", and "@" "-" "!").
bool ListedFileThere(FileSystem& fs, const std::string& line) {
  FileInfo info;
  if (fs.GetInfo(line, &info) && !info.isDirectory) return true;
  const std::string_view path = FlowLinePath(line);
  return path.size() != line.size() && fs.GetInfo(std::string(path), &info) && !info.isDirectory;
}

Verdict JudgeAgain(Program& program, const std::string& dir, const OutboundEntry& e) {
  switch (TypeBits(e.typeWord)) {
    case TYPE_ATTACH_LIST: {
      // One that cannot be read is not known to be empty; one may have got
      // lines since the scan.
      std::string bytes;
      if (ReadWholeFile(program.fs, OnDiskPath(program.fs, dir, e.name), &bytes) !=
          ReadResult::kRead)
        return Verdict::kUnreadable;
      return SplitListText(bytes).lines.empty() ? Verdict::kErase : Verdict::kKeep;
    }
    case TYPE_ATTACHED_FILE:
      return ListedFileThere(program.fs, std::string(e.listedPath)) ? Verdict::kKeep
                                                                    : Verdict::kErase;
    default:
      return Verdict::kErase;
  }
}

}  // namespace

Reaction RunCleanup(Program& program, int command) {
  if (ShowMessage(program, HWND_DESKTOP, nullptr, MSG_ARE_YOU_SURE, MB_YESNO | MB_ICONQUESTION) !=
      MBID_YES)
    return Reaction::None();
  const unsigned classes = ClassesOf(command);
  OutboundList& list = program.outboundList;
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next) e->cleanupMark = false;
  std::set<NodeKey> refused;  // nodes whose flag could not be taken: reported once
  Reaction reaction = Reaction::Repaint();
  bool tried = true;
  while (tried) {
    tried = false;
    OutboundEntry* e = list.front();
    while (e != nullptr) {
      if (e->cleanupMark || !Qualifies(*e, classes)) {
        e = e->next;
        continue;
      }
      tried = true;
      OutboundEntry* before = e->prev;
      EraseStatus status = EraseStatus::kFailed;
      bool kept = false;  // not a candidate any more: its list's other lines are
      if (!EraseTakesNodeFlag(*e)) {
        EraseResult r = EraseEntryHeld(program, e);
        status = r.status;
        reaction.And(r.reaction);
      } else if (refused.count(KeyOf(e->address)) == 0) {
        char title[160];
        snprintf(title, sizeof title, StringResource(IDS_NODE_BOX_TITLE),
                 StringResource(IDS_ERASE_ERROR_TITLE), FormatAddress(e->address).c_str());
        NodeLock lock(program, title);
        if (lock.Take(EntryFlagDir(program, *e), e->address)) {
          Verdict verdict = JudgeAgain(program, EntryDir(program, *e), *e);
          if (verdict == Verdict::kErase) {
            EraseResult r = EraseEntryHeld(program, e);
            status = r.status;
            reaction.And(r.reaction);
          } else if (verdict == Verdict::kKeep) {
            kept = true;
            reaction.And(Reaction::Rescan());  // shows the entry as it is now
          } else {
            ShowMessage(program, HWND_DESKTOP, title, MSG_OPEN_FAILED, MB_OK);
          }
        } else {
          refused.insert(KeyOf(e->address));
        }
      }
      if (status == EraseStatus::kErased) {
        // Gone, with its lines: go on behind the entry before it.
        e = before != nullptr ? before->next : list.front();
        continue;
      }
      e->cleanupMark = true;
      if (!kept && e->parent != nullptr) e->parent->cleanupMark = true;
      e = e->next;
    }
  }
  return reaction;
}

}  // namespace vnk
