#include "program/list_display.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/config_record.h"
#include "core/context.h"
#include "outbound/busy_flag.h"
#include "outbound/counter_head.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/column_text.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The most bytes of a File Name/Path cell that says more than a name.
constexpr size_t kMaxNoteText = 255;

// True when the entry's Date, Time and ObjSize come from a file: every file
// of the outbound, and a listed file that was found.
bool HasFileTimes(const OutboundEntry& e) {
  if (!IsListedEntry(e)) return true;
  return TypeBits(e.typeWord) == TYPE_ATTACHED_FILE && e.state == ListedState::kRead;
}

// The word the ObjSize cell shows instead of the size, or null.
const char* StateWord(ListedState state) {
  switch (state) {
    case ListedState::kMissing: return StringResource(IDS_MISSING);
    case ListedState::kNotAFile: return StringResource(IDS_NOT_A_FILE);
    case ListedState::kLineCut: return StringResource(IDS_LINE_CUT);
    case ListedState::kUnreadable: return StringResource(IDS_UNREADABLE);
    case ListedState::kRead:
    case ListedState::kHasCutLine: return nullptr;
  }
  return nullptr;
}

// The name with `note` behind it, at most kMaxNoteText bytes.
std::string_view NameWith(const OutboundEntry& e, std::string_view note, std::string* out) {
  out->assign(e.name);
  out->append(note);
  if (out->size() > kMaxNoteText) out->resize(kMaxNoteText);
  return *out;
}

// What a no-connect counter's head says: " (3 Tries)", or nothing when it
// holds fewer than two bytes.
bool NoConnectNote(std::string_view head, std::string* note) {
  int tries = 0;
  if (!NoConnectTries(head, &tries)) return false;
  char text[32];
  snprintf(text, sizeof text, StringResource(IDS_TRIES), tries);
  note->assign(text);
  return true;
}

// What a connect-counter file's head says: " (1 good, 0 bad) CONNECT/BND",
// or nothing when it holds fewer than five bytes.
bool ConnectTriesNote(std::string_view head, std::string* note) {
  ConnectCounts counts;
  if (!ReadConnectCounts(head, &counts)) return false;
  char text[64];
  snprintf(text, sizeof text, StringResource(IDS_CONNECT_TRIES), counts.good, counts.bad);
  note->assign(text);
  if (counts.comment.empty()) return true;
  note->push_back(' ');
  for (char c : counts.comment)  // text only
    note->push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
  return true;
}

// What a hold file's head says: " (held until 1231114 2213)" in local time,
// or nothing when it holds no number.
bool HoldNote(std::string_view head, std::string* note) {
  int64_t until = 0;
  if (!HeldUntil(head, &until)) return false;
  const time_t t = time_t(until);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return false;
  FileDateTime when;
  when.year = uint16_t(tm.tm_year + 1900);
  when.month = uint8_t(tm.tm_mon + 1);
  when.day = uint8_t(tm.tm_mday);
  when.hour = uint8_t(tm.tm_hour);
  when.minute = uint8_t(tm.tm_min);
  std::string date, clock;
  DateText(when, &date);
  TimeText(when, &clock);
  char text[64];
  snprintf(text, sizeof text, StringResource(IDS_HELD_UNTIL), date.c_str(), clock.c_str());
  note->assign(text);
  return true;
}

// The name and what the file says of itself (outside a link's target).
std::string_view OwnNameCell(const OutboundEntry& e, std::string* out) {
  std::string note;
  bool noted = false;
  switch (TypeBits(e.typeWord)) {
    case TYPE_BUSY:
    case TYPE_CALL_BUSY:
      // " (stale: process 1234 gone, 3 h)"
      if (e.staleFlag != 0) {
        note = " (" + StaleFlagNote(FlagProcess(e.head), (e.staleFlag & STALE_FLAG_PROCESS_GONE) != 0,
                                    int64_t(e.lineIndex)) + ")";
        noted = true;
      }
      break;
    case TYPE_NO_CONNECT: noted = NoConnectNote(e.head, &note); break;
    case TYPE_TRIES: noted = ConnectTriesNote(e.head, &note); break;
    case TYPE_HELD: noted = HoldNote(e.head, &note); break;
    case TYPE_OTHER:
    case TYPE_BAD_ZONE:
      if (!e.pointDir.empty()) {
        *out = JoinPath(e.pointDir, e.name);
        return *out;
      }
      break;
    default: break;
  }
  if (!noted) return e.name;
  return NameWith(e, note, out);
}

