/*
 * Applies one operation to many outbound entries while taking the busy flag they share once per
 * group. RunByNode groups the entries by flag path, takes a group's lock, hands its entries one at
 * a time to a step through a context that carries the lock, and files each result by the entry's
 * place. The batch functions for erasing, flavor change, re-address and un-orphaning supply the
 * step and say which entries need a flag. Lines whose list is also in the batch are found before
 * the run, passed over during it, and given the list's status by SettleWithLists, which therefore
 * has to come last.
 */
#include "operations/batch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/address.h"
#include "core/questions.h"
#include "operations/node_lock.h"
#include "outbound/busy_flag.h"
#include "outbound/point_dirs.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The flag of `address` in `dir`, as NodeLock takes it.
std::string FlagPath(const std::string& dir, const NetAddress& address) {
  // A point is told apart by its directory, so its flag name has 0 as the high half: point 7 gives
  // BusyFlagName(0, 7), while net 313, node 1042 without a point gives BusyFlagName(313, 1042).
  const uint16_t high = address.point != 0 ? 0 : address.net;
  const uint16_t low = address.point != 0 ? address.point : address.node;
  return JoinPath(dir, BusyFlagName(high, low));
}

// Entries that share one flag. An empty `dir` means that no flag is taken: RunByNode then runs the
// step from the caller's own context.
struct Group {
  std::string dir;
  NetAddress node;
  std::vector<size_t> entries;
};

void NoteBusy(BatchOutcome* batch, const NetAddress& node) {
  for (const NetAddress& n : batch->busyNodes)
    if (n == node) return;
  batch->busyNodes.push_back(node);
}

// Keeps what the operation said of entry `index`.
void Keep(BatchOutcome* batch, size_t index, Outcome&& outcome) {
  BatchItem& item = batch->items[index];
  // The step worked on a request of one entry, so the last outcome is this entry's. When it
  // reported none, the item keeps the status it got in RunByNode.
  if (!outcome.entries.empty()) item.outcome = outcome.entries.back();
  item.outcome.entry = index;
  for (Notice& n : outcome.notices)
    if (n.message != MSG_NODE_BUSY) item.told.push_back(std::move(n));
  for (const NodeOutcome& n : outcome.nodes)
    if (n.status == ItemStatus::kBusy) NoteBusy(batch, n.node);
  if (item.outcome.status == ItemStatus::kDone) batch->followUp.And(FollowUp::Kind::kRescan);
}

// The name `name` takes with `extension`: its part before its first ".".
std::string WithExtension(std::string_view name, const char* extension) {
  // The extension brings its own dot: "01390412.flo" with ".clo" gives "01390412.clo". A name
  // without a dot is kept whole, since find then gives npos.
  return std::string(name.substr(0, name.find('.'))) + extension;
}

// The extension a flavor change gives the item, or null when it has none.
const char* NewExtension(const FlavorItem& item, uint32_t flavor) {
  const uint32_t type = TypeBits(item.entry.typeWord);
  if (type != TYPE_ATTACH_LIST && type != TYPE_PACKET) return nullptr;
  return ExtensionForType(type | FlavorWord(flavor));
}

bool SameFlavor(const FlavorItem& item, const char* extension) {
  const size_t dot = item.entry.name.find('.');
  return dot != std::string::npos && EqualsNoCase(item.entry.name.substr(dot), extension);
}

// For each entry that is a line whose list is in the batch too: the
// list's place.
std::vector<std::optional<size_t>> ListsInBatch(std::span<const EntryRef> refs) {
  // Two passes, because a line may stand before its list in the batch: the first gathers the
  // lists, the second looks up the list of each line.
  std::vector<std::optional<size_t>> withList(refs.size());
  std::unordered_map<std::string, size_t> lists;
  for (size_t j = 0; j < refs.size(); ++j) {
    if (refs[j].listed()) continue;
    const uint32_t type = TypeBits(refs[j].typeWord);
    if (type != TYPE_ATTACH_LIST && type != TYPE_REQUEST) continue;
    lists.try_emplace(refs[j].pointDir + '/' + refs[j].name, j);
  }
  if (lists.empty()) return withList;
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!refs[i].listed() || !refs[i].listKnown) continue;
    auto it = lists.find(refs[i].pointDir + '/' + refs[i].listName);
    if (it != lists.end()) withList[i] = it->second;
  }
  return withList;
}

