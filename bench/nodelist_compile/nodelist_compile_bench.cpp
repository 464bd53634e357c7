// The nodelist compiler on a generated text nodelist of 35,000 entries
// (zones, regions, hosts, hubs, nodes; Pvt, Hold and Down; flags as real
// lists carry them; sysop names that repeat), and on one of 300,000.
//
// The floor, measured in the same run on the same list: reading the file
// and splitting its lines, sorting the address keys and the sysop keys
// with std::sort, and writing as many bytes as the compile writes with
// plain write calls.  The compile is timed whole (CompileNodelist: reading,
// checking the CRC, parsing, laying out NODEX.DAT, building both indexes,
// writing and installing the three files, forced to the disk).  Each
// figure is the best of five runs.  Each compile runs in a process of its
// own, started afresh (the benchmark runs itself with --compile), so that
// its peak resident size (VmHWM) is the compile's alone, not the
// benchmark's list and keys besides; the floor's runs are forked.
//
//   BENCH nodelist_compile_35k <ms> ms ratio=<compile / floor> target=3
//   BENCH nodelist_compile_300k <ms> ms ratio=<compile / floor> target=1.5
//   BENCH nodelist_compile_growth <t300k / t35k> x ratio=<that / (n log n growth)> target=1
//   BENCH nodelist_compile_35k_peak_memory <MiB> MiB ratio=<bytes per entry / 2048> target=1
//   BENCH nodelist_compile_300k_peak_memory <MiB> MiB ratio=<bytes per entry / 250> target=1
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "nodelist/compile/nodelist_compiler.h"
#include "nodelist/compile/nodelist_text.h"
#include "nodelist/nodelist_keys.h"
#include "platform/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs of each figure; the best counts (the machine may be busy).
constexpr int kRuns = 5;

const char* const kFirst[] = {"John", "Mary", "Hans", "Pierre", "Olga",  "Ivan",  "Anna",
                              "Peter", "Maria", "Jan",  "Lars",  "Mario", "Sven",  "Kurt",
                              "Eva",  "Tom",  "Paul", "Karl",  "Nina",  "Igor",  "Ludmila"};
const char* const kLast[] = {"Smith",   "Mueller",  "Ivanov",  "Dubois", "Jansen",  "Rossi",
                             "Novak",   "Kowalski", "Petrov",  "Garcia", "Nielsen", "Schmidt",
                             "O'Brien", "Van_Dijk", "Sokolov", "Weber",  "Becker",  "Fischer"};
// Surnames are also made of syllables, so that most names are unlike (as
// in real lists) and some repeat.
const char* const kSyllables[] = {"Ber", "ko", "lin", "Ma", "ro", "vich", "Sch", "ul", "tz", "An",
                                  "der", "sen", "Pe", "tro", "va", "Kow", "al", "ski", "Du",
                                  "bo", "is", "Gar", "ci", "a", "Ni", "el", "Ros", "si", "Hof",
                                  "man", "Lin", "dq", "vist", "Ta", "ka", "shi"};
const char* const kPlaces[] = {"Berlin",        "Moscow", "Paris",      "Amsterdam", "Roma",
                               "Saint_Petersburg", "Wien", "Praha",      "Warszawa",  "Kyiv",
                               "Stockholm",     "Oslo",   "Helsinki",   "Madrid",    "Lisboa"};
const char* const kFlags[] = {"CM,XA,IBN,INA:fido.example.net",
                              "MO,XA,V34,V42b",
                              "CM,IBN:24555,ITN,INA:bbs.example.org,U,ENC",
                              "XA,V32b,V42b,U,ENC",
                              "CM,IBN,IFC,ITN,INA:f1.n2.z2.example",
                              "XW,V34"};