// A listed entry's line; a file's name, with where it leads when it is a
// symbolic link: "00FA0007.flo -> /elsewhere/list".
std::string_view NameCell(const OutboundEntry& e, std::string* out) {
  if (IsListedEntry(e)) return e.listedPath;
  const std::string_view own = OwnNameCell(e, out);
  if (e.link == LinkKind::kNone || e.listedPath.empty()) return own;
  char target[kMaxNoteText + 1];
  snprintf(target, sizeof target, StringResource(IDS_LINK_TARGET),
           std::string(e.listedPath).c_str());
  *out = std::string(own) + target;
  return *out;
}

// The address rule for one visible entry: empty when the last entry that
// showed its address has the same net, node and point, else the address
// (and this entry is the one the following ones are compared with).
void ShowAddressOnce(EntryRow* row, const OutboundEntry** lastShown) {
  const OutboundEntry* e = row->entry();
  const OutboundEntry* last = *lastShown;
  if (last != nullptr && last->address.net == e->address.net &&
      last->address.node == e->address.node && last->address.point == e->address.point) {
    row->addressShown = false;
  } else {
    row->addressShown = true;
    *lastShown = e;
  }
}

}  // namespace

std::string_view EntryRow::Cell(int column, CellBuffer& room) const {
  const OutboundEntry* e = entry();
  if (e == nullptr) return std::string_view();
  switch (column) {
    case COLUMN_ADDRESS:
      if (!addressShown) return std::string_view();
      if (BelongsToNoNode(*e)) return StringResource(IDS_NOT_APPLICABLE);
      return AddressText(e->address, &room.text);
    case COLUMN_TYPE: {
      const char* name = TypeName(e->typeWord);
      return name != nullptr ? std::string_view(name) : std::string_view();
    }
    case COLUMN_DATE:
      return HasFileTimes(*e) ? DateText(e->lastWrite, &room.text) : std::string_view();
    case COLUMN_TIME:
      return HasFileTimes(*e) ? TimeText(e->lastWrite, &room.text) : std::string_view();
    case COLUMN_SIZE:
      if (e->link == LinkKind::kLink) return StringResource(IDS_LINK);
      if (e->link == LinkKind::kDangling) return StringResource(IDS_DEAD_LINK);
      if (const char* word = StateWord(e->state)) return word;
      return HasFileTimes(*e) ? SizeText(e->size, &room.text) : std::string_view();
    case COLUMN_NAME:
      return NameCell(*e, &room.text);
    default:
      return std::string_view();
  }
}

EntryRow* OutboundRows::RowOf(const OutboundEntry* entry) {
  if (byEntry_.empty() && !rows_.empty()) {
    byEntry_.reserve(rows_.size());
    for (EntryRow& r : rows_)
      if (r.entry() != nullptr) byEntry_.emplace(r.entry(), &r);
  }
  auto it = byEntry_.find(entry);
  return it != byEntry_.end() ? it->second : nullptr;
}

void OutboundRows::SetMarked(EntryRow* row, bool marked) {
  if (row == nullptr || row->marked == marked) return;
  row->marked = marked;
  const uint64_t bytes = row->entry() != nullptr ? row->entry()->size : 0;
  if (marked) {
    ++marked_;
    markedBytes_ += bytes;
  } else {
    --marked_;
    markedBytes_ -= bytes;
  }
}

std::vector<ListRecord*> SetRowOrder(OutboundRows& rows, std::vector<EntryRow*>&& order) {
  rows.order_ = std::move(order);
  std::vector<ListRecord*> records;
  records.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) records.push_back(rows.At(i));
  // Rows not shown yet go into the view in their new order; what the view
  // measured of them stays true.
  if (!rows.prepared_.records.empty()) rows.prepared_.records = records;
  return records;
}

