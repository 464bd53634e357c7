// The outbound scan of a hub: 100,000 files in one outbound directory and
// its point directories (or as many files as --files says).
//
// Builds the outbound in a temporary directory (every kind of file; 1,000
// attach lists of three lines each (per 100,000 files), a quarter of them naming a missing
// file; ticks, most of them named by a list; no-connect counters; requests;
// bundles, a tenth of them empty; names on disk in both cases; 10,000 of
// the files in 500 point directories, 20 each: four points with a packet,
// a crash and a hold packet, a busy flag and an empty direct attach list),
// then times the rescan (ScanOutbound and the whole display pass), with a
// list view that keeps its rows as the terminal's does, against the floor
// measured in the same run: reading the same directories with
// opendir/readdir and fstatat of every file.  Each is run several times and the best run counts.  The list of
// the previous run is cleared before each timed scan, outside the timing.
//
// Memory: the growth of the peak resident size (getrusage ru_maxrss) over
// the first scan, divided by the number of entries it made (files and
// listed lines).
//
// Ends with
//   BENCH scan_vs_readdir <scan ms> ms ratio=<scan / floor> target=0.7
//   BENCH scan_vs_parallel_readdir <scan ms> ms ratio=<scan / 8-thread floor> target=1.2
//   BENCH scan_memory_per_entry <bytes> bytes ratio=<bytes / 250> target=250
//   BENCH cli_list_json_vs_scan <ms> ms ratio=<list / scan> target=1.3
// where each ratio is the figure divided by its reference (the floors for
// the time, 250 bytes for the memory): at most the target (0.7, 0.6 for a
// million files; 1.2) or at most 1 (memory: at most 250 bytes) meets it.  The last is `vornak list --json` on the
// same outbound (its scan and every row written, to /dev/null) against the
// scan and display pass above, in the same runs.
//
//   bench_scan [--files <n>] [--keep <dir>]
//   bench_scan [--files <n>] --first-scan <dir>
//
// --files scales the outbound (every kind of file in the same shares;
// `make bench` runs 100,000 and 1,000,000).  The scan shows progress
// through the interface all along, as the program does.  --first-scan
// makes one first scan of the outbound a --keep run of as many files left
// in <dir>/out, as a fresh process.
//
// With --keep the outbound is built in <dir>/out (its files in <dir>/files)
// and left there, for the start-up benchmark that runs the program on it.
// With --first-scan nothing is built: the process makes its first scan
// (the scan and the display pass, as the program's start does them) of the
// outbound in <dir>/out, then prints what a first screen shows of it (the
// column titles, the top rows, the key hints) and
//   first scan: <ms> ms, <entries> entries
// The start-up benchmark starts it the way it starts the program, beside
// each start of the program: the same scan in a fresh process, taking its
// memory as the program's does, seen on the same terminal.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program/list_display.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "cli/cli.h"
#include "core/config_record.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/parallel.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "support/idle_ui.h"
#include "program/program.h"
#include "program/reaction.h"

namespace vnk {
namespace {

// The mix of files, scaled to the number of files asked for (100,000 by
// default: the hub above); a run of 1,000,000 files has ten times of each.
struct Mix {
  explicit Mix(int files)
      : files(files),
        attachLists(files / 100),
        ticks(files / 100),
        requests(files / 200),
        counters(files / 200),
        busy(files / 500),
        badZone(files / 2000),
        other(files / 400),
        packets(files / 10),
        pointDirs(files / 200),
        pointFiles(pointDirs * kPointsPerDir * kFilesPerPoint),
        bundles(files - attachLists - ticks - requests - counters - busy - badZone - other -
                packets - pointFiles) {}
  static constexpr int kPointsPerDir = 4;
  static constexpr int kFilesPerPoint = 5;
  int files, attachLists, ticks, requests, counters, busy, badZone, other, packets, pointDirs,
      pointFiles, bundles;
  // The lines of the attach lists and requests: each becomes an entry.
  int ListedLines() const { return attachLists * 3 + requests * 2; }
};
constexpr int kRuns = 7;

// ---- A list view that keeps its rows, and the rest of the interface idle ----

class KeepingListView : public ListView {
 public:
  void SetColumns(const ListColumn*, int) override {}
  void SetTitle(const std::string& text) override { title_ = text; }
  void InsertAtEnd(ListRecord* r) override {
    r->viewSlot = int32_t(rows_.size());
    rows_.push_back(r);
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
  void Focus() override {}
  void Show() override { visible_ = true; }
  bool IsVisible() const override { return visible_; }
  void Pick(ListRecord* r) override { picked_ = r; }
  ListRecord* Selected() const override { return picked_; }
  size_t Count() const override { return rows_.size(); }
  ListRecord* At(size_t i) const override { return rows_[i]; }

 private:
  std::vector<ListRecord*> rows_;
  std::string title_;
  ListRecord* picked_ = nullptr;
  bool visible_ = false;
};

// The idle interface over the view that keeps its rows.
class BenchUi : public bench::IdleUi {
 public:
  BenchUi() : bench::IdleUi(list) {}

