/*
 * Applies one action (a flavor change, a new address, an erase or an un-orphan) to many entries at
 * once. Each public action gathers what it needs from the operator, gets a confirmation, runs a
 * batch operation and hands the BatchOutcome to Conclude, which unmarks the rows done, shows one
 * summary box and asks for a rescan. All but the erase first stop if every entry is refused.
 * Outcomes name entries by index, so a request has to list them in the order of `entries`.
 */
#include "ui/marked_actions.h"

#include <optional>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/config_record.h"
#include "operations/flavor.h"
#include "operations/readdress.h"
#include "operations/unorphan.h"
#include "platform/display_text.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/outcome_shown.h"
#include "ui/readdress.h"
#include "ui/run_dialog.h"
#include "ui/unorphan.h"

namespace vnk {

namespace {

// The names a confirmation gives of many, and the rows a summary lists of
// one kind, at most.
constexpr size_t kNamesShown = 3;
constexpr size_t kRowsListed = 8;

// What names a row: its file's name, a line's text.
std::string RowName(const OutboundEntry& e) {
  return std::string(IsListedEntry(e) ? e.listedPath : e.name);
}

// "a, b, c" of the first names, "a, b, c and 4 more" of more.
std::string FirstNames(std::span<OutboundEntry* const> entries,
                       const std::vector<size_t>* only = nullptr) {
  std::vector<std::string> names;
  // `only`, when given, holds indexes into `entries`, and both the names and the total are then
  // taken from it.
  const size_t count = only != nullptr ? only->size() : entries.size();
  for (size_t k = 0; k < count && names.size() < kNamesShown; ++k)
    names.push_back(RowName(*entries[only != nullptr ? (*only)[k] : k]));
  std::string text;
  for (const std::string& n : names) {
    if (!text.empty()) text += ", ";
    text += n;
  }
  // With 7 entries, 3 names are gathered and the rest is given as 7 - 3 = 4.
  if (count > names.size())
    text = FillText(StringResource(IDS_MARKED_NAMES_MORE),
                    {text, std::to_string(count - names.size())});
  return text;
}

// 4280, Yes or (under OPT_NO_CONFIRM) without a box.
bool Confirmed(Program& program, const std::string& action,
               std::span<OutboundEntry* const> entries) {
  // This skips the general confirmation only; the merge questions and the re-address warning do
  // not pass through here.
  if (program.config.options & OPT_NO_CONFIRM) return true;
  return ShowMessageWith(program, HWND_DESKTOP, StringResource(IDS_MARKED_TITLE),
                         MSG_MARKED_CONFIRM, MB_YESNO | MB_ICONQUESTION,
                         {action, std::to_string(entries.size()), FirstNames(entries)}) == MBID_YES;
}

// Why a row was not done: what the operation told of it; of a line that
// went as its list did, that list.
std::string Reason(const BatchItem& item, std::span<OutboundEntry* const> entries) {
  // The causes are tried from the most specific to the least: the list the line went with, the
  // first notice told, the bare failure. When none of them is there, the row is reported as not
  // merged.
  if (item.withList)
    return FillText(StringResource(IDS_MARKED_WITH_LIST), {RowName(*entries[*item.withList])});
  for (const Notice& n : item.told) {
    const char* text = LoadMessageText(n.message);
    // LoadMessageText may give null, and a std::string must not be built from a null pointer.
    std::string reason = text != nullptr ? text : "";
    if (n.failure) reason += " (" + FailureText(*n.failure) + ")";
    return reason;
  }
  if (item.outcome.failure) return FailureText(*item.outcome.failure);
  return StringResource(IDS_MARKED_NOT_MERGED);
}

void ListRows(std::string* text, std::span<OutboundEntry* const> entries,
              const BatchOutcome& outcome, ItemStatus status) {
  size_t listed = 0, more = 0;
  for (const BatchItem& item : outcome.items) {
    if (item.outcome.status != status) continue;
    // Rows past the limit are only counted: of 10 rows with this status, 8 are listed and `more`
    // ends at 2.
    if (listed == kRowsListed) {
      ++more;
      continue;
    }
    ++listed;
    *text += '\n';
    *text += FillText(StringResource(IDS_MARKED_ITEM),
                      {DisplayText(RowName(*entries[item.outcome.entry])),
                       DisplayText(Reason(item, entries))});
  }
  if (more > 0) *text += '\n' + FillText(StringResource(IDS_MARKED_MORE), {std::to_string(more)});
}

// The one box after the action, the marks of the rows done taken away, and
// the rescan.
Reaction Conclude(Program& program, const char* action, std::span<OutboundEntry* const> entries,
                  const BatchOutcome& outcome) {
  for (const BatchItem& item : outcome.items) {
    // Rows that were busy, failed or skipped keep their marks, so the operator can repeat the
    // action on just those.
    if (item.outcome.status != ItemStatus::kDone) continue;
    program.rows.SetMarked(program.rows.RowOf(entries[item.outcome.entry]), false);
  }
  // The count is compared with the number of entries, not of items, so an entry without a kDone
  // item also turns the box into a warning. A notice about the batch does so even when every row
  // was done.
  const bool allDone =
      outcome.Count(ItemStatus::kDone) == entries.size() && outcome.notices.empty();
  (void)program.ui.MessageBox(HWND_DESKTOP, StringResource(IDS_MARKED_TITLE),
                              MarkedSummaryText(action, entries, outcome),
                              MB_OK | (allDone ? MB_INFORMATION : MB_WARNING), MSG_MARKED_SUMMARY);
  return Reaction::Rescan();
}

// The refusal of the first row when no row can take the action: true when
// every row was refused (and the refusal shown).
template <typename Refusal>
bool AllRefused(Program& program, std::span<OutboundEntry* const> entries, Refusal refusal) {
  // One acceptable entry is enough to go on; refused ones among the rest are then left to the
  // batch operation. The refusal is called once per entry, in order, up to the first one accepted.
  // For an empty set the result is true with nothing shown, which ends the action.
  std::optional<Notice> first;
  for (OutboundEntry* e : entries) {
    std::optional<Notice> refused = refusal(*e);
    if (!refused) return false;
    if (!first) first = refused;
  }
  if (first) ShowNotice(program, *first);
  return true;
}

}  // namespace

// Builds the summary from the top down: the done count out of all entries, then the busy, failed
// and skipped parts, each present only if it has something to tell, and last the notices about the
// batch as a whole. Notices about a single row appear beside that row, through Reason.
std::string MarkedSummaryText(const char* action, std::span<OutboundEntry* const> entries,
                              const BatchOutcome& outcome) {
  std::string text = FillText(
      LoadMessageText(MSG_MARKED_SUMMARY),
      {action, std::to_string(outcome.Count(ItemStatus::kDone)), std::to_string(entries.size())});
  // busyNodes can name a node while no item is counted busy, so either one brings up the line.
  if (const size_t busy = outcome.Count(ItemStatus::kBusy);
      busy > 0 || !outcome.busyNodes.empty()) {
    std::string nodes;
    for (const NetAddress& n : outcome.busyNodes) {
      if (!nodes.empty()) nodes += ", ";
      nodes += FormatAddressWithPoint(n);
    }
    text += '\n' + FillText(StringResource(IDS_MARKED_BUSY), {std::to_string(busy), nodes});
  }
  if (const size_t failed = outcome.Count(ItemStatus::kFailed); failed > 0) {
    text += '\n' + FillText(StringResource(IDS_MARKED_FAILED), {std::to_string(failed)});
    ListRows(&text, entries, outcome, ItemStatus::kFailed);
  }
  if (const size_t skipped = outcome.Count(ItemStatus::kSkipped); skipped > 0) {
    text += '\n' + FillText(StringResource(IDS_MARKED_NOT_CHANGED), {std::to_string(skipped)});
    ListRows(&text, entries, outcome, ItemStatus::kSkipped);
  }
  for (const Notice& n : outcome.notices) {
    const char* message = LoadMessageText(n.message);
    text += '\n';
    text += message != nullptr ? message : "";
    if (n.failure) text += '\n' + FailureText(*n.failure);
  }
  return text;
}

Reaction ChangeMarkedFlavor(Program& program, std::span<OutboundEntry* const> entries,
                            uint32_t flavor) {
  // A flavor that matches none of the tests gets the Normal caption.
  const char* action = StringResource(flavor == FLAVOR_CRASH       ? IDS_POPUP_CRASH
                                      : flavor == FLAVOR_DIRECT    ? IDS_POPUP_DIRECT
                                      : flavor == FLAVOR_HOLD      ? IDS_POPUP_HOLD
                                      : flavor == FLAVOR_LEAVE     ? IDS_POPUP_LEAVE
                                      : flavor == FLAVOR_IMMEDIATE ? IDS_POPUP_IMMEDIATE
                                                                   : IDS_POPUP_NORMAL);
  auto refusal = [](const OutboundEntry& e) -> std::optional<Notice> {
    const uint32_t type = TypeBits(e.typeWord);
    // No notice means the entry can take the action; only packets and attach lists can.
    if (type == TYPE_PACKET || type == TYPE_ATTACH_LIST) return std::nullopt;
    Notice n;
    n.message = MSG_NOT_BUNDLE_OR_LIST;
    n.title = IDS_FLAVOR_ERROR_TITLE;
    return n;
  };
  if (AllRefused(program, entries, refusal)) return Reaction::None();
  if (!Confirmed(program, action, entries)) return Reaction::None();
  FlavorRequest request;
  request.flavor = flavor;
  for (OutboundEntry* e : entries)
    request.items.push_back(FlavorItemOf(program.outboundList, *e, flavor));
  // This call and MergesNeeded take the whole request, so they come after the loop that fills it.
  LinkMergeTargets(&request);
  bool mergeAll = false;
  if (const std::vector<size_t> merges = MergesNeeded(request); !merges.empty()) {
    const int answer =
        ShowMessageWith(program, HWND_DESKTOP, StringResource(IDS_MARKED_TITLE), MSG_MARKED_MERGE,
                        MB_YESNOCANCEL | MB_ICONQUESTION,
                        {std::to_string(merges.size()), FirstNames(entries, &merges)});
    // One answer covers all merges: Yes sets mergeAll, No carries on with it false, and any other
    // answer, such as Cancel, ends here before ChangeFlavorMany has run.
    if (answer != MBID_YES && answer != MBID_NO) return Reaction::None();
    mergeAll = answer == MBID_YES;
  }
  return Conclude(program, action, entries,
                  ChangeFlavorMany(OperationsOf(program), request, mergeAll));
}

Reaction ReAddressMarked(Program& program, std::span<OutboundEntry* const> entries) {
  ReAddressRequest request;
  for (OutboundEntry* e : entries) request.entries.push_back(RefOf(*e));
  auto refusal = [](const OutboundEntry& e) { return ReAddressRefusal(RefOf(e)); };
  if (AllRefused(program, entries, refusal)) return Reaction::None();
  // The warning is given once for the whole set: the loop leaves after the first entry that calls
  // for it, and anything but OK ends the action.
  for (const EntryRef& ref : request.entries) {
    if (!ReAddressUnsynchs(ref)) continue;
    if (ShowMessage(program, HWND_DESKTOP, StringResource(IDS_READDRESS_WARNING_TITLE),
                    MSG_READDRESS_UNSYNCH, MB_OKCANCEL | MB_WARNING) != MBID_OK)
      return Reaction::None();
    break;
  }
  // The dialog writes the address straight into the request, so request.to is read only after
  // DID_OK.
  DialogNetAddr procedure(program, &request.to);
  if (RunDialog(program, kContainerWindow, DLG_NETADDR, procedure) != DID_OK)
    return Reaction::None();
  // The confirmation names the new address, while the summary at the end uses the bare action
  // name.
  const std::string action =
      FillText(StringResource(IDS_MARKED_READDRESS_TO),
               {StringResource(IDS_POPUP_READDRESS), FormatAddressWithPoint(request.to)});
  if (!Confirmed(program, action, entries)) return Reaction::None();
  // Asked once, after the other rows are done and with no flag held.
  auto mergeThem = [&](const std::vector<size_t>& places) {
    // `places` holds indexes into `entries`, which is the form FirstNames expects. The lambda
    // captures by reference and so must not outlive this call.
    return ShowMessageWith(program, HWND_DESKTOP, StringResource(IDS_MARKED_TITLE),
                           MSG_MARKED_MERGE_READDRESSED, MB_YESNO | MB_ICONQUESTION,
                           {std::to_string(places.size()), FirstNames(entries, &places)}) ==
           MBID_YES;
  };
  return Conclude(program, StringResource(IDS_POPUP_READDRESS), entries,
                  ReAddressMany(OperationsOf(program), request, mergeThem));
}

Reaction EraseMarked(Program& program, std::span<OutboundEntry* const> entries) {
  const char* action = StringResource(IDS_POPUP_ERASE);
  // No refusal is checked beforehand; what could not be erased shows up in the outcome of each
  // item.
  if (!Confirmed(program, action, entries)) return Reaction::None();
  EraseRequest request;
  for (OutboundEntry* e : entries) request.entries.push_back(RefOf(*e));
  return Conclude(program, action, entries, EraseMany(OperationsOf(program), request));
}

Reaction UnOrphanMarked(Program& program, std::span<OutboundEntry* const> entries) {
  UnOrphanRequest request;
  for (OutboundEntry* e : entries)
    request.items.push_back(UnOrphanItemOf(program.outboundList, *e));
  // UnOrphanRefusal needs the request item, but AllRefused passes the entry. As it goes through
  // the entries in order, once each, k stays in step with request.items.
  size_t k = 0;
  auto refusal = [&](const OutboundEntry&) { return UnOrphanRefusal(request.items[k++]); };
  if (AllRefused(program, entries, refusal)) return Reaction::None();
  uint32_t flavorWord = 0;
  DialogFlavor procedure(program, &flavorWord);
  if (RunDialog(program, kContainerWindow, DLG_FLAVOR, procedure) != DID_OK)
    return Reaction::None();
  // The dialog yields a flavor word, and FlavorOf converts it to the flavor the request holds.
  request.flavor = FlavorOf(flavorWord);
  const char* action = StringResource(IDS_POPUP_UNORPHAN);
  if (!Confirmed(program, action, entries)) return Reaction::None();
  return Conclude(program, action, entries, UnOrphanMany(OperationsOf(program), request));
}

}  // namespace vnk