void InitListColumns(ListView& view) {
  const ListColumn columns[kListColumnCount] = {
      {StringResource(IDS_COLUMN_ADDRESS), ColumnAlign::kRight},
      {StringResource(IDS_COLUMN_TYPE), ColumnAlign::kLeft},
      {StringResource(IDS_COLUMN_DATE), ColumnAlign::kCenter},
      {StringResource(IDS_COLUMN_TIME), ColumnAlign::kCenter},
      {StringResource(IDS_COLUMN_SIZE), ColumnAlign::kRight},
      {StringResource(IDS_COLUMN_NAME), ColumnAlign::kLeft},
  };
  view.SetColumns(columns, kListColumnCount);
}

void SetListTitle(ListView& view, const Context& context) {
  const Network network = context.CurrentNetwork();
  const std::string dir = context.OutboundDir();
  char title[600];
  if (network.name.empty()) {
    const NetAddress& own = network.Main();
    snprintf(title, sizeof title, StringResource(IDS_LIST_TITLE), own.zone, own.net, own.node,
             context.currentZone, dir.c_str());
  } else {
    const std::string own = FormatNetworkAddress(network.Main(), network);
    snprintf(title, sizeof title, StringResource(IDS_LIST_TITLE_NETWORK), own.c_str(),
             network.name.c_str(), context.currentZone, dir.c_str());
  }
  view.SetTitle(title);
}

bool IsEntryVisible(const OutboundEntry& entry, uint32_t fileFilter) {
  uint32_t t = TypeBits(entry.typeWord);
  if ((t & FILTERABLE_TYPES) == 0) return true;
  if ((t & fileFilter) != 0) return true;
  return t == TYPE_ARCMAIL && entry.size > 0;
}

OutboundRows PrepareOutboundRows(const OutboundList& list, uint32_t fileFilter,
                                 std::optional<NetAddress> node) {
  OutboundRows out;
  size_t visible = 0;
  for (const OutboundEntry* e = list.front(); e != nullptr; e = e->next)
    if (IsEntryVisible(*e, fileFilter)) ++visible;
  out.rows_.reserve(visible);
  const OutboundEntry* lastShown = nullptr;
  for (const OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (!IsEntryVisible(*e, fileFilter)) continue;
    EntryRow& r = out.rows_.emplace_back(e);
    ShowAddressOnce(&r, &lastShown);
    if (node && out.picked_ == nullptr && e->address.net == node->net &&
        e->address.node == node->node && e->address.point == node->point)
      out.picked_ = &r;
  }
  out.prepared_.records.reserve(out.rows_.size());
  for (EntryRow& r : out.rows_) out.prepared_.records.push_back(&r);
  return out;
}

size_t ShowOutboundRows(ListView& view, OutboundRows&& rows, OutboundRows* shown) {
  view.RemoveAll();
  *shown = std::move(rows);
  view.InsertPrepared(std::move(shown->prepared_));
  shown->prepared_ = PreparedRows();
  if (shown->picked_ != nullptr) view.Pick(shown->picked_);
  size_t count = view.Count();
  view.Focus();
  view.Show();
  return count;
}

size_t ShowOutboundList(ListView& view, const OutboundList& list, uint32_t fileFilter,
                        std::optional<NetAddress> node, OutboundRows* shown) {
  OutboundRows rows = PrepareOutboundRows(list, fileFilter, node);
  view.MeasurePrepared(&rows.prepared());
  return ShowOutboundRows(view, std::move(rows), shown);
}

void RecomputeShownAddresses(OutboundRows& rows) {
  const OutboundEntry* lastShown = nullptr;
  for (size_t i = 0, n = rows.size(); i < n; ++i) {
    EntryRow* r = rows.At(i);
    if (r->entry() != nullptr) ShowAddressOnce(r, &lastShown);
  }
}

void RemoveEntry(Program& program, OutboundEntry* entry) {
  OutboundRows& rows = program.rows;
  if (EntryRow* row = rows.RowOf(entry)) {
    rows.SetMarked(row, false);
    if (row->viewSlot != -1) program.ui.List().Remove(row);
    row->owner = nullptr;
    rows.byEntry_.erase(entry);
  }
  program.outboundList.Unlink(entry);
}

void ClearOutboundList(Program& program) {
  ListView& view = program.ui.List();
  program.queue.KeepSelected(view.Selected());
  view.RemoveAll();
  view.Invalidate();
  program.queue.Forget();
  program.rows = OutboundRows();
  program.outboundList.Clear();
}

}  // namespace vnk