  KeepingListView list;
};

// ---- The outbound ------------------------------------------------------------

void WriteFile(const std::string& path, const std::string& bytes, time_t when) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
    perror(path.c_str());
    exit(2);
  }
  close(fd);
  struct timeval tv[2] = {{when, 0}, {when, 0}};
  utimes(path.c_str(), tv);
}

std::string Hex8(unsigned net, unsigned node) {
  char buf[12];
  snprintf(buf, sizeof buf, "%04X%04X", net & 0xFFFF, node & 0xFFFF);
  return buf;
}

// Upper-case extension on every third file, as some mailers write them.
std::string Ext(const char* lower, int i) {
  std::string e(lower);
  if (i % 3 == 0)
    for (char& c : e) c = char(toupper(static_cast<unsigned char>(c)));
  return e;
}

struct Outbound {
  std::string base, out, files;
};

// Nodes k = 0.. of the hub's downlinks.
unsigned NetOf(int k) { return 100 + unsigned(k) / 400; }
unsigned NodeOf(int k) { return 1 + unsigned(k) % 400; }

Outbound MakeDirectories(const char* keep) {
  Outbound o;
  if (keep != nullptr) {
    o.base = keep;
    mkdir(o.base.c_str(), 0755);
  } else {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vnk-bench-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) {
      perror("mkdtemp");
      exit(2);
    }
    o.base = tmpl;
  }
  o.out = o.base + "/out";
  o.files = o.base + "/files";
  mkdir(o.out.c_str(), 0755);
  mkdir(o.files.c_str(), 0755);
  return o;
}

constexpr NetAddress kOwn{2, 250, 1, 0};

