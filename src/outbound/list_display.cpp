/*
 * Connects the outbound entries with the rows of the list view. CreateRecord points a row's cells
 * at text buffers, mostly inside the record itself; the display pass then filters the entries,
 * fills the cells that depend on their neighbours and inserts the rows. The view holds pointers to
 * records that live inside the entries, so a row has to leave the view before its entry is freed.
 * The functions share outboundList, the configuration and the one view without locking.
 */
#include "outbound/list_display.h"

#include <cstdio>
#include <string>

#include "core/address.h"
#include "outbound/column_text.h"
#include "outbound/outbound_list.h"
#include "platform/platform.h"
#include "platform/ui.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"
#include "core/messages.h"

namespace vnk {

const ListColumn kOutboundColumns[6] = {
    {"Address", ColumnAlign::kRight}, {"Type", ColumnAlign::kLeft},
    {"Date", ColumnAlign::kCenter},   {"Time", ColumnAlign::kCenter},
    {"ObjSize", ColumnAlign::kRight}, {"File Name/Path", ColumnAlign::kLeft},
};

namespace {

// The address rule for one visible entry: empty when the last entry that
// showed its address has the same net and node, else the address text (and
// this entry is the one the following ones are compared with).
void ShowAddressOnce(OutboundEntry* e, const OutboundEntry** lastShown) {
  EntryRecord* r = e->record;
  const OutboundEntry* last = *lastShown;
  if (last != nullptr && last->address.net == e->address.net &&
      last->address.node == e->address.node) {
    // lastShown stays at the first entry of the run; later ones have the same net and node, so
    // comparing with it is enough.
    r->cells[COLUMN_ADDRESS] = nullptr;
  } else {
    r->cells[COLUMN_ADDRESS] = r->addressText;
    *lastShown = e;
  }
}

}  // namespace

namespace {
bool listViewCreated = false;
}

void InitListColumns() {
  UI().List().SetColumns(kOutboundColumns, kListColumnCount);
  listViewCreated = true;
}

bool ListViewCreated() { return listViewCreated; }

void ResetListViewCreated() { listViewCreated = false; }

void SetListTitle() {
  std::string dir = ConfigText(config.outboundDir);
  // snprintf cuts a title longer than 399 characters, so a very long directory is shown shortened.
  char title[400];
  snprintf(title, sizeof title, "Local Address: %u:%u/%u\nOutbound Zone: %u  Dir: %s",
           config.ownAddress.zone, config.ownAddress.net, config.ownAddress.node, currentZone,
           dir.c_str());
  UI().List().SetTitle(title);
}

EntryRecord* CreateRecord(OutboundEntry* entry) {
  // The row is part of the entry, not a separate allocation, and goes when the entry goes.
  EntryRecord* r = &entry->recordStorage;
  entry->record = r;
  r->owner = entry;
  FormatAddressText(entry->address, r->addressText);
  r->cells[COLUMN_ADDRESS] = r->addressText;
  r->cells[COLUMN_TYPE] = nullptr;
  r->cells[COLUMN_DATE] = r->dateText;
  r->cells[COLUMN_TIME] = r->timeText;
  r->cells[COLUMN_SIZE] = r->sizeText;
  r->cells[COLUMN_NAME] =
      IsListedEntry(*entry) ? entry->listedPath.c_str() : entry->shownName.c_str();
  return r;
}

void SetAddressText(OutboundEntry* entry) {
  // The cell points at this buffer, so a row that shows its address has the new text at the next
  // repaint.
  if (entry->record != nullptr) FormatAddressText(entry->address, entry->record->addressText);
}

bool IsEntryVisible(const OutboundEntry& entry) {
  uint32_t t = TypeBits(entry.typeWord);
  if ((t & FILTERABLE_TYPES) == 0) return true;
  if ((t & config.fileFilter) != 0) return true;
  // With the ArcMail bit off in fileFilter, a bundle of 0 bytes is hidden and one of 1 byte is
  // shown.
  return t == TYPE_ARCMAIL && entry.size > 0;
}

void ShowOutboundList(std::optional<NetAddress> node) {
  ListView& view = UI().List();
  view.RemoveAll();
  const OutboundEntry* lastShown = nullptr;
  ListRecord* picked = nullptr;
  for (OutboundEntry* e = outboundList.front(); e != nullptr; e = e->next) {
    EntryRecord* r = e->record;
    if (r == nullptr || !IsEntryVisible(*e)) continue;
    // Runs after the visibility test, so a hidden entry never breaks or starts a run: 5/1, hidden
    // 5/2, 5/1 shows the address once.
    ShowAddressOnce(e, &lastShown);
    r->cells[COLUMN_TYPE] = e->typeName;
    view.InsertAtEnd(r);
    if (node && picked == nullptr && e->address.net == node->net && e->address.node == node->node)
      picked = r;
  }
  if (picked != nullptr) view.Pick(picked);
  if (view.Count() == 0) {
    ShowMessage(HWND_DESKTOP, nullptr, MSG_NO_MATCHING_FILES, MB_OK | MB_INFORMATION);
  }
  view.Invalidate();
  view.Focus();
  view.Show();
}

void RecomputeShownAddresses() {
  // Starts again from the top of the list: when the first entry of a run has been removed, the
  // next visible one takes over the address.
  const OutboundEntry* lastShown = nullptr;
  for (OutboundEntry* e = outboundList.front(); e != nullptr; e = e->next) {
    if (e->record != nullptr && IsEntryVisible(*e)) ShowAddressOnce(e, &lastShown);
  }
}

void RemoveEntry(OutboundEntry* entry) {
  // Must come before Unlink, which frees the record the view points at. A viewSlot of -1 means the
  // row is not in the view, as for a filtered entry.
  if (entry->record != nullptr && entry->record->viewSlot != -1) UI().List().Remove(entry->record);
  outboundList.Unlink(entry);  // freed here, with its row
}

void ClearOutboundList() {
  ListView& view = UI().List();
  // The rows go first, while the entries that hold them still exist.
  view.RemoveAll();
  view.Invalidate();
  outboundList.Clear();
}

}  // namespace vnk