// A text nodelist of about `entries` lines, with its header CRC.
std::string MakeNodelist(size_t entries, uint32_t seed) {
  std::mt19937 random(seed);
  std::string body;
  body.reserve(entries * 90);
  body += ";S Generated for the compile benchmark\r\n;S\r\n";
  size_t made = 0;
  auto line = [&](const char* keyword, unsigned number, bool named) {
    char buf[256];
    const char* first = kFirst[random() % std::size(kFirst)];
    std::string madeName;
    if (random() % 4 != 0) {
      const unsigned parts = 2 + random() % 2;
      for (unsigned i = 0; i < parts; ++i) madeName += kSyllables[random() % std::size(kSyllables)];
    }
    const char* last = madeName.empty() ? kLast[random() % std::size(kLast)] : madeName.c_str();
    const char* place = kPlaces[random() % std::size(kPlaces)];
    const unsigned r = random() % 100;
    const char* kw = keyword;
    if (kw[0] == '\0') kw = r < 8 ? "Pvt" : r < 12 ? "Hold" : r < 16 ? "Down" : "";
    const bool pvt = kw[0] == 'P';
    char phone[40];
    if (pvt)
      snprintf(phone, sizeof phone, "-Unpublished-");
    else
      snprintf(phone, sizeof phone, "%u-%u-%u-%04u", unsigned(1 + random() % 90),
               unsigned(10 + random() % 900), unsigned(100 + random() % 900),
               unsigned(random() % 10000));
    const unsigned bauds[] = {300, 9600, 9600, 33600, 2400, 14400};
    snprintf(buf, sizeof buf, "%s,%u,%s%s_%s_Station,%s,%s_%s,%s,%u,%s\r\n", kw, number,
             named ? "The_" : "", last, place, place, first, last, phone,
             bauds[random() % std::size(bauds)], kFlags[random() % std::size(kFlags)]);
    body += buf;
    ++made;
  };
  for (unsigned zone = 1; made < entries; ++zone) {
    line("Zone", zone, true);
    for (unsigned region = 10; region < 60 && made < entries; region += 1 + random() % 3) {
      line("Region", zone * 100 + region, true);
      const unsigned regionNodes = 1 + random() % 4;
      for (unsigned n = 1; n <= regionNodes; ++n) line("", n, false);
      const unsigned hosts = 4 + random() % 12;
      for (unsigned h = 0; h < hosts && made < entries; ++h) {
        line("Host", zone * 1000 + region * 10 + h + 1000, true);
        unsigned node = 1;
        const unsigned hubs = random() % 4;
        for (unsigned hub = 0; hub <= hubs && made < entries; ++hub) {
          if (hub > 0) line("Hub", node++ * 10, false);
          const unsigned nodes = 2 + random() % 14;
          for (unsigned k = 0; k < nodes && made < entries; ++k) line("", node++ * 10 + k % 7, false);
        }
      }
    }
  }
  body += "\x1a";
  const std::string header =
      ";A Benchmark Nodelist for Friday, January 3, 2025 -- Day number 003 : " +
      std::to_string(vnk::NodelistCrc16(body.substr(0, body.size() - 1))) + "\r\n";
  return header + body;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

struct RunResult {
  double ms = 0;
  long peakKiB = 0;
  long long bytesWritten = 0;
  bool ok = false;
};

// What the child `pid` writes to the pipe `fds`, once it has ended.
RunResult Collect(const int (&fds)[2], pid_t pid) {
  close(fds[1]);
  RunResult r;
  if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) r.ok = false;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return r;
}

// Runs `work` in a child process; its time, written bytes and peak size.
template <class Work>
RunResult InChild(Work work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunResult r;
    const Clock::time_point start = Clock::now();
    r.ok = work(&r.bytesWritten);
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    r.peakKiB = ru.ru_maxrss;
    (void)!write(fds[1], &r, sizeof r);
    _exit(0);
  }
  return Collect(fds, pid);
}

// The compile of `list` into `out` in a process started afresh: its time,
// its nodes and its peak size.
RunResult CompileInFreshProcess(const std::string& list, const std::string& out) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    execl("/proc/self/exe", "bench_nodelist_compile", "--compile", list.c_str(), out.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return Collect(fds, pid);
}

// The child's side: compiles, and writes its RunResult to standard output.
int CompileChild(const char* list, const char* out) {
  RunResult r;
  const Clock::time_point start = Clock::now();
  vnk::PosixFileSystem fs;
  vnk::CompileNodelistRequest request;
  request.nodelist = list;
  request.outDir = out;
  vnk::CompileNodelistSummary summary;
  r.ok = vnk::CompileNodelist(fs, request, &summary);
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!r.ok) fprintf(stderr, "compile failed: %s\n", summary.failure.c_str());
  r.bytesWritten = (long long)summary.nodes;
  // The peak of this process's own memory (VmHWM: ru_maxrss would keep the
  // peak of the process it was forked from).
  r.peakKiB = -1;
  if (FILE* f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f) != nullptr)
      if (strncmp(line, "VmHWM:", 6) == 0) r.peakKiB = atol(line + 6);
    fclose(f);
  }
  return write(STDOUT_FILENO, &r, sizeof r) == ssize_t(sizeof r) && r.ok && r.peakKiB > 0 ? 0 : 1;
}

struct SizeResult {
  double compileMs, floorMs;
  long peakKiB;
  size_t nodes;
};