// Gives each line that went with its list the list's status; `change` is
// what a line of a list done came to.
void SettleWithLists(BatchOutcome* batch, const std::vector<std::optional<size_t>>& withList,
                     EntryOutcome::Change change) {
  // The order of the entries does not matter: ListsInBatch takes as lists just entries that are
  // not listed lines, so this loop never rewrites an outcome it still has to read.
  for (size_t i = 0; i < withList.size(); ++i) {
    if (!withList[i]) continue;
    BatchItem& item = batch->items[i];
    const EntryOutcome& list = batch->items[*withList[i]].outcome;
    // Starting afresh means a list's failure is not copied. If the list at place 2 failed, its
    // line at place 5 gets kFailed, and the details stay with place 2.
    item.outcome = EntryOutcome{};
    item.outcome.entry = i;
    item.outcome.status = list.status;
    item.outcome.change = list.status == ItemStatus::kDone ? change : EntryOutcome::Change::kNone;
    item.told.clear();
    item.withList = withList[i];
  }
}

// The step of an entry that goes with its list: nothing of its own.
template <typename Step>
BatchStep UnlessWithList(const std::vector<std::optional<size_t>>& withList, Step step) {
  // `withList` is captured by reference and must outlive the run; the callers keep it as a local
  // across RunByNode. The empty Outcome leaves the item at its default until SettleWithLists fills
  // it in.
  return [&withList, step](const OperationContext& c, size_t i) {
    if (withList[i]) return Outcome{};
    return step(c, i);
  };
}

}  // namespace

size_t BatchOutcome::Count(ItemStatus status) const {
  size_t n = 0;
  for (const BatchItem& item : items)
    if (item.outcome.status == status) ++n;
  return n;
}

BatchOutcome RunByNode(const OperationContext& context, std::span<const EntryRef> entries,
                       const std::function<bool(size_t)>& takesFlag, const BatchStep& step) {
  BatchOutcome batch;
  batch.items.resize(entries.size());
  // Numbered in advance, because entries refused along with their whole group never pass through
  // Keep.
  for (size_t i = 0; i < entries.size(); ++i) batch.items[i].outcome.entry = i;

  // The groups, in the order of their first entries; entries of no flag
  // each stand alone.
  std::vector<Group> groups;
  std::unordered_map<std::string, size_t> byFlag;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!takesFlag(i)) {
      groups.push_back(Group{std::string(), entries[i].address, {i}});
      continue;
    }
    const std::string dir = RefFlagDirectory(context, entries[i]);
    // The index offered is the one a new group gets when it is pushed right after. Entries of
    // nodes A, B, A make group 0 with entries {0, 2} and group 1 with {1}.
    auto [it, added] = byFlag.try_emplace(ToLowerAscii(FlagPath(dir, entries[i].address)),
                                          groups.size());
    if (added) groups.push_back(Group{dir, entries[i].address, {}});
    groups[it->second].entries.push_back(i);
  }

  for (const Group& group : groups) {
    if (group.dir.empty()) {
      for (size_t i : group.entries) Keep(&batch, i, step(context, i));
      continue;
    }
    NodeLock lock(context);
    LockRefusal refused;
    if (!lock.Take(group.dir, group.node, &refused)) {
      for (size_t i : group.entries) {
        BatchItem& item = batch.items[i];
        // Entries of a busy node carry no notice of their own, as the node is named once for the
        // batch. For another refusal each entry gets the notice, so each row can show why it
        // failed.
        item.outcome.status = refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed;
        item.outcome.failure = refused.failure;
        if (!refused.busy()) {
          Outcome told;
          TellRefused(&told, refused, 0);
          item.told = std::move(told.notices);
        }
      }
      if (refused.busy()) NoteBusy(&batch, refused.node);
      continue;
    }
    // The operation finds the flag already held through this copy of the context. The pointer is
    // good until the end of this turn of the loop, so a step must not keep it.
    OperationContext held = context;
    held.held = &lock;
    for (size_t i : group.entries) Keep(&batch, i, step(held, i));
    Outcome released;
    ReleaseTelling(&lock, &released, 0);
    for (Notice& n : released.notices) batch.notices.push_back(std::move(n));
  }
  return batch;
}

BatchOutcome EraseMany(const OperationContext& context, const EraseRequest& request) {
  const std::vector<EntryRef>& refs = request.entries;
  const std::vector<std::optional<size_t>> withList = ListsInBatch(refs);
  BatchOutcome batch = RunByNode(
      context, refs,
      [&](size_t i) { return !withList[i] && EraseTakesNodeFlag(refs[i]); },
      UnlessWithList(withList, [&](const OperationContext& c, size_t i) {
        EraseRequest one;
        one.entries.push_back(refs[i]);
        return EraseEntries(c, one);
      }));
  SettleWithLists(&batch, withList, EntryOutcome::Change::kRemoved);
  return batch;
}