void Build(const Outbound& o, const Mix& m) {
  const time_t t0 = 1700000000;
  const NetAddress own = kOwn;
  static const char* kDays[] = {".su", ".mo", ".tu", ".we", ".th", ".fr", ".sa"};
  static const char* kListExt[] = {".flo", ".clo", ".dlo", ".hlo", ".nfo"};
  static const char* kPacketExt[] = {".out", ".cut", ".dut", ".hut", ".not"};
  int made = 0;
  auto put = [&](const std::string& name, const std::string& bytes) {
    WriteFile(o.out + "/" + name, bytes, t0 + made);
    ++made;
  };

  std::vector<std::string> bundleNames;
  for (int j = 0; j < m.bundles; ++j) {
    int k = j % 12000;
    std::string ext = std::string(kDays[(j / 12000) % 7]) + char('0' + j / 84000);
    std::string name = Hex8(own.net - NetOf(k), own.node - NodeOf(k)) + Ext(ext.c_str(), j);
    put(name, j % 10 == 0 ? std::string() : std::string(size_t(1 + j % 200), 'b'));
    bundleNames.push_back(name);
  }
  // Every 75,000 packets go to 15,000 nodes of their own (one name each).
  for (int i = 0; i < m.packets; ++i) {
    const int k = i % 15000 + 15000 * (i / 75000);
    put(Hex8(NetOf(k), NodeOf(k)) + Ext(kPacketExt[((i % 75000) / 15000 + (i % 2)) % 5], i),
        std::string(size_t(60 + i % 240), 'p'));
  }
  for (int i = 0; i < m.attachLists; ++i) {
    const char* eol = i % 2 ? "\n" : "\r\n";
    std::string text = "^" + o.out + "/" + bundleNames[size_t(i) * 7] + eol;
    std::string zip = o.files + "/f" + std::to_string(i) + ".zip";
    WriteFile(zip, std::string(size_t(100 + i), 'z'), t0);
    text += "#" + zip + eol;
    char tick[24];
    snprintf(tick, sizeof tick, "TK%06d.TIC", i);
    if (i % 4 == 0) {
      text += o.files + "/gone" + std::to_string(i) + ".zip" + eol;
    } else {
      WriteFile(o.files + "/" + tick, "tick copy", t0);
      text += o.files + "/" + tick + eol;
    }
    put(Hex8(NetOf(i * 7), NodeOf(i * 7)) + Ext(kListExt[i % 5], i), text);
  }
  for (int i = 0; i < m.ticks; ++i) {
    char tick[24];
    snprintf(tick, sizeof tick, "TK%06d.%s", i, i % 2 ? "tic" : "TIC");
    put(tick, "Area NEWS\r\nFile f.zip\r\n");
  }
  for (int i = 0; i < m.requests; ++i)
    put(Hex8(NetOf(i * 11), NodeOf(i * 11)) + Ext(".req", i),
        "FILES !SECRET\r\nNEWS +5F3A1B2C\r\n");
  for (int i = 0; i < m.counters; ++i)
    put(Hex8(NetOf(i * 13), NodeOf(i * 13)) + ".$$" + char('1' + i % 9),
        std::string(1, char(i % 50)) + std::string(1, '\0'));
  for (int i = 0; i < m.busy; ++i) put(Hex8(NetOf(i * 17), NodeOf(i * 17)) + Ext(".bsy", i), "");
  for (int i = 0; i < m.badZone; ++i) put(Hex8(NetOf(i * 19), NodeOf(i * 19)) + Ext(".z", i), "z");
  for (int i = 0; i < m.other; ++i) put("stray" + std::to_string(i) + (i % 2 ? ".txt" : ""), "o");
  static const char* kPointExt[Mix::kFilesPerPoint] = {".out", ".cut", ".hut", ".bsy", ".dlo"};
  for (int d = 0; d < m.pointDirs; ++d) {
    // Lower-case directory names as mailers make them; every fourth in
    // upper case.
    char pnt[16];
    snprintf(pnt, sizeof pnt, d % 4 ? "%04x%04x.pnt" : "%04X%04X.PNT", NetOf(d * 3),
             NodeOf(d * 3));
    mkdir((o.out + "/" + pnt).c_str(), 0755);
    for (int p = 1; p <= Mix::kPointsPerDir; ++p) {
      for (int x = 0; x < Mix::kFilesPerPoint; ++x) {
        bool empty = x >= 3;
        put(std::string(pnt) + "/" + Hex8(0, unsigned(p)) + Ext(kPointExt[x], p),
            empty ? std::string() : std::string(60, 'p'));
      }
    }
  }
  if (made != m.files) {
    fprintf(stderr, "built %d files, not %d\n", made, m.files);
    exit(2);
  }
}

// ---- The figures --------------------------------------------------------------

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The floor: every name of the directory and the status of every file, and
// the same of each of its point directories.
size_t ReadDirectory(const std::string& dir, bool points = true) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  int fd = dirfd(d);
  size_t files = 0;
  struct stat st;
  std::vector<std::string> subdirs;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (fstatat(fd, e->d_name, &st, 0) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      ++files;
    } else if (points && S_ISDIR(st.st_mode)) {
      subdirs.push_back(e->d_name);
    }
  }
  closedir(d);
  for (const std::string& s : subdirs) files += ReadDirectory(dir + "/" + s, false);
  return files;
}

// The same on `threads` threads, as the scan shares it out: the names of
// the directory read on this thread, their statuses asked on all of them in
// blocks, then the point directories, each read and stat-ed whole by one.
size_t ReadDirectoryInParallel(const std::string& dir, unsigned threads) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  const int fd = dirfd(d);
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  std::vector<char> isDir(names.size(), 0);
  std::atomic<size_t> files{0};
  WorkCounter work(names.size(), 512);
  RunOnThreads(threads, [&](unsigned) {
    size_t first, end, n = 0;
    struct stat st;
    while (work.Next(&first, &end)) {
      for (size_t i = first; i < end; ++i) {
        if (fstatat(fd, names[i].c_str(), &st, 0) != 0) continue;
        if (S_ISREG(st.st_mode)) ++n;
        if (S_ISDIR(st.st_mode)) isDir[i] = 1;
      }
    }
    files += n;
  });
  closedir(d);
  std::vector<std::string> subdirs;
  for (size_t i = 0; i < names.size(); ++i)
    if (isDir[i]) subdirs.push_back(dir + "/" + names[i]);
  WorkCounter dirs(subdirs.size(), 1);
  RunOnThreads(threads, [&](unsigned) {
    size_t first, end, n = 0;
    while (dirs.Next(&first, &end)) n += ReadDirectory(subdirs[first], false);
    files += n;
  });
  return files;
}

