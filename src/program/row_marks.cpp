/*
 * Sets, moves and carries over the marks on rows of the outbound list. A mark lives in its
 * EntryRow and is changed here through OutboundRows::SetMarked, never by writing the flag. Before
 * a new display pass KeepMarks turns marked rows into text keys, and RestoreMarks looks the new
 * rows up by the same keys, so no row or entry pointer has to outlive the pass. Rows without an
 * entry are passed over wherever an entry is needed.
 */
#include "program/row_marks.h"

#include "outbound/outbound_entry.h"
#include "platform/file_system.h"

namespace vnk {

namespace {

// The name a wildcard is matched against.
std::string_view MatchedName(const OutboundEntry& e) {
  if (!IsListedEntry(e) || !e.name.empty()) return e.name;
  std::string_view line = e.listedPath;
  const size_t slash = line.find_last_of('/');
  // The cut at the last slash also drops a leading mark: "^/out/a.zip" gives "a.zip".
  if (slash != std::string_view::npos) return line.substr(slash + 1);
  // A line with no directory: its first character may be a mark ("^", "#").
  if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~' || line[0] == '-' ||
                        line[0] == '@'))
    line.remove_prefix(1);
  return line;
}

bool HasLines(const OutboundEntry& e) {
  const uint32_t type = TypeBits(e.typeWord);
  return type == TYPE_ATTACH_LIST || type == TYPE_REQUEST;
}

}  // namespace

// The zero bytes keep the parts apart, so directory "ab" with name "c" and directory "a" with name
// "bc" get different keys. The first letter keeps a line from matching a file.
std::string MarkKeyOf(const OutboundEntry& e) {
  // Made piece by piece: an assignment of a literal gives GCC 12 a false
  // -Wrestrict (GCC bug 105651).
  std::string key(1, IsListedEntry(e) ? 'L' : 'F');
  if (IsListedEntry(e)) {
    if (e.parent != nullptr) {
      key += e.parent->pointDir;
      key += '\0';
      key += e.parent->name;
    }
    key += '\0';
    key += e.listedPath;
    return key;
  }
  key += e.pointDir;
  key += '\0';
  key += e.name;
  return key;
}

KeptMarks KeepMarks(const OutboundRows& rows) {
  KeptMarks kept;
  kept.directory = rows.directory();
  if (rows.markedCount() == 0) return kept;
  for (size_t i = 0; i < rows.size(); ++i) {
    const EntryRow* r = rows.At(i);
    if (r->marked && r->entry() != nullptr) kept.files.insert(MarkKeyOf(*r->entry()));
  }
  return kept;
}

void RestoreMarks(OutboundRows& rows, const KeptMarks& marks) {
  // Marks are only added here; rows already marked stay so.
  if (marks.files.empty() || marks.directory != rows.directory()) return;
  for (size_t i = 0; i < rows.size(); ++i) {
    EntryRow* r = rows.At(i);
    if (r->entry() != nullptr && marks.files.count(MarkKeyOf(*r->entry())) != 0)
      rows.SetMarked(r, true);
  }
}

void ToggleMark(OutboundRows& rows, EntryRow* row) {
  if (row != nullptr && row->entry() != nullptr) rows.SetMarked(row, !row->marked);
}

std::vector<EntryRow*> LineRowsOf(OutboundRows& rows, const OutboundEntry& list) {
  std::vector<EntryRow*> lines;
  if (!HasLines(list)) return lines;
  // A list's lines stand behind it in the outbound list, before the next
  // entry that is not a line.
  size_t found = 0;
  // Lines that are hidden count in `found` too: with listedCount 3 and one line hidden, the walk
  // ends after three lines and returns two rows.
  for (const OutboundEntry* e = list.next;
       e != nullptr && IsListedEntry(*e) && found < list.listedCount; e = e->next) {
    if (e->parent != &list) continue;
    ++found;
    if (EntryRow* row = rows.RowOf(e)) lines.push_back(row);
  }
  return lines;
}

size_t MarkWithLines(OutboundRows& rows, EntryRow* row) {
  if (row == nullptr || row->entry() == nullptr) return 0;
  // Taken before SetMarked changes the row, so lines in mixed states all end up like the list.
  const bool mark = !row->marked;
  const std::vector<EntryRow*> lines = LineRowsOf(rows, *row->entry());
  rows.SetMarked(row, mark);
  for (EntryRow* line : lines) rows.SetMarked(line, mark);
  return 1 + lines.size();
}

void InvertMarks(OutboundRows& rows) {
  for (size_t i = 0; i < rows.size(); ++i) ToggleMark(rows, rows.At(i));
}

size_t MarkMatching(OutboundRows& rows, std::string_view pattern, bool mark, bool withLines) {
  size_t matched = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    EntryRow* r = rows.At(i);
    if (r->entry() == nullptr || !WildcardMatch(pattern, MatchedName(*r->entry()))) continue;
    rows.SetMarked(r, mark);
    ++matched;
    if (!withLines) continue;
    for (EntryRow* line : LineRowsOf(rows, *r->entry())) rows.SetMarked(line, mark);
  }
  return matched;
}

std::vector<OutboundEntry*> MarkedEntries(OutboundRows& rows) {
  std::vector<OutboundEntry*> entries;
  entries.reserve(rows.markedCount());
  // Stops once every marked entry is found, without walking the remaining rows.
  for (size_t i = 0; i < rows.size() && entries.size() < rows.markedCount(); ++i) {
    EntryRow* r = rows.At(i);
    if (r->marked && r->entry() != nullptr) entries.push_back(EntryOfRow(r));
  }
  return entries;
}

void ClearMarks(OutboundRows& rows) {
  for (size_t i = 0; i < rows.size() && rows.markedCount() > 0; ++i)
    rows.SetMarked(rows.At(i), false);
}

}  // namespace vnk
