/*
 * Collects nodes and a flavor in a dialog and writes a poll for each node. PollStartOf picks the
 * starting nodes from the rows, and Handle loads them at WM_INITDLG. From then on listed_ and the
 * list box change together, since a selected index is used for both. Ok hands either the field's
 * node or the whole list to PollNodes, which polls, reports, sets reaction_ and closes the dialog
 * if anything was written; RunPollDialog returns that reaction.
 */
#include "ui/poll.h"

#include <string>

#include "core/address.h"
#include "core/network.h"
#include "operations/poll.h"
#include "platform/display_text.h"
#include "program/messages.h"
#include "program/networks.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "program/row_marks.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/address_check.h"
#include "ui/dialog_commands.h"
#include "ui/flavor_buttons.h"
#include "ui/outcome_shown.h"
#include "ui/run_dialog.h"

namespace vnk {

namespace {

// The flavor word of each radio button.
constexpr FlavorButton kPollFlavors[] = {
    {IDC_POLL_NORMAL, FlavorWord(FLAVOR_NORMAL)}, {IDC_POLL_CRASH, FlavorWord(FLAVOR_CRASH)},
    {IDC_POLL_DIRECT, FlavorWord(FLAVOR_DIRECT)}, {IDC_POLL_HOLD, FlavorWord(FLAVOR_HOLD)},
    {IDC_POLL_LEAVE, FlavorWord(FLAVOR_LEAVE)}, {IDC_POLL_IMMEDIATE, FlavorWord(FLAVOR_IMMEDIATE)},
};

constexpr int kNodeFieldLimit = int(NETWORK_ADDRESS_TEXT_MAX);

// True when the entry belongs to a node (a file of no node says "N/A").
bool OfANode(const OutboundEntry& e) {
  // The type is tested first, so these two kinds are refused whatever address they carry.
  const uint32_t t = TypeBits(e.typeWord);
  if (t == TYPE_OTHER || t == TYPE_BAD_ZONE) return false;
  return e.address.net != 0 || e.address.node != 0;
}

}  // namespace

PollStart PollStartOf(Program& program) {
  PollStart start;
  // While the queue is shown, the dialog starts empty.
  if (program.queue.shown()) return start;
  for (const OutboundEntry* e : MarkedEntries(program.rows)) {
    if (!OfANode(*e)) continue;
    bool known = false;
    // The first occurrence keeps its place: marked rows of nodes A, B, A list A, B.
    for (const NetAddress& n : start.listed) known = known || n == e->address;
    if (!known) start.listed.push_back(e->address);
  }
  // Marked rows that all belong to no node leave the field empty as well; the selected row counts
  // only when nothing is marked.
  if (start.listed.empty() && program.rows.markedCount() == 0)
    if (const OutboundEntry* e = EntryOfRow(program.ui.List().Selected());
        e != nullptr && OfANode(*e))
      start.field = NetworkAddressText(program, e->address, program.networks.current);
  return start;
}

std::string DialogPoll::NodeText(const TypedAddress& node) const {
  return NetworkAddressText(program_, node.address, node.network);
}

// The list box and listed_ must grow together, because RemoveSelected applies the box's indexes to
// both.
void DialogPoll::AddToList(Dialog& dialog, const TypedAddress& node) {
  dialog.ListInsert(IDC_POLL_NODE_LIST, NodeText(node));
  listed_.push_back(node);
}

// The field is cleared only after the node is in the list, so a refused or duplicate address stays
// there to be corrected.
bool DialogPoll::AcceptNode(Dialog& dialog) {
  const std::string text = dialog.GetText(IDC_POLL_NODE, kNodeFieldLimit);
  TypedAddress address;
  if (!AcceptNetworkAddress(program_, text, &address)) {
    dialog.SetFocus(IDC_POLL_NODE);
    return false;
  }
  for (const TypedAddress& n : listed_) {
    // The network is part of the comparison, so one address may be listed once for each of two
    // networks.
    if (n.address == address.address && n.network == address.network) {  // a point is not its node
      ShowMessage(program_, dialog.window(), nullptr, MSG_NODE_SELECTED, MB_OK | MB_ERROR);
      dialog.SetFocus(IDC_POLL_NODE);
      return false;
    }
  }
  AddToList(dialog, address);
  dialog.SetText(IDC_POLL_NODE, "");
  dialog.SetFocus(IDC_POLL_NODE);
  return true;
}

void DialogPoll::RemoveSelected(Dialog& dialog) {
  std::vector<int> selected = dialog.ListSelection(IDC_POLL_NODE_LIST);
  if (selected.empty() ||
      ShowMessage(program_, dialog.window(), StringResource(IDS_DELETE_NODES_TITLE),
                  MSG_ARE_YOU_SURE, MB_YESNO | MB_ICONQUESTION) != MBID_YES)
    return;
  // From the last, so that the indexes of the others stay.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    // An index with no counterpart in listed_ is skipped, which keeps the erase within bounds.
    if (*it < 0 || size_t(*it) >= listed_.size()) continue;
    dialog.ListDelete(IDC_POLL_NODE_LIST, *it);
    listed_.erase(listed_.begin() + *it);
  }
}