long MaxRssKb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// One first scan of the outbound a --keep run left in <dir>/out.
int FirstScanOnly(const std::string& base, const Mix& m) {
  PosixFileSystem fs;
  BenchUi ui;
  IniProfileStore profile(fs, "/dev/null");  // never written
  SystemClock clock;
  Program program(PlatformServices{&fs, &ui, &profile, &clock});
  program.config.ownAddress = kOwn;
  program.config.fileFilter = FILTERABLE_TYPES;
  SetConfigText(program.config.outboundDir, base + "/out");
  auto t0 = std::chrono::steady_clock::now();
  RescanOutbound(program);
  const double ms = Millis(std::chrono::steady_clock::now() - t0);
  const size_t expected = size_t(m.files + m.ListedLines());
  if (program.outboundList.size() != expected || ui.list.Count() != expected || !ui.boxes.empty()) {
    fprintf(stderr, "scan made %zu entries and %zu rows, not %zu\n", program.outboundList.size(),
            ui.list.Count(), expected);
    return 2;
  }
  // The screen: the column titles, the rows that fit, the key hints.
  std::string screen = " Address | Type | Date | Time | ObjSize | File Name/Path\n";
  for (size_t i = 0; i < 30 && i < ui.list.Count(); ++i) {
    for (int c = 0; c < kListColumnCount; ++c) {
      screen += c == 0 ? " " : " | ";
      screen += ui.list.At(i)->Text(c);
    }
    screen += '\n';
  }
  screen += " F1 Help  F10 Menu  Alt+X Exit\n";
  fputs(screen.c_str(), stdout);
  printf("first scan: %.1f ms, %zu entries\n", ms, expected);
  // The process ends here: its memory goes with it, as the program's does.
  fflush(stdout);
  _exit(0);
}

