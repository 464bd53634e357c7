#include "operations/cleanup.h"

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/address.h"
#include "core/entry_types.h"
#include "operations/entry_files.h"
#include "operations/erase.h"
#include "operations/node_lock.h"
#include "operations/temporaries.h"
#include "outbound/busy_flag.h"
#include "outbound/flow_line.h"
#include "outbound/list_text.h"
#include "outbound/outbound_list.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr int kTitle = IDS_ERASE_ERROR_TITLE;

// Net, node and point: one busy flag.
using NodeKey = std::tuple<uint16_t, uint16_t, uint16_t>;
NodeKey KeyOf(const NetAddress& a) { return NodeKey(a.net, a.node, a.point); }

// What an entry the last scan found for a clean-up is now, judged again
// while its node's flag is held: the mailer or a tosser may have changed
// the node's files since.
enum class Verdict { kErase, kKeep, kUnreadable };

// A stale flag of the last scan, judged again now and removed while it is
// stale and the file judged; kept when it is not stale any more (or the
// mailer has put a flag of its own there).
ItemStatus RemoveStaleEntry(const OperationContext& context, const EntryRef& e, size_t index,
                            bool* kept, Outcome* outcome) {
  const std::string path = OnDiskPath(context.fs, RefDirectory(context, e), e.name);
  NodeFlag flag;
  FsStatus st;
  if (!JudgeFlagAt(context.fs, path, int64_t(context.clock.Now()), context.flags, &flag, &st)) {
    if (st.code() == FsCode::kNotFound) {  // gone since: what was asked for
      outcome->AddEntry(index, ItemStatus::kDone).change = EntryOutcome::Change::kRemoved;
      return ItemStatus::kDone;
    }
    Notice& n = outcome->Tell(MSG_STALE_FLAG_NOT_REMOVED, kTitle);
    n.failure = Failure(FileOp::kRemove, path, st);
    outcome->AddEntry(index, ItemStatus::kFailed).failure = n.failure;
    return ItemStatus::kFailed;
  }
  if (flag.link || !flag.verdict.stale()) {
    *kept = true;
  } else if (st = RemoveStaleFlag(context.fs, flag); st || st.code() == FsCode::kNotFound) {
    outcome->AddEntry(index, ItemStatus::kDone).change = EntryOutcome::Change::kRemoved;
    return ItemStatus::kDone;
  } else if (st.code() == FsCode::kBusy) {
    *kept = true;
  } else {
    Notice& n = outcome->Tell(MessageFor(MSG_STALE_FLAG_NOT_REMOVED, st), kTitle);
    n.failure = Failure(FileOp::kRemove, path, st);
    outcome->AddEntry(index, ItemStatus::kFailed).failure = n.failure;
    return ItemStatus::kFailed;
  }
  outcome->AddEntry(index, ItemStatus::kSkipped);
  outcome->followUp.And(FollowUp::Kind::kRescan);  // shows the flag as it is now
  return ItemStatus::kSkipped;
}

// A listed file is missing when no file is there by its path, nor by the
// path behind a prefix a mailer writes ("#" "^" "~", and "@" "-" "!").
bool ListedFileThere(FileSystem& fs, const std::string& line) {
  FileInfo info;
  if (fs.GetInfo(line, &info) && !info.isDirectory) return true;
  const std::string_view path = FlowLinePath(line);
  return path.size() != line.size() && fs.GetInfo(std::string(path), &info) && !info.isDirectory;
}

// True when a line of the list text `bytes` names a file: one that is not
// blank.  A list of blank lines (as "\r\n\r\n") sends nothing, and the
// scan shows it without lines.
bool NamesAFile(std::string_view bytes) {
  const ListText text = SplitListText(bytes);
  for (const ListLine& line : text.lines)
    if (!IsBlankListLine(line.Content(bytes))) return true;
  return false;
}

Verdict JudgeAgain(const OperationContext& context, const EntryRef& e, FileFailure* failure) {
  switch (TypeBits(e.typeWord)) {
    case TYPE_ATTACH_LIST: {
      // One that cannot be read is not known to be empty; one may have got
      // lines since the scan.
      std::string bytes;
      FsStatus st;
      const std::string path = OnDiskPath(context.fs, RefDirectory(context, e), e.name);
      if (ReadWholeFile(context.fs, path, &bytes, ENTRY_FILE_READ_LIMIT, &st) != ReadResult::kRead) {
        *failure = Failure(FileOp::kRead, path, st);
        return Verdict::kUnreadable;
      }
      return NamesAFile(bytes) ? Verdict::kKeep : Verdict::kErase;
    }
    case TYPE_ATTACHED_FILE:
      return ListedFileThere(context.fs, e.listedPath) ? Verdict::kKeep : Verdict::kErase;
    default:
      return Verdict::kErase;
  }
}