void DialogPoll::PollNodes(Dialog& dialog, const std::vector<TypedAddress>& nodes) {
  PollRequest request;
  request.flavor = FlavorOf(flavorWord_);
  // A poll goes into the outbound of its address's network; the list shown
  // knows only the network shown, and only it is read again.
  const size_t current = program_.networks.current;
  // Only a node of the network shown is looked up in the outbound list; one of another network
  // keeps its address as typed.
  auto target = [&](const TypedAddress& node, uint32_t flavor) {
    return node.network == current ? PollTargetOf(program_.outboundList, node.address, flavor)
                                   : PollTarget{node.address, false};
  };
  // A single node gets the operation's own notices instead of the summary box. On failure the
  // dialog stays open with its contents unchanged.
  if (nodes.size() == 1) {
    request.nodes.push_back(target(nodes[0], request.flavor));
    const Outcome outcome = Poll(OperationsFor(program_, nodes[0].network), request);
    ShowOutcome(program_, outcome);
    if (outcome.nodes.at(0).status == ItemStatus::kDone) {
      // A poll for another network changes nothing in the list shown, so no reaction is needed.
      reaction_ = nodes[0].network == current ? ReactionOf(outcome.followUp) : Reaction::None();
      dialog.Dismiss(DID_OK);
      return;
    }
    dialog.SetFocus(IDC_POLL_NODE);
    return;
  }
  // Each node on its own, so that what is told belongs to it.
  size_t done = 0;
  // Busy nodes are joined by commas in one line, the others take a line each with a reason. With 5
  // nodes, 3 polled, 1 busy and 1 failed, the summary is filled with 3 and 5, both counts are 1
  // and the box has the warning icon.
  std::string busy, notPolled;
  size_t busyCount = 0, notPolledCount = 0;
  FollowUp followUp;
  for (const TypedAddress& node : nodes) {
    PollRequest one;
    one.flavor = request.flavor;
    one.nodes.push_back(target(node, one.flavor));
    const Outcome outcome = Poll(OperationsFor(program_, node.network), one);
    const NodeOutcome& result = outcome.nodes.at(0);
    if (result.status == ItemStatus::kDone) {
      ++done;
      // Only nodes of the network shown contribute to the follow-up.
      if (node.network == current) followUp.And(outcome.followUp.kind, outcome.followUp.node);
      continue;
    }
    if (result.status == ItemStatus::kBusy) {
      if (busyCount++ > 0) busy += ", ";
      busy += NodeText(node);
      continue;
    }
    ++notPolledCount;
    std::string why;
    // The loop stops after the first notice, so a node's line carries one reason, or none when the
    // outcome has no notice.
    for (const Notice& n : outcome.notices) {
      const char* text = LoadMessageText(n.message);
      why = text != nullptr ? text : "";
      if (n.failure) why += " (" + FailureText(*n.failure) + ")";
      break;
    }
    notPolled += '\n';
    notPolled +=
        FillText(StringResource(IDS_MARKED_ITEM), {NodeText(node), DisplayText(why)});
  }
  std::string text = FillText(LoadMessageText(MSG_POLL_SUMMARY),
                              {std::to_string(done), std::to_string(nodes.size())});
  if (busyCount > 0)
    text += '\n' + FillText(StringResource(IDS_MARKED_BUSY), {std::to_string(busyCount), busy});
  if (notPolledCount > 0)
    text += '\n' + FillText(StringResource(IDS_POLL_NOT_DONE), {std::to_string(notPolledCount)}) +
            notPolled;
  (void)program_.ui.MessageBox(HWND_DESKTOP, StringResource(IDS_POLL_TITLE), text,
                               MB_OK | (done == nodes.size() ? MB_INFORMATION : MB_WARNING),
                               MSG_POLL_SUMMARY);
  // One written poll is enough to close the dialog, even if other nodes failed; with none written
  // it stays open for another try.
  if (done > 0) {
    reaction_ = ReactionOf(followUp);
    dialog.Dismiss(DID_OK);
    return;
  }
  dialog.SetFocus(IDC_POLL_NODE);
}

