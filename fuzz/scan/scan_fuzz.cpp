// Fuzz target of the outbound scan: the readers of attach lists, file
// requests and no-connect counters, with the display pass over the list
// they make, on an outbound held in memory.
//
// The input is split at each "\n@@\n" into parts:
//   0  an attach list, out/00FA0007.FLO
//   1  a file request, out/00FA0007.REQ
//   2  a no-connect counter, out/00FA0007.$$1
//   3  a second attach list, out/00FA0008.CLO
//   4  names of more files of the outbound, one a line (any bytes)
//   5  two bytes: the progress step (1 + b0 % 16) and after how many
//      calls the progress stops the scan (b1, 0: never)
//   6  a third attach list, out/00FA0009.FLO, made long from a short input:
//      its first byte k, then a unit: the unit without LFs doubled up to k
//      KiB, then the unit (lines longer than the line limit from inputs of
//      a few bytes)
// Beside the outbound are /f/a, /f/b.tic (also out/b.tic, a tick) and the
// directory /f/d, for lines to name.
//
// A crash, a sanitizer report, a listed entry without its list, a line
// longer than the line limit, a row that is not the entry's, or a list that
// the display pass shows differently from the list is a finding.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_record.h"
#include "core/entry_types.h"
#include "outbound/list_reader.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/list_display.h"
#include "support/memory_file_system.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

// A list view that keeps its rows, as the terminal's does.
class RowsView : public vnk::ListView {
 public:
  void SetColumns(const vnk::ListColumn*, int) override {}
  void SetTitle(const std::string&) override {}
  void InsertAtEnd(vnk::ListRecord* r) override {
    r->viewSlot = int32_t(rows.size());
    rows.push_back(r);
  }
  void Remove(vnk::ListRecord* r) override {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == r) rows.erase(rows.begin() + long(i));
    r->viewSlot = -1;
  }
  void RemoveAll() override {
    for (vnk::ListRecord* r : rows) r->viewSlot = -1;
    rows.clear();
  }
  void Invalidate() override {}
  void Focus() override {}
  void Show() override {}
  bool IsVisible() const override { return true; }
  void Pick(vnk::ListRecord*) override {}
  vnk::ListRecord* Selected() const override { return nullptr; }
  size_t Count() const override { return rows.size(); }
  vnk::ListRecord* At(size_t i) const override { return rows[i]; }

  std::vector<vnk::ListRecord*> rows;
};

std::vector<std::string_view> Parts(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() < 7) {
    size_t at = input.find("\n@@\n");
    parts.push_back(input.substr(0, at));
    if (at == std::string_view::npos) break;
    input.remove_prefix(at + 4);
  }
  parts.resize(7);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> part =
      Parts(std::string_view(reinterpret_cast<const char*>(data), size));
  vnk::fuzz::MemoryFileSystem fs;
  fs.Put("/f/a", "attached");
  fs.Put("/f/b.tic", "tick");
  fs.MakeDir("/f/d");
  fs.Put("/out/b.tic", "tick");
  fs.Put("/out/00FA0007.FLO", part[0]);
  fs.Put("/out/00FA0007.REQ", part[1]);
  fs.Put("/out/00FA0007.$$1", part[2]);
  fs.Put("/out/00FA0008.CLO", part[3]);
  if (part[6].size() > 1) {
    // One long line: the unit without its line ends, doubled up to k KiB;
    // then the unit as it is, line ends and all.
    const size_t want = size_t(uint8_t(part[6][0])) * 1024;
    const std::string_view unit = part[6].substr(1);
    std::string longList;
    for (char c : unit)
      if (c != '\n') longList.push_back(c);
    while (!longList.empty() && longList.size() < want) longList += longList;
    longList.append(unit);
    fs.Put("/out/00FA0009.FLO", longList);
  }
  std::string_view names = part[4];
  for (int n = 0; !names.empty() && n < 64; ++n) {
    size_t nl = names.find('\n');
    std::string_view name = names.substr(0, nl);
    names.remove_prefix(nl == std::string_view::npos ? names.size() : nl + 1);
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
      continue;
    fs.Put("/out/" + std::string(name), name);
  }

  vnk::ScanPlace place{fs, "/out", vnk::NetAddress{2, 250, 7, 0}};
  size_t calls = 0;
  const size_t stopAfter = part[5].size() > 1 ? uint8_t(part[5][1]) : 0;
  place.progressStep = part[5].empty() ? vnk::SCAN_PROGRESS_STEP : 1 + uint8_t(part[5][0]) % 16;
  place.progress = [&](size_t, size_t) { return stopAfter == 0 || ++calls < stopAfter; };

  vnk::OutboundList list;
  const vnk::ScanStatus st = vnk::ScanOutbound(place, &list);
  if (st != vnk::ScanStatus::kListed) {
    Check(list.empty());
    return 0;
  }
  size_t entries = 0;
  for (const vnk::OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    ++entries;
    if (vnk::IsListedEntry(*e)) {
      Check(e->parent != nullptr);
      Check(e->listedPath.size() <= vnk::LIST_LINE_LIMIT);
      if (e->state == vnk::ListedState::kLineCut)
        Check(e->parent->state == vnk::ListedState::kHasCutLine &&
              e->listedPath.size() == vnk::LIST_LINE_LIMIT);
    }
  }
  Check(entries == list.size());

  // The display pass, with every type shown and then the filter's.
  RowsView view;
  vnk::OutboundRows rows;
  vnk::CellBuffer room;
  for (uint32_t filter : {uint32_t(0xFFFFFFFFu), vnk::FILTERABLE_TYPES, uint32_t(0)}) {
    const size_t shown = vnk::ShowOutboundList(view, list, filter, std::nullopt, &rows);
    Check(shown == view.rows.size());
    const vnk::OutboundEntry* e = list.front();
    for (vnk::ListRecord* r : view.rows) {
      while (e != nullptr && !vnk::IsEntryVisible(*e, filter)) e = e->next;
      Check(e != nullptr && vnk::EntryOfRow(r) == e);
      for (int c = vnk::COLUMN_ADDRESS; c <= vnk::COLUMN_NAME; ++c) (void)r->Cell(c, room);
      e = e->next;
    }
    while (e != nullptr && !vnk::IsEntryVisible(*e, filter)) e = e->next;
    Check(e == nullptr);
    vnk::RecomputeShownAddresses(rows);
  }
  view.RemoveAll();
  rows = vnk::OutboundRows();
  list.Clear();
  Check(view.rows.empty() && list.empty());
  return 0;
}
