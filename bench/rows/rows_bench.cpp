// Many rows at once on a hub's outbound of 100,000 files (or as many as
// --files says): marking every row with "*", sorting the list by size, and
// showing the queue summary and going back to the list, each against the
// time of the scan of the same outbound, measured in the same run.
//
// The outbound is the scan benchmark's (bench_scan --keep builds it).  The
// program runs over a list view that keeps its rows as the terminal's does;
// while the summary goes in, the view asks each of its rows for the texts
// of the cells it measures, as the terminal's does (the list's own rows
// come back as measured before).  Each figure is the best of several runs:
//   scan             ClearOutboundList outside the timing, RescanOutbound
//   invert marks     InvertMarks and the repaint it asks for (every row
//                    marked, then every row unmarked, alternately)
//   sort by size     SetListOrder(size): the rows sorted, the view given
//                    them in the new order, the order saved in the profile
//                    (the list put back in address order outside the timing)
//   summary toggle   ShowQueueSummary then ShowListAgain: the summary made
//                    from the list, its rows into the view, the list's rows
//                    back
//
// Ends with one line per figure, each ratio its time over the scan's:
//   BENCH rows_invert_marks <ms> ms ratio=<r> target=0.2
//   BENCH rows_sort_by_size <ms> ms ratio=<r> target=0.2
//   BENCH rows_summary_toggle <ms> ms ratio=<r> target=0.2
//
//   bench_rows [--files <n>]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "core/list_order.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "support/idle_ui.h"
#include "program/list_sort.h"
#include "program/program.h"
#include "program/queue_view.h"
#include "program/reaction.h"
#include "program/row_marks.h"

namespace vnk {
namespace {

constexpr int kRuns = 5;
constexpr NetAddress kOwn{2, 250, 1, 0};  // the scan benchmark's own address

// A list view that keeps its rows, and measures the rows that go in
// prepared when asked to (the texts of the five measured cells, as the
// terminal's view does).
class KeepingListView : public ListView {
 public:
  void SetColumns(const ListColumn*, int) override {}
  void SetTitle(const std::string&) override {}
  void InsertAtEnd(ListRecord* r) override {
    r->viewSlot = int32_t(rows_.size());
    rows_.push_back(r);
  }
  void MeasurePrepared(PreparedRows* rows) const override {
    if (!measure) return;
    CellBuffer room;
    size_t bytes = 0;
    for (ListRecord* r : rows->records)
      for (int c = 0; c < kListColumnCount - 1; ++c) bytes += r->Cell(c, room).size();
    rows->measured = bytes > 0;
  }
  void InsertPrepared(PreparedRows&& rows) override {
    if (!rows_.empty()) {
      ListView::InsertPrepared(std::move(rows));
      return;
    }
    rows_ = std::move(rows.records);
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->viewSlot = int32_t(i);
  }
  void Remove(ListRecord* r) override {
    rows_.erase(std::find(rows_.begin(), rows_.end(), r));
    r->viewSlot = -1;
  }
  void RemoveAll() override {
    for (ListRecord* r : rows_) r->viewSlot = -1;
    rows_.clear();
    picked_ = nullptr;
  }
  void Invalidate() override {}
  void Reorder(std::vector<ListRecord*> records) override {
    rows_ = std::move(records);
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->viewSlot = int32_t(i);
  }
  PreparedRows TakeRows() override {
    PreparedRows rows;
    rows.records = std::move(rows_);
    for (ListRecord* r : rows.records) r->viewSlot = -1;
    rows_.clear();
    picked_ = nullptr;
    return rows;
  }
  void Focus() override {}
  void Show() override {}
  bool IsVisible() const override { return true; }
  void Pick(ListRecord* r) override { picked_ = r; }
  ListRecord* Selected() const override { return picked_; }
  size_t Count() const override { return rows_.size(); }
  ListRecord* At(size_t i) const override { return rows_[i]; }

  bool measure = false;

 private:
  std::vector<ListRecord*> rows_;
  ListRecord* picked_ = nullptr;
};

// The idle interface over the view that keeps its rows.
class BenchUi : public bench::IdleUi {
 public:
  BenchUi() : bench::IdleUi(list) {}

