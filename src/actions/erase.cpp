/*
 * Erases an outbound entry: for a line of a list, the list's file is rewritten without that line;
 * for other entries the file itself is removed. EraseEntry asks if told to, takes the node's flag
 * where EraseTakesNodeFlag calls for it, and passes on to EraseEntryHeld, which a caller that
 * already holds the flag uses directly. The disk is changed first and the outbound list second, so
 * a failure leaves the entry listed. After kErased the entry has left the list, and callers must
 * not follow its pointer.
 */
#include "actions/erase.h"

#include <string>

#include "actions/entry_files.h"
#include "actions/node_lock.h"
#include "core/messages.h"
#include "program/list_display.h"
#include "outbound/list_text.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

const char* Title() { return StringResource(IDS_ERASE_ERROR_TITLE); }

EraseResult Failed(Reaction reaction = Reaction::None()) {
  return EraseResult{EraseStatus::kFailed, reaction};
}

// The place of a listed entry among its list's lines, blank ones counted.
size_t LineIndex(const OutboundEntry& entry) { return entry.lineIndex; }

EraseResult EraseLine(Program& program, OutboundEntry* entry) {
  const OutboundEntry* list = entry->parent;
  if (list == nullptr) {  // its list has left the outbound list
    ShowMessage(program, HWND_DESKTOP, Title(), MSG_OPEN_FAILED, MB_OK);
    return Failed();
  }
  // A list with a line cut by the scan (longer than any path) is not read
  // whole again, nor rewritten: its lines are not what the list shows.
  if (!ListCanBeRewritten(*list)) {
    ShowMessage(program, HWND_DESKTOP, Title(), MSG_LIST_NOT_REWRITABLE, MB_OK | MB_ERROR);
    return Failed();
  }
  const std::string dir = EntryDir(program, *list);
  const std::string path = OnDiskPath(program.fs, dir, list->name);
  std::string bytes;
  if (ReadWholeFile(program.fs, path, &bytes) != ReadResult::kRead) {
    ShowMessage(program, HWND_DESKTOP, Title(), MSG_OPEN_FAILED, MB_OK);
    return Failed();
  }
  ListText text = SplitListText(bytes);
  size_t index = LineIndex(*entry);
  // The index from the scan is a first guess, used only if the same text still stands there. With
  // lineIndex 3 and an earlier line taken out since, a list of 3 lines fails the size test and the
  // search finds the text at 2. Where the text occurs twice, the search takes the first.
  if (index >= text.lines.size() || text.lines[index].Content(bytes) != entry->listedPath) {
    index = text.lines.size();
    for (size_t i = 0; i < text.lines.size(); ++i) {
      if (text.lines[i].Content(bytes) == entry->listedPath) {
        index = i;
        break;
      }
    }
  }
  if (index == text.lines.size()) {
    ShowMessage(program, HWND_DESKTOP, Title(), MSG_LINE_GONE, MB_OK | MB_ERROR);
    // The line is not in the file any more, so the node is scanned again.
    return Failed(Reaction::Rescan(entry->address));
  }
  if (!program.fs.ReplaceContents(path, WithoutLine(bytes, text.lines[index]))) {
    ShowMessage(program, HWND_DESKTOP, Title(), MSG_WRITE_FAILED, MB_OK | MB_ERROR);
    return Failed();
  }
  RemoveEntry(program, entry);
  return EraseResult{EraseStatus::kErased, Reaction::Repaint()};
}

EraseResult EraseFile(Program& program, OutboundEntry* entry) {
  const std::string dir = EntryDir(program, *entry);
  if (!program.fs.Remove(OnDiskPath(program.fs, dir, entry->name))) {
    ShowMessage(program, HWND_DESKTOP, Title(), MSG_ERASE_FAILED, MB_OK | MB_ERROR);
    return Failed();
  }
  // The entries of its lines stand directly behind it.
  while (entry->next != nullptr && entry->next->parent == entry)
    RemoveEntry(program, entry->next);
  // The list's own entry goes last, as the loop above compares its lines' parent with it.
  RemoveEntry(program, entry);
  return EraseResult{EraseStatus::kErased, Reaction::Repaint()};
}

}  // namespace

bool EraseTakesNodeFlag(const OutboundEntry& entry) {
  switch (TypeBits(entry.typeWord)) {
    case TYPE_BUSY:
    case TYPE_CALL_BUSY:  // the mailer's own lock: taking the flag would fail on it
    case TYPE_OTHER:
    case TYPE_BAD_ZONE:
      return false;
    case TYPE_TICK:
      // A tick with zone, net and node all 0 names no node whose flag could be taken.
      return entry.address.zone != 0 || entry.address.net != 0 || entry.address.node != 0;
    default:
      return true;
  }
}

EraseResult EraseEntryHeld(Program& program, OutboundEntry* entry) {
  if (IsListedEntry(*entry)) return EraseLine(program, entry);
  return EraseFile(program, entry);
}

EraseResult EraseEntry(Program& program, OutboundEntry* entry, bool confirm) {
  if (confirm && ShowMessage(program, HWND_DESKTOP, nullptr, MSG_ARE_YOU_SURE,
                             MB_YESNO | MB_ICONQUESTION) != MBID_YES)
    return EraseResult{EraseStatus::kDeclined, Reaction::None()};
  // Declared at this level so that the lock lives until the erase is done; for types that need no
  // flag, the && below skips Take.
  NodeLock lock(program, Title());
  if (EraseTakesNodeFlag(*entry) && !lock.Take(EntryFlagDir(program, *entry), entry->address))
    return Failed();
  return EraseEntryHeld(program, entry);
}

}  // namespace vnk