SizeResult Measure(const std::string& dir, size_t entries) {
  const std::string list = MakeNodelist(entries, uint32_t(entries));
  const std::string listPath = dir + "/NODELIST.003";
  const std::string out = dir + "/out";
  mkdir(out.c_str(), 0755);
  if (!WriteFile(listPath, list)) {
    fprintf(stderr, "cannot write %s\n", listPath.c_str());
    exit(1);
  }
  // The keys the floor sorts, in list order, made beforehand.
  vnk::ParsedNodelist parsed;
  vnk::ParseNodelistText(list, "NODELIST.003", &parsed);
  std::vector<uint64_t> addresses;
  std::vector<std::string> sysops;
  for (const vnk::CompiledNode& n : parsed.nodes) {
    addresses.push_back(n.address);
    sysops.emplace_back(parsed.SysopKey(n));
  }

  size_t nodes = 0;
  long long outputBytes = 0;
  double bestCompile = 1e300, bestFloor = 1e300;
  long peak = 0;
  for (int run = 0; run < kRuns; ++run) {
    RunResult c = CompileInFreshProcess(listPath, out);
    if (!c.ok) exit(1);
    nodes = size_t(c.bytesWritten);
    bestCompile = std::min(bestCompile, c.ms);
    peak = std::max(peak, c.peakKiB);
  }
  vnk::PosixFileSystem fs;
  for (const char* name : {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"}) {
    vnk::FileInfo info;
    if (fs.GetInfo(out + "/" + name, &info)) outputBytes += (long long)info.size;
  }
  for (int run = 0; run < kRuns; ++run) {
    RunResult f = InChild([&](long long*) {
      vnk::PosixFileSystem pfs;
      std::string bytes;
      if (!pfs.ReadAll(listPath, &bytes)) return false;
      std::vector<std::string_view> lines = vnk::SplitNodelistLines(bytes);
      std::vector<uint64_t> a = addresses;
      std::vector<std::string> s = sysops;
      std::sort(a.begin(), a.end());
      std::sort(s.begin(), s.end());
      const std::string path = dir + "/floor.out";
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return false;
      std::vector<char> block(65536, char(lines.size() + a[0] + s[0].size()));
      for (long long left = outputBytes; left > 0;) {
        const size_t n = size_t(std::min<long long>(left, (long long)block.size()));
        if (write(fd, block.data(), n) != ssize_t(n)) return false;
        left -= (long long)n;
      }
      close(fd);
      return true;
    });
    if (!f.ok) exit(1);
    bestFloor = std::min(bestFloor, f.ms);
  }
  printf("%zu entries: %zu nodes compiled, list %.1f MiB, output %.1f MiB\n", entries, nodes,
         list.size() / 1048576.0, outputBytes / 1048576.0);
  printf("  compile %.1f ms, floor %.1f ms, ratio %.2f, peak resident %.1f MiB\n", bestCompile,
         bestFloor, bestCompile / bestFloor, peak / 1024.0);
  return {bestCompile, bestFloor, peak, entries};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--compile") return CompileChild(argv[2], argv[3]);
  char pattern[] = "/tmp/vnk-nlbench-XXXXXX";
  const char* base = getenv("VNK_BENCH_DIR");
  std::string dir;
  if (base != nullptr) {
    dir = base;
  } else {
    // A directory on disk, not tmpfs: next to the binary.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string where = n > 0 ? std::string(self, size_t(n)) : std::string(pattern);
    where = where.substr(0, where.rfind('/')) + "/nlbench-XXXXXX";
    std::vector<char> t(where.begin(), where.end());
    t.push_back('\0');
    if (mkdtemp(t.data()) == nullptr) return 1;
    dir = t.data();
  }
  const SizeResult small = Measure(dir, 35000);
  const SizeResult large = Measure(dir, 300000);
  const double growth = large.compileMs / small.compileMs;
  const double nlogn = (300000.0 * std::log(300000.0)) / (35000.0 * std::log(35000.0));
  printf("growth 35k -> 300k: %.2fx (n log n: %.2fx)\n", growth, nlogn);
  const double perEntrySmall = small.peakKiB * 1024.0 / 35000.0;
  const double perEntryLarge = large.peakKiB * 1024.0 / 300000.0;
  printf("BENCH nodelist_compile_35k %.1f ms ratio=%.2f target=3\n", small.compileMs,
         small.compileMs / small.floorMs);
  printf("BENCH nodelist_compile_300k %.1f ms ratio=%.2f target=1.5\n", large.compileMs,
         large.compileMs / large.floorMs);
  printf("BENCH nodelist_compile_growth %.2f x ratio=%.2f target=1\n", growth, growth / nlogn);
  printf("BENCH nodelist_compile_35k_peak_memory %.1f MiB ratio=%.2f target=1\n",
         small.peakKiB / 1024.0, perEntrySmall / 2048.0);
  printf("BENCH nodelist_compile_300k_peak_memory %.1f MiB ratio=%.2f target=1\n",
         large.peakKiB / 1024.0, perEntryLarge / 250.0);
  std::string cleanup = "rm -rf '" + dir + "'";
  if (base == nullptr) (void)!system(cleanup.c_str());
  return 0;
}
