/*
 * Asks before erasing one outbound entry, with a question that spells out the effect, then hands a
 * reference to the entry to the erase operation and turns its outcome into a Reaction.
 */
#include "ui/erase.h"

#include <string>

#include "operations/erase.h"
#include "outbound/outbound_entry.h"
#include "platform/display_text.h"
#include "platform/file_system.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/outcome_shown.h"

namespace vnk {

namespace {

// The entry's file as the question names it: inside a point directory
// with that directory.
std::string ShownName(const OutboundEntry& e) {
  return DisplayText(e.pointDir.empty() ? e.name : JoinPath(e.pointDir, e.name));
}

// What erasing `e` does, for the question.
std::string EraseWhat(const OutboundEntry& e) {
  if (IsListedEntry(e)) {
    // Without a parent the list's name stays empty in the question; the pointer must be tested
    // before ShownName reads through it.
    const std::string list = e.parent != nullptr ? ShownName(*e.parent) : std::string();
    const int text = TypeBits(e.typeWord) == TYPE_ATTACHED_FILE ? IDS_REMOVES_LINE_FROM
                                                                : IDS_REMOVES_REQUEST_LINE;
    return FillText(StringResource(text), {DisplayText(e.listedPath), list});
  }
  const int text = TypeBits(e.typeWord) == TYPE_ATTACH_LIST ? IDS_DELETES_LIST : IDS_DELETES_FILE;
  return FillText(StringResource(text), {ShownName(e)});
}

}  // namespace

Reaction EraseEntry(Program& program, OutboundEntry* entry) {
  // The question text is built while the entry still exists; an answer other than Yes returns
  // before a request is made, so nothing is erased.
  if (ShowMessageDetail(program, HWND_DESKTOP, nullptr, MSG_ARE_YOU_SURE,
                        MB_YESNO | MB_ICONQUESTION, EraseWhat(*entry)) != MBID_YES)
    return Reaction::None();
  EraseRequest request;
  request.entries.push_back(RefOf(*entry));
  OutboundEntry* const entries[] = {entry};
  return Conclude(program, entries, EraseEntries(OperationsOf(program), request));
}

}  // namespace vnk
