/*
 * Turns a row of the scanned outbound list into a plain value, and works out the directories where
 * its file and its node's busy flag lie. RefOf copies what the scan saw, so a reference holds no
 * pointer into the list; the directory functions join it to the context's outbound directory when
 * they are called.
 */
#include "operations/entry_ref.h"

#include "operations/operation_context.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"

namespace vnk {

EntryRef RefOf(const OutboundEntry& entry) {
  EntryRef ref;
  ref.typeWord = entry.typeWord;
  ref.address = entry.address;
  ref.size = entry.size;
  ref.state = entry.state;
  if (IsListedEntry(entry)) {
    ref.listedPath = entry.listedPath;
    ref.lineIndex = entry.lineIndex;
    // Without a parent, listKnown stays false, and EraseLine fails on that before it looks for a
    // file.
    if (const OutboundEntry* list = entry.parent) {
      ref.listKnown = true;
      ref.listName = list->name;
      ref.pointDir = list->pointDir;
      ref.listRewritable = ListCanBeRewritten(*list);
      ref.link = list->link;
    }
    return ref;
  }
  ref.name = entry.name;
  ref.pointDir = entry.pointDir;
  ref.link = entry.link;
  ref.staleFlag = entry.staleFlag;
  // The lines of a list stand directly behind it.
  for (const OutboundEntry* x = entry.next; x != nullptr && x->parent == &entry; x = x->next)
    ++ref.lines;
  return ref;
}

std::string RefDirectory(const OperationContext& context, const EntryRef& entry) {
  if (entry.pointDir.empty()) return context.outboundDir;
  return JoinPath(context.outboundDir, entry.pointDir);
}

std::string FlagDirectory(const OperationContext& context, const NetAddress& address) {
  return AddressDirectory(context.fs, context.outboundDir, address);
}

std::string RefFlagDirectory(const OperationContext& context, const EntryRef& entry) {
  // A point's file lying in the outbound itself has an empty pointDir, so its flag directory has
  // to come from the look-up.
  if (entry.address.point != 0 && !entry.pointDir.empty()) return RefDirectory(context, entry);
  return FlagDirectory(context, entry.address);
}

}  // namespace vnk