// Looks at earlier items alone, because RunByNode keeps the request's order inside a group: the
// earlier item's rename has been tried by the time the later one runs. A target the caller has set
// is left as it is.
void LinkMergeTargets(FlavorRequest* request) {
  std::vector<FlavorItem>& items = request->items;
  for (size_t j = 0; j < items.size(); ++j) {
    const char* extension = NewExtension(items[j], request->flavor);
    if (extension == nullptr || items[j].target || SameFlavor(items[j], extension)) continue;
    const std::string name = WithExtension(items[j].entry.name, extension);
    for (size_t i = 0; i < j; ++i) {
      const EntryRef& earlier = items[i].entry;
      if (NewExtension(items[i], request->flavor) == nullptr ||
          SameFlavor(items[i], extension) || earlier.pointDir != items[j].entry.pointDir ||
          !EqualsNoCase(WithExtension(earlier.name, extension), name))
        continue;
      // The file the earlier item's rename makes.
      EntryRef target = earlier;
      // This file need not exist yet, so the name and type word are those it has after the rename;
      // the directory and the rest stay the earlier item's.
      target.name = WithExtension(earlier.name, extension);
      target.typeWord = TypeBits(earlier.typeWord) | FlavorWord(request->flavor);
      items[j].target = target;
      break;
    }
  }
}

// Lets a caller settle the merges before the batch starts and pass the answer on as `mergeAll`.
// Merges between two items of the request show up once LinkMergeTargets has run.
std::vector<size_t> MergesNeeded(const FlavorRequest& request) {
  std::vector<size_t> merges;
  for (size_t i = 0; i < request.items.size(); ++i) {
    const char* extension = NewExtension(request.items[i], request.flavor);
    if (extension != nullptr && request.items[i].target &&
        !SameFlavor(request.items[i], extension))
      merges.push_back(i);
  }
  return merges;
}

BatchOutcome ChangeFlavorMany(const OperationContext& context, const FlavorRequest& request,
                              bool mergeAll) {
  std::vector<EntryRef> refs;
  for (const FlavorItem& item : request.items) refs.push_back(item.entry);
  const std::vector<std::optional<size_t>> withList = ListsInBatch(refs);
  FixedAnswers answers(mergeAll);
  BatchOutcome batch = RunByNode(
      context, refs,
      [&](size_t i) {
        return !withList[i] && NewExtension(request.items[i], request.flavor) != nullptr;
      },
      UnlessWithList(withList, [&](const OperationContext& c, size_t i) {
        FlavorRequest one;
        one.flavor = request.flavor;
        one.items.push_back(request.items[i]);
        return ChangeFlavor(c, one, answers);
      }));
  SettleWithLists(&batch, withList, EntryOutcome::Change::kNone);
  return batch;
}