int Run(const char* keep, const Mix& m) {
  PosixFileSystem fs;
  BenchUi ui;
  IniProfileStore profile(fs, "/dev/null");  // never written
  SystemClock clock;
  Program program(PlatformServices{&fs, &ui, &profile, &clock});
  ConfigRecord& config = program.config;
  config.ownAddress = kOwn;
  config.fileFilter = FILTERABLE_TYPES;

  // The outbound is built by a child process, so that the memory it takes
  // does not count in this one's peak.
  Outbound o = MakeDirectories(keep);
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    Build(o, m);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    fprintf(stderr, "building the outbound failed\n");
    return 2;
  }
  SetConfigText(config.outboundDir, o.out);
  if (ReadDirectory(o.out) != size_t(m.files)) {
    fprintf(stderr, "the outbound does not hold %d files\n", m.files);
    return 2;
  }

  // The first scan, for the memory and for the results.
  long rssBefore = MaxRssKb();
  auto first0 = std::chrono::steady_clock::now();
  RescanOutbound(program);
  const double firstMs = Millis(std::chrono::steady_clock::now() - first0);
  long rssAfter = MaxRssKb();
  size_t entries = program.outboundList.size();
  size_t expected = size_t(m.files + m.ListedLines());
  if (entries != expected || ui.list.Count() != expected || !ui.boxes.empty()) {
    fprintf(stderr, "scan made %zu entries and %zu rows (%zu boxes), not %zu\n", entries,
            ui.list.Count(), ui.boxes.size(), expected);
    return 2;
  }
  size_t pointEntries = 0;
  for (const OutboundEntry* e = program.outboundList.front(); e != nullptr; e = e->next)
    if (e->address.point != 0 && !e->pointDir.empty()) ++pointEntries;
  if (pointEntries != size_t(m.pointFiles)) {
    fprintf(stderr, "scan made %zu entries of points, not %d\n", pointEntries, m.pointFiles);
    return 2;
  }
  double bytesPerEntry = double(rssAfter - rssBefore) * 1024.0 / double(entries);

  // `vornak list --json` on the same outbound, from a configuration of its
  // own; once into a file, to see that it lists every entry.
  const std::string ini = o.base + "/VNK.INI";
  {
    IniProfileStore listProfile(fs, ini);
    if (!SaveConfig(listProfile, config)) return 2;
  }
  const std::vector<std::string> listArgs = {"list", "--json", "--config", ini};
  const CliServices services{fs, clock};
  FILE* devNull = fopen("/dev/null", "w");
  FILE* listed = tmpfile();
  if (devNull == nullptr || listed == nullptr ||
      RunCliCommand(listArgs, services, listed, stderr) != CLI_EXIT_OK)
    return 2;
  rewind(listed);
  size_t rows = 0;
  for (int c; (c = fgetc(listed)) != EOF;) rows += c == '\n';
  fclose(listed);
  if (rows != expected) {
    fprintf(stderr, "vornak list --json gave %zu rows, not %zu\n", rows, expected);
    return 2;
  }

  const unsigned threads = MachineThreads();
  double bestFloor = 1e300, bestParallel = 1e300, bestScan = 1e300, bestList = 1e300;
  std::vector<double> scans;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    size_t n = ReadDirectory(o.out);
    auto t1 = std::chrono::steady_clock::now();
    if (n != size_t(m.files)) return 2;
    bestFloor = std::min(bestFloor, Millis(t1 - t0));
    auto p0 = std::chrono::steady_clock::now();
    n = ReadDirectoryInParallel(o.out, threads);
    auto p1 = std::chrono::steady_clock::now();
    if (n != size_t(m.files)) return 2;
    bestParallel = std::min(bestParallel, Millis(p1 - p0));

    ClearOutboundList(program);
    auto t2 = std::chrono::steady_clock::now();
    RescanOutbound(program);
    auto t3 = std::chrono::steady_clock::now();
    if (program.outboundList.size() != expected) return 2;
    scans.push_back(Millis(t3 - t2));
    bestScan = std::min(bestScan, scans.back());

    auto l0 = std::chrono::steady_clock::now();
    const int code = RunCliCommand(listArgs, services, devNull, stderr);
    auto l1 = std::chrono::steady_clock::now();
    if (code != CLI_EXIT_OK) return 2;
    bestList = std::min(bestList, Millis(l1 - l0));
  }
  fclose(devNull);
  std::sort(scans.begin(), scans.end());
  printf("outbound: %d files (%d attach lists, %d ticks, %d requests, %d counters, %d bundles, "
         "%d packets, %d files of points in %d point directories), %zu entries\n",
         m.files, m.attachLists, m.ticks, m.requests, m.counters, m.bundles, m.packets,
         m.pointFiles, m.pointDirs, entries);
  printf("floor (readdir + fstatat): best %.1f ms; the same on %u threads: best %.1f ms; "
         "scan (%u threads): best %.1f ms, median %.1f ms of %d runs\n",
         bestFloor, threads, bestParallel, threads, bestScan, scans[scans.size() / 2], kRuns);
  printf("the first scan of the process (its memory still to be taken): %.1f ms\n", firstMs);
  printf("peak resident size: %ld KiB before the first scan, %ld KiB after\n", rssBefore, rssAfter);

  ClearOutboundList(program);
  if (keep == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(o.base, ec);
  }

  // A hub of a million files is held to more than one of a hundred
  // thousand: its statuses are more of the work.
  const double target = m.files >= 1000000 ? 0.6 : 0.7;
  printf("BENCH scan_vs_readdir %.1f ms ratio=%.2f target=%.1f\n", bestScan, bestScan / bestFloor,
         target);
  printf("BENCH scan_vs_parallel_readdir %.1f ms ratio=%.2f target=1.2\n", bestScan,
         bestScan / bestParallel);
  printf("BENCH scan_memory_per_entry %.0f bytes ratio=%.2f target=250\n", bytesPerEntry,
         bytesPerEntry / 250.0);
  printf("BENCH cli_list_json_vs_scan %.1f ms ratio=%.2f target=1.3\n", bestList,
         bestList / bestScan);
  return 0;
}

}  // namespace
}  // namespace vnk

int main(int argc, char** argv) {
  const char* keep = nullptr;
  int files = 100000;
  const char* firstScan = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--first-scan" && i + 1 < argc) {
      firstScan = argv[++i];
    } else if (a == "--files" && i + 1 < argc && atoi(argv[i + 1]) >= 10000) {
      files = atoi(argv[++i]);
    } else {
      fprintf(stderr,
              "usage: bench_scan [--files <n, at least 10000>] [--keep <dir> | --first-scan <dir>]\n");
      return 2;
    }
  }
  if (firstScan != nullptr) return vnk::FirstScanOnly(firstScan, vnk::Mix(files));
  return vnk::Run(keep, vnk::Mix(files));
}
