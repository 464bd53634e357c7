#include "outbound/list_display.h"

#include <cstdio>
#include <string>

#include "core/config_record.h"
#include "core/context.h"
#include "outbound/column_text.h"
#include "outbound/outbound_list.h"
#include "platform/ui.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The address rule for one visible entry: empty when the last entry that
// showed its address has the same net, node and point, else the address text (and
// this entry is the one the following ones are compared with).
void ShowAddressOnce(OutboundEntry* e, const OutboundEntry** lastShown) {
  EntryRecord* r = e->record;
  const OutboundEntry* last = *lastShown;
  if (last != nullptr && last->address.net == e->address.net &&
      last->address.node == e->address.node && last->address.point == e->address.point) {
    r->addressShown = false;
  } else {
    r->addressShown = true;
    *lastShown = e;
  }
}

}  // namespace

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

void SetListTitle(Context& context) {
  const ConfigRecord& config = context.config;
  std::string dir = ConfigText(config.outboundDir);
  char title[400];
  snprintf(title, sizeof title, StringResource(IDS_LIST_TITLE), config.ownAddress.zone,
           config.ownAddress.net, config.ownAddress.node, context.currentZone, dir.c_str());
  context.ui.List().SetTitle(title);
}

EntryRecord* CreateRecord(OutboundEntry* entry) {
  EntryRecord* r = &entry->recordStorage;
  entry->record = r;
  r->owner = entry;
  FormatAddressText(entry->address, r->addressText);
  r->addressShown = true;
  return r;
}

void SetAddressText(OutboundEntry* entry) {
  if (entry->record != nullptr) FormatAddressText(entry->address, entry->record->addressText);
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
  const OutboundEntry* lastShown = nullptr;
  out.rows.records.reserve(list.size());
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    EntryRecord* r = e->record;
    if (r == nullptr || !IsEntryVisible(*e, fileFilter)) continue;
    ShowAddressOnce(e, &lastShown);
    out.rows.records.push_back(r);
    if (node && out.picked == nullptr && e->address.net == node->net &&
        e->address.node == node->node && e->address.point == node->point)
      out.picked = r;
  }
  return out;
}

size_t ShowOutboundRows(ListView& view, OutboundRows&& rows) {
  view.RemoveAll();
  view.InsertPrepared(std::move(rows.rows));
  if (rows.picked != nullptr) view.Pick(rows.picked);
  size_t shown = view.Count();
  view.Focus();
  view.Show();
  return shown;
}

size_t ShowOutboundList(ListView& view, const OutboundList& list, uint32_t fileFilter,
                        std::optional<NetAddress> node) {
  OutboundRows rows = PrepareOutboundRows(list, fileFilter, node);
  view.MeasurePrepared(&rows.rows);
  return ShowOutboundRows(view, std::move(rows));
}

void RecomputeShownAddresses(const OutboundList& list, uint32_t fileFilter) {
  const OutboundEntry* lastShown = nullptr;
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (e->record != nullptr && IsEntryVisible(*e, fileFilter)) ShowAddressOnce(e, &lastShown);
  }
}

void RemoveEntry(ListView& view, OutboundList& list, OutboundEntry* entry) {
  if (entry->record != nullptr && entry->record->viewSlot != -1) view.Remove(entry->record);
  list.Unlink(entry);  // freed here, with its row
}

void ClearOutboundList(ListView& view, OutboundList& list) {
  view.RemoveAll();
  view.Invalidate();
  list.Clear();
}

}  // namespace vnk
