// DialogPoll is dialog 1700 "VNK Generate Poll" (Misc -> Poll, Alt+P): the
// nodes to poll and the flavor (radio buttons 1704 Normal, 1705 Crash, 1706
// Direct, 1708 Hold, 1707 Leave).
//
// Nodes: one typed in the field 1702 (checked with AcceptNetworkAddress:
// an address of any network, polled in that network's outbound from its own
// address), or a list of them (2911): Accept (2910) checks the typed node and puts it
// into the list, as the files dialog does (4026 for a node listed already);
// Enter on the list takes the selected nodes out after 4017.  The dialog
// starts with the nodes of the marked rows in the list, or, when no row is
// marked, with the selected row's node in the field (its text selected, so
// that typing replaces it).
//
// OK polls (Poll, operations/poll.h, which says where each poll goes and
// what is told), and ends the dialog with 1 and a rescan at the first node
// polled once a poll was written; else it stays open, the focus on 1702:
//   - one node (the field's, the list empty, or the list's only one): as
//     ever, the operation's notices (4030, 4031, the busy flag's, 4048)
//     each in its box; an empty field and an empty list do nothing, an
//     address AcceptNetworkAddress refuses shows its message;
//   - several (a node typed in the field goes into the list first): one box
//     4283 "Polls written for <n> of <m> nodes" with the nodes found busy and
//     each node not polled with why.
// Cancel ends it with 2.  Boxes have the default title, the summary "VNK
// Generate Poll".
#ifndef VNK_UI_POLL_H_
#define VNK_UI_POLL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/net_address.h"
#include "platform/ui.h"
#include "program/reaction.h"
#include "ui/address_check.h"

namespace vnk {

struct Program;

// What the dialog starts with.
struct PollStart {
  std::string field;            // the node field's text
  std::vector<NetAddress> listed;  // the nodes in the list (of the network shown), zone filled in
};

class DialogPoll : public DialogProcedure {
 public:
  explicit DialogPoll(Program& program, PollStart start = {})
      : program_(program), start_(std::move(start)) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  // What must follow: a rescan at the polled node after a poll, else nothing.
  const Reaction& reaction() const { return reaction_; }
  const std::vector<TypedAddress>& listed() const { return listed_; }

 private:
  void Ok(Dialog& dialog);
  // Puts the node typed into the list; false (the focus on the field) when
  // it is refused.
  bool AcceptNode(Dialog& dialog);
  void AddToList(Dialog& dialog, const TypedAddress& node);
  void RemoveSelected(Dialog& dialog);
  void PollNodes(Dialog& dialog, const std::vector<TypedAddress>& nodes);
  // The node as the list shows it: with its network's name when there are
  // several.
  std::string NodeText(const TypedAddress& node) const;

  Program& program_;
  PollStart start_;
  uint32_t flavorWord_ = 0;
  std::vector<TypedAddress> listed_;  // in the list box's order
  Reaction reaction_;
};

// What the dialog starts with for the program's list: the marked rows'
// nodes (each once, in the order shown), else the selected row's node.
// Rows that belong to no node give none.
PollStart PollStartOf(Program& program);

// Runs DialogPoll owned by `owner` (the main window).
Reaction RunPollDialog(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_POLL_H_
