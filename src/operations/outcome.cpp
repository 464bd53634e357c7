/*
 * Appends entry records and finds or adds node records for an outcome; a returned reference goes
 * stale once a later addition makes its vector grow.
 */
#include "operations/outcome.h"

namespace vnk {

EntryOutcome& Outcome::AddEntry(size_t index, ItemStatus status) {
  EntryOutcome e;
  e.entry = index;
  e.status = status;
  entries.push_back(std::move(e));
  return entries.back();
}

NodeOutcome& Outcome::Node(const NetAddress& node) {
  for (NodeOutcome& n : nodes)
    if (n.node == node) return n;
  NodeOutcome n;
  n.node = node;
  nodes.push_back(std::move(n));
  return nodes.back();
}

}  // namespace vnk
