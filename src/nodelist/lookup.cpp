/*
 * Turns an operator's address into a verdict, and collects whole runs of nodelist records for the
 * searches. Each search opens a cursor through the session and passes it, with the record the
 * opening already read, to one shared loop that appends to the caller's vector. The two address
 * searches share one walk and differ in how much of the key they give it.
 */
#include "nodelist/lookup.h"

#include "core/address.h"
#include "nodelist/nodelist_keys.h"

namespace vnk {

AddressCheck CheckOperatorAddress(NodelistSession& session, std::string_view nodelistDir,
                                  uint16_t ownZone, std::string_view text) {
  AddressCheck check;
  if (!ParseAddress(text, &check.address)) return check;
  // Done before the lookup, which needs the full address: with own zone 2, 0:5020/100 is looked up
  // as 2:5020/100.
  if (check.address.zone == 0) check.address.zone = ownZone;
  check.lookup = session.FindNodeAddress(nodelistDir, check.address);
  check.found = check.lookup.listed()    ? AddressFound::kListed
                : check.lookup.problem() ? AddressFound::kProblem
                                         : AddressFound::kNotListed;
  return check;
}

namespace {

// Every record of a cursor that opened with `opened` (its first `first`).
NodelistResult ReadAll(NodelistSession& session, NodelistResult opened, const NodeRecord& first,
                       std::unique_ptr<NodelistCursor> cursor, std::vector<FoundNode>* out) {
  if (!opened.listed()) return opened;
  out->push_back(FoundNode{first, opened.storable});
  // Running out of records is the normal end, so the opening's listed result stands unless a later
  // step reports a problem.
  NodelistResult ended = opened;
  for (;;) {
    NodeRecord next;
    const NodelistResult step = session.NextNodeRecord(*cursor, &next);
    if (!step.listed()) {
      if (step.problem()) ended = step;
      break;
    }
    out->push_back(FoundNode{next, step.storable});
  }
  // Both ways out of the loop come through here, and the session takes over the cursor.
  session.CloseNodeCursor(std::move(cursor));
  return ended;
}

NodelistResult WalkAddressKey(NodelistSession& session, std::string_view nodelistDir,
                              const NetAddress& address, uint16_t keyLength,
                              std::vector<FoundNode>* out) {
  const AddressKey key = MakeAddressKey(address.zone, address.net, address.node);
  NodeRecord first;
  std::unique_ptr<NodelistCursor> cursor;
  const NodelistResult opened =
      session.OpenAddressCursor(nodelistDir, key.data(), keyLength, &first, &cursor);
  return ReadAll(session, opened, first, std::move(cursor), out);
}

}  // namespace

NodelistResult FindNodes(NodelistSession& session, std::string_view nodelistDir,
                         const NetAddress& address, std::vector<FoundNode>* out) {
  return WalkAddressKey(session, nodelistDir, address, ADDRESS_KEY_LENGTH, out);
}

NodelistResult FindNet(NodelistSession& session, std::string_view nodelistDir, uint16_t zone,
                       uint16_t net, std::vector<FoundNode>* out) {
  // The shortened key leaves the node out of the match, so the zero node is only filler.
  return WalkAddressKey(session, nodelistDir, NetAddress{zone, net, 0, 0}, ADDRESS_KEY_NET_LENGTH,
                        out);
}

NodelistResult FindSysop(NodelistSession& session, std::string_view nodelistDir,
                         std::string_view name, std::vector<FoundNode>* out) {
  NodeRecord first;
  std::unique_ptr<NodelistCursor> cursor;
  const NodelistResult opened = session.OpenSysopCursor(nodelistDir, name, &first, &cursor);
  return ReadAll(session, opened, first, std::move(cursor), out);
}

}  // namespace vnk