namespace {

// One pass of a re-address over `entries`: the merges answered `merge`;
// the places of the entries that met a file of their new name go to
// *merges when given.  Entries `withList` names (when it is not empty) go
// with their lists.
BatchOutcome ReAddressPass(const OperationContext& context, std::span<const EntryRef> entries,
                           const NetAddress& to, bool merge, std::vector<size_t>* merges,
                           const std::vector<std::optional<size_t>>& withList) {
  auto alone = [&](size_t i) { return withList.empty() || !withList[i]; };
  return RunByNode(
      context, entries, [&](size_t i) { return alone(i) && !ReAddressRefusal(entries[i]); },
      [&](const OperationContext& c, size_t i) {
        if (!alone(i)) return Outcome{};
        ReAddressRequest one;
        one.to = to;
        one.entries.push_back(entries[i]);
        // Made anew for each entry, so that asked() tells whether this very entry met an existing
        // file. Places are added in the order of the groups, which may differ from the request's.
        FixedAnswers answers(merge);
        Outcome outcome = ReAddress(c, one, answers);
        if (answers.asked() > 0 && merges != nullptr) merges->push_back(i);
        return outcome;
      });
}

// The locks under a batch's never ask: when the new node has flags, they
// are offered here, before any flag is held (a lock that finds them all
// stale asks, and on Yes removes them; the flag it then takes is given back
// at once; what failed goes to *notices).  A new node of another zone's
// outbound that does not exist yet has none.
void OfferNewNodesFlags(const OperationContext& context, const ReAddressRequest& request,
                        std::vector<Notice>* notices) {
  if (context.questions == nullptr || context.held != nullptr) return;
  std::vector<uint16_t> zones;
  for (const EntryRef& entry : request.entries) {
    if (ReAddressRefusal(entry)) continue;
    NetAddress to = request.to;
    // A zone of 0 stands for the entry's own zone. With such a target, entries of zones 2, 2 and 5
    // lead to two checks, one for zone 2 and one for zone 5.
    if (to.zone == 0) to.zone = entry.address.zone;
    if (std::find(zones.begin(), zones.end(), to.zone) != zones.end()) continue;
    zones.push_back(to.zone);
    std::string zoneDir = context.outboundDir;
    if (to.zone != entry.address.zone &&
        !ZoneOutboundDir(context.fs, &zoneDir, to.zone, context.own.zone))
      continue;
    const std::string dir = AddressDirectory(context.fs, zoneDir, to);
    std::vector<NodeFlag> flags;
    if (!FindNodeFlags(context.fs, dir, to.point != 0 ? 0 : to.net,
                       to.point != 0 ? to.point : to.node, int64_t(context.clock.Now()),
                       context.flags, &flags) ||
        flags.empty())
      continue;
    NodeLock lock(context);
    LockRefusal refused;
    Outcome told;
    // The lock is taken for the question it may ask about stale flags, and the flag gained is not
    // needed yet. Refusals other than a failed removal are not told here.
    if (lock.Take(dir, to, &refused)) {
      ReleaseTelling(&lock, &told, 0);
    } else if (refused.failure.op == FileOp::kRemove) {
      TellRefused(&told, refused, 0);  // a stale flag that could not be removed
    }
    for (Notice& n : told.notices) notices->push_back(std::move(n));
  }
}

}  // namespace

BatchOutcome ReAddressMany(const OperationContext& context, const ReAddressRequest& request,
                           const std::function<bool(const std::vector<size_t>&)>& mergeThem) {
  std::vector<Notice> offered;
  OfferNewNodesFlags(context, request, &offered);
  std::vector<size_t> merges;
  const std::vector<std::optional<size_t>> withList = ListsInBatch(request.entries);
  BatchOutcome batch =
      ReAddressPass(context, request.entries, request.to, false, &merges, withList);
  batch.notices.insert(batch.notices.begin(), offered.begin(), offered.end());
  if (merges.empty() || !mergeThem || !mergeThem(merges)) {
    SettleWithLists(&batch, withList, EntryOutcome::Change::kReAddressed);
    return batch;
  }
  // No flag is held at this point, so `mergeThem` could wait for the operator. The second pass
  // gets no list places: lines that go with a list return before ReAddress can ask, so they are
  // never in `merges`.
  std::vector<EntryRef> again;
  for (size_t i : merges) again.push_back(request.entries[i]);
  BatchOutcome merged = ReAddressPass(context, again, request.to, true, nullptr, {});
  for (size_t k = 0; k < merges.size(); ++k) {
    BatchItem& item = batch.items[merges[k]];
    // Result k belongs to place merges[k]: with merges {4, 1}, result 0 replaces item 4, and its
    // entry number is set from 0 back to 4.
    item = std::move(merged.items[k]);
    item.outcome.entry = merges[k];
  }
  for (const NetAddress& node : merged.busyNodes) NoteBusy(&batch, node);
  for (Notice& n : merged.notices) batch.notices.push_back(std::move(n));
  batch.followUp.And(merged.followUp.kind, merged.followUp.node);
  // Settled after the second pass, or lines would take the status their list had before it was
  // merged.
  SettleWithLists(&batch, withList, EntryOutcome::Change::kReAddressed);
  return batch;
}

BatchOutcome UnOrphanMany(const OperationContext& context, const UnOrphanRequest& request) {
  std::vector<EntryRef> refs;
  for (const UnOrphanItem& item : request.items) refs.push_back(item.entry);
  const std::vector<std::optional<size_t>> withList = ListsInBatch(refs);
  // Items that would be refused run without a flag, but still go through the step, so that the
  // refusal is reported.
  BatchOutcome batch = RunByNode(
      context, refs,
      [&](size_t i) { return !withList[i] && !UnOrphanRefusal(request.items[i]); },
      UnlessWithList(withList, [&](const OperationContext& c, size_t i) {
        UnOrphanRequest one;
        one.flavor = request.flavor;
        one.items.push_back(request.items[i]);
        return UnOrphan(c, one);
      }));
  SettleWithLists(&batch, withList, EntryOutcome::Change::kNone);
  return batch;
}

}  // namespace vnk