  KeepingListView list;
};

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The best of kRuns timings of `run`, with `before` run untimed each time.
double Best(const std::function<void()>& before, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    before();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, Millis(std::chrono::steady_clock::now() - t0));
  }
  return best;
}

bool Fail(const char* what) {
  fprintf(stderr, "bench_rows: %s\n", what);
  return false;
}

int Run(int files) {
  const char* tmp = getenv("TMPDIR");
  std::string base = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vnk-bench-rows-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) {
    perror("mkdtemp");
    return 2;
  }
  const std::string build = std::string(VNK_BENCH_SCAN) + " --files " + std::to_string(files) +
                            " --keep " + base + "/hub >/dev/null";
  if (std::system(build.c_str()) != 0) {
    fprintf(stderr, "bench_rows: the scan benchmark could not build the outbound\n");
    return 2;
  }

  PosixFileSystem fs;
  BenchUi ui;
  IniProfileStore profile(fs, base + "/VNK.INI");
  SystemClock clock;
  Program program(PlatformServices{&fs, &ui, &profile, &clock});
  program.config.ownAddress = kOwn;
  program.config.fileFilter = FILTERABLE_TYPES;
  SetConfigText(program.config.outboundDir, base + "/hub/out");
  RescanOutbound(program);
  const size_t rows = program.rows.size();
  if (rows < size_t(files) || !ui.boxes.empty()) {
    fprintf(stderr, "bench_rows: the scan showed %zu rows (%zu boxes)\n", rows, ui.boxes.size());
    return 2;
  }

  const double scan = Best([&] { ClearOutboundList(program); }, [&] { RescanOutbound(program); });

  bool ok = true;
  const double invert = Best([] {}, [&] {
    InvertMarks(program.rows);
    CarryOut(program, Reaction::Refresh());
  });
  // An odd number of runs leaves every row marked.
  if (program.rows.markedCount() != program.rows.size()) ok = Fail("* did not mark every row");
  ClearMarks(program.rows);

  const double sort = Best([&] { SetListOrder(program, ListOrder{}); },
                           [&] { SetListOrder(program, ListOrder{SortBy::kSize, false}); });
  uint64_t last = 0;
  for (size_t i = 0; i < ui.list.Count() && ok; ++i) {
    const OutboundEntry* e = EntryOfRow(ui.list.At(i));
    if (IsListedEntry(*e)) continue;
    if (e->size < last) ok = Fail("the list is not in size order");
    last = e->size;
  }
  SetListOrder(program, ListOrder{});

  ui.list.measure = true;
  size_t nodes = 0;
  const double toggle = Best([] {}, [&] {
    ShowQueueSummary(program);
    nodes = program.queue.size();
    ShowListAgain(program);
  });
  if (nodes == 0 || ui.list.Count() != rows || program.queue.shown())
    ok = Fail("the summary did not come and go");
  if (!ui.boxes.empty()) ok = Fail("a box was shown");

  ClearOutboundList(program);
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  if (!ok) return 2;

  printf("outbound: %d files, %zu rows, %zu nodes and points in the summary\n", files, rows, nodes);
  printf("scan: best %.1f ms of %d runs\n", scan, kRuns);
  printf("BENCH rows_invert_marks %.2f ms ratio=%.3f target=0.2\n", invert, invert / scan);
  printf("BENCH rows_sort_by_size %.2f ms ratio=%.3f target=0.2\n", sort, sort / scan);
  printf("BENCH rows_summary_toggle %.2f ms ratio=%.3f target=0.2\n", toggle, toggle / scan);
  return 0;
}

}  // namespace
}  // namespace vnk

int main(int argc, char** argv) {
  int files = 100000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--files" && i + 1 < argc && atoi(argv[i + 1]) >= 10000) {
      files = atoi(argv[++i]);
    } else {
      fprintf(stderr, "usage: bench_rows [--files <n, at least 10000>]\n");
      return 2;
    }
  }
  return vnk::Run(files);
}