// The class an entry belongs to by what the scan saw of it (0: none): a
// no-connect counter, an ArcMail bundle of 0 bytes, an Other file (a
// mailer's call lock is a type of its own, never "other"), a listed file
// the scan did not find (not one that is there but is no file: a FIFO, a
// device), an attach list, a flag the scan found stale.  Nothing that is a
// symbolic link (a listed entry: whose list is one).
unsigned ClassOf(uint32_t typeWord, uint64_t size, ListedState state, LinkKind link,
                 uint8_t staleFlag) {
  if (link != LinkKind::kNone) return 0;  // never through a link, nor the link itself
  switch (TypeBits(typeWord)) {
    case TYPE_BUSY:
    case TYPE_CALL_BUSY: return staleFlag != 0 ? unsigned(CLEAN_STALE_FLAGS) : 0u;
    case TYPE_NO_CONNECT: return CLEAN_NO_CONNECT;
    case TYPE_ARCMAIL: return size == 0 ? unsigned(CLEAN_TRUNC_ARCMAIL) : 0u;
    case TYPE_OTHER: return CLEAN_OTHER;
    case TYPE_ATTACHED_FILE: return state == ListedState::kMissing ? unsigned(CLEAN_MISSING) : 0u;
    case TYPE_ATTACH_LIST: return CLEAN_EMPTY_FIAT;
    default: return 0;
  }
}

unsigned ClassOf(const EntryRef& e) {
  return ClassOf(e.typeWord, e.size, e.state, e.link, e.staleFlag);
}

// A candidate of `classes`, whatever the state of the run: an attach list
// too when its lines may go, which leaves it empty.
bool Candidate(const OutboundEntry& e, unsigned classes) {
  const LinkKind link = IsListedEntry(e) && e.parent != nullptr ? e.parent->link : e.link;
  const unsigned of = ClassOf(e.typeWord, e.size, e.state, link, e.staleFlag);
  if (of == CLEAN_EMPTY_FIAT) return (classes & (CLEAN_MISSING | CLEAN_EMPTY_FIAT)) != 0;
  if (of == CLEAN_MISSING && e.parent == nullptr) return false;
  return (classes & of) != 0;
}

// What came of one erase the passes asked for.
struct Tried {
  ItemStatus status = ItemStatus::kFailed;
  bool kept = false;  // not a candidate any more: its list's other lines are
};

// The passes of a clean-up over `request`, as long as the last pass tried
// an erase: `erase(i)` erases candidate i and says what came of it.  A
// line goes only while its list is not spared; a list once no line of it
// is left; an entry not erased is marked, and its list with it (unless it
// was kept), so that no later pass tries them.
template <typename EraseFn>
void RunPasses(const CleanupRequest& request, EraseFn erase) {
  const unsigned classes = request.classes;
  const size_t n = request.entries.size();
  std::vector<bool> gone(n, false), mark(n, false);
  std::vector<size_t> linesLeft(n, 0);
  for (size_t i = 0; i < n; ++i) linesLeft[i] = request.entries[i].lines;
  auto listOf = [&](size_t i) { return i < request.listOf.size() ? request.listOf[i] : -1L; };
  auto qualifies = [&](size_t i) {
    const EntryRef& e = request.entries[i];
    const unsigned of = ClassOf(e);
    if ((classes & of) == 0) return false;
    if (of == CLEAN_MISSING) return listOf(i) >= 0 && !mark[size_t(listOf(i))];
    if (of == CLEAN_EMPTY_FIAT) return linesLeft[i] == 0;
    return true;
  };
  bool tried = true;
  while (tried) {
    tried = false;
    for (size_t i = 0; i < n; ++i) {
      if (gone[i] || mark[i] || !qualifies(i)) continue;
      tried = true;
      const Tried result = erase(i);
      const long list = listOf(i);
      if (result.status == ItemStatus::kDone) {
        gone[i] = true;
        if (list >= 0 && linesLeft[size_t(list)] > 0) --linesLeft[size_t(list)];
        // A list's lines go with it.
        if (TypeBits(request.entries[i].typeWord) == TYPE_ATTACH_LIST)
          for (size_t j = i + 1; j < n && listOf(j) == long(i); ++j) gone[j] = true;
        continue;
      }
      mark[i] = true;
      if (!result.kept && list >= 0) mark[size_t(list)] = true;
    }
  }
}

// The last notice of a clean-up: how many files and lines went, the nodes
// skipped as busy, how many entries were not removed (each told of
// before) or kept because they changed since the scan.
Notice Summary(const CleanupRequest& request, const Outcome& outcome) {
  size_t files = 0, lines = 0, failed = 0, kept = 0;
  for (const EntryOutcome& e : outcome.entries) {
    if (e.status == ItemStatus::kDone) {
      ++(request.entries[e.entry].listed() ? lines : files);
    } else if (e.status == ItemStatus::kFailed) {
      ++failed;
    } else if (e.status == ItemStatus::kSkipped) {
      ++kept;
    }
  }
  std::string busy;
  for (const NodeOutcome& node : outcome.nodes) {
    if (node.status != ItemStatus::kBusy) continue;
    if (!busy.empty()) busy += ", ";
    busy += FormatAddressWithPoint(node.node);
  }
  Notice n;
  n.message = MSG_CLEANUP_DONE;
  n.title = IDS_CLEANUP_TITLE;
  n.severity = Severity::kInformation;
  auto line = [&n](int label, const std::string& value) {
    if (!n.detail.empty()) n.detail += '\n';
    n.detail += StringResource(label);
    n.detail += value;
  };
  line(IDS_FILES_REMOVED, std::to_string(files));
  line(IDS_LINES_REMOVED, std::to_string(lines));
  if (!busy.empty()) line(IDS_NODES_BUSY, busy);
  if (failed > 0) line(IDS_NOT_REMOVED, std::to_string(failed));
  if (kept > 0) line(IDS_KEPT_CHANGED, std::to_string(kept));
  return n;
}