void DialogPoll::Ok(Dialog& dialog) {
  const std::string text = dialog.GetText(IDC_POLL_NODE, kNodeFieldLimit);
  if (listed_.empty()) {
    // The node of the field alone, as ever: it stays in the field when its
    // poll is refused.
    if (text.empty()) return;
    TypedAddress address;
    if (!AcceptNetworkAddress(program_, text, &address)) {
      dialog.SetFocus(IDC_POLL_NODE);
      return;
    }
    // The node is passed without entering listed_, so after a refusal the list is still empty and
    // OK takes this path again.
    PollNodes(dialog, {address});
    return;
  }
  // A typed node that is refused stops the whole OK, so none of the listed nodes is polled until
  // the field is corrected or emptied.
  if (!text.empty() && !AcceptNode(dialog)) return;
  PollNodes(dialog, listed_);
}

bool DialogPoll::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      // Cleared here so that Cancel, which never reaches PollNodes, leaves no reaction.
      reaction_ = Reaction::None();
      dialog.SetTextLimit(IDC_POLL_NODE, kNodeFieldLimit);
      dialog.SetCheck(IDC_POLL_NORMAL, true);
      // Must match the button checked above, since flavorWord_ otherwise changes only on a click.
      flavorWord_ = FlavorWord(FLAVOR_NORMAL);
      listed_.clear();
      for (const NetAddress& node : start_.listed)
        AddToList(dialog, TypedAddress{node, program_.networks.current});
      dialog.SetText(IDC_POLL_NODE, start_.field);
      dialog.SetFocus(IDC_POLL_NODE);
      return true;
    case DialogMessage::WM_CONTROL:
      if (event.notify == BN_CLICKED) {
        flavorWord_ = ClickedFlavor(kPollFlavors, event.id, flavorWord_);
      } else if (event.notify == LN_ENTER && event.id == IDC_POLL_NODE_LIST) {
        RemoveSelected(dialog);
      }
      return true;
    case DialogMessage::WM_COMMAND:
      if (event.id == IDC_POLL_ACCEPT) {
        // Accept with an empty field does nothing; the result is dropped because AcceptNode has
        // already shown any refusal.
        if (!dialog.GetText(IDC_POLL_NODE, kNodeFieldLimit).empty()) (void)AcceptNode(dialog);
        return true;
      }
      // Commands other than Accept go on to the handler shared with help.
      [[fallthrough]];
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

Reaction RunPollDialog(Program& program, Window owner) {
  // The rows are read before the dialog opens, and the reaction is read only after RunDialog has
  // returned.
  DialogPoll procedure(program, PollStartOf(program));
  RunDialog(program, owner, DLG_POLL, procedure);
  return procedure.reaction();
}

}  // namespace vnk