// The Other clean-up takes the temporaries killed rewrites left too (they
// are in no list, so neither in its question nor in its summary); a
// removal that failed is told of.
void SweepTemporariesTelling(const OperationContext& context, const CleanupRequest& request,
                             Outcome* outcome) {
  if ((request.classes & CLEAN_OTHER) == 0) return;
  const TemporariesSwept swept = SweepTemporaries(context, request.temporaryDirs);
  for (const FileFailure& failure : swept.failures)
    outcome->Tell(MSG_ERASE_FAILED, kTitle).failure = failure;
}

}  // namespace

CleanupRequest MakeCleanupRequest(const OutboundList& list, unsigned classes,
                                  std::vector<OutboundEntry*>* entries,
                                  const std::function<bool(const OutboundEntry&)>& admit) {
  CleanupRequest request;
  request.classes = classes;
  std::unordered_map<const OutboundEntry*, long> place;
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (!Candidate(*e, classes)) continue;
    long of = -1;
    if (IsListedEntry(*e)) {
      auto it = place.find(e->parent);
      if (it == place.end()) continue;
      of = it->second;
    } else if (admit && !admit(*e)) {
      continue;
    } else if (TypeBits(e->typeWord) == TYPE_ATTACH_LIST) {
      place[e] = long(request.entries.size());
    }
    request.entries.push_back(RefOf(*e));
    request.listOf.push_back(of);
    if (entries != nullptr) entries->push_back(e);
  }
  return request;
}

CleanupPlan PlanCleanup(const CleanupRequest& request) {
  CleanupPlan plan;
  RunPasses(request, [&](size_t i) {
    (request.entries[i].listed() ? plan.lines : plan.files).push_back(i);
    return Tried{ItemStatus::kDone, false};
  });
  return plan;
}

Outcome Cleanup(const OperationContext& context, const CleanupRequest& request) {
  Outcome outcome;
  outcome.followUp.And(FollowUp::Kind::kRepaint);
  if (PlanCleanup(request).empty()) {
    SweepTemporariesTelling(context, request, &outcome);
    outcome.Tell(MSG_CLEANUP_NOTHING, IDS_CLEANUP_TITLE, Severity::kInformation);
    return outcome;
  }
  std::set<NodeKey> refused;  // nodes whose flag could not be taken: told of once
  RunPasses(request, [&](size_t i) {
    const EntryRef& e = request.entries[i];
    Tried result;
    if (ClassOf(e) == CLEAN_STALE_FLAGS) {
      result.status = RemoveStaleEntry(context, e, i, &result.kept, &outcome);
      return result;
    }
    if (!EraseTakesNodeFlag(e)) {
      result.status = EraseEntryHeld(context, e, i, &outcome);
      return result;
    }
    if (refused.count(KeyOf(e.address)) != 0) {
      outcome.AddEntry(i, outcome.Node(e.address).status);  // its node was refused
      return result;
    }
    const std::string titleNode = FormatAddress(e.address);
    NodeLock lock(context);
    LockRefusal refusal;
    if (!lock.Take(RefFlagDirectory(context, e), e.address, &refusal)) {
      refused.insert(KeyOf(e.address));
      TellRefused(&outcome, refusal, kTitle, titleNode);
      const ItemStatus s = refusal.busy() ? ItemStatus::kBusy : ItemStatus::kFailed;
      outcome.AddEntry(i, s).failure = refusal.failure;
      outcome.Node(e.address) = NodeOutcome{e.address, s, refusal.failure};
      return result;
    }
    FileFailure failure;
    switch (JudgeAgain(context, e, &failure)) {
      case Verdict::kErase:
        result.status = EraseEntryHeld(context, e, i, &outcome);
        break;
      case Verdict::kKeep:
        result.kept = true;
        outcome.AddEntry(i, ItemStatus::kSkipped);
        outcome.followUp.And(FollowUp::Kind::kRescan);  // shows the entry as it is now
        break;
      case Verdict::kUnreadable: {
        Notice& notice = outcome.Tell(MSG_OPEN_FAILED, kTitle, Severity::kPlain);
        notice.titleNode = titleNode;
        notice.failure = failure;
        outcome.AddEntry(i, ItemStatus::kFailed).failure = failure;
        break;
      }
    }
    ReleaseTelling(&lock, &outcome, kTitle, titleNode);
    return result;
  });
  SweepTemporariesTelling(context, request, &outcome);
  outcome.notices.push_back(Summary(request, outcome));
  return outcome;
}

}  // namespace vnk
