// From start to the first drawn screen, under tmux, with the key-hint line
// and the watch on the outbound as the program starts by default.
//
// 1. A hub's outbound: runs the scan benchmark (bench_scan --keep), which
//    builds its outbound of 100,000 files, times the scan through the
//    display pass and leaves the outbound in place; then starts Vornak on
//    that outbound and measures the time to the first screen that shows the
//    list's rows, against the scan time bench_scan printed in the same run
//    and against the same first scan alone, started the same way (below).
// 2. An outbound of one file: the time to its first screen, against a
//    program that only prints the same row's text, started the same way
//    (the same tmux harness, the same wait for the text).  What is left is
//    the program's own start: the toolkit's set-up of the terminal, VNK.INI,
//    the help library, the scan.
//
// The best of several runs counts.  Ends with
//
//   BENCH startup_print_only <ms> ms ratio=1.00 target=none
//   BENCH startup_one_file_first_screen <ms> ms ratio=<vornak / print> target=none
//   BENCH startup_first_screen <ms> ms ratio=<startup / scan> target=none
//   BENCH startup_vs_first_scan <ms> ms ratio=<startup / first scan> target=none
//   BENCH startup_vs_scan_alone <ms> ms ratio=<startup / scan alone> target=none
//   BENCH startup_vs_slower_part <ms> ms ratio=<startup / the slower part> target=1.3
//
// The scan bench_scan times is its best rescan, in a process that has
// scanned before (its memory taken already, the directory's data fresh in
// the caches), measured before the program runs.  The program does a
// first scan in a new process, started under tmux.  The last two lines
// compare like with like: with bench_scan's own first scan (one run), and
// with "the scan alone" - bench_scan --first-scan, which makes the same
// first scan and display pass in a fresh process and prints the top of the
// list, started under the same tmux harness and timed to its screen the
// same way, one run of it beside each run of the program (the machine's
// load changes alike for both), the best of each.  The program makes its
// first scan while the terminal toolkit starts (which waits for the
// terminal's answers), so its first screen of the hub can come no sooner
// than the slower of the two: the scan alone, or the start of the program
// on one file.  What the last ratio shows is the program's own cost beyond
// that slower part: its loading, VNK.INI, the watch, the hand-over of the
// rows to the terminal; the target is on it.  (Once the scan takes less
// time than the terminal's start, the ratio to the scan alone shows the
// terminal's start more than the program.)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "e2e/tmux_driver.h"
#include "platform/file_system.h"
#include "platform/profile.h"

namespace {

constexpr int kHubRuns = 7;  // as many as bench_scan times
constexpr int kSmallRuns = 10;

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Runs a command and returns what it printed.
std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool WriteProfile(const std::string& dir, const std::string& outbound, vnk::NetAddress own) {
  vnk::ConfigRecord c;
  c.windowPos = {0x8F, 40, 120, 0, 0, {}};
  c.ownAddress = own;
  c.fileFilter = vnk::FILTERABLE_TYPES;
  vnk::SetConfigText(c.nodelistDir, dir);
  vnk::SetConfigText(c.outboundDir, outbound);
  uint8_t bytes[vnk::CONFIG_RECORD_SIZE];
  vnk::EncodeConfig(c, bytes);
  vnk::PosixFileSystem fs;
  vnk::IniProfileStore store(fs, dir + "/" + vnk::kProfileFileName);
  return store
      .Write(vnk::kProfileApplication, vnk::kProfileKey,
             std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes))
      .ok();
}

// Starts `command` in `dir` under tmux and returns the milliseconds until
// the screen shows every one of `marks`; -1 when it never does.  With
// `quit`, the program is then ended with Alt+X and must end with 0.
double FirstScreen(const std::string& command, const std::string& dir,
                   const std::vector<std::string>& marks, bool quit) {
  vnk::e2e::TmuxOptions options;
  options.workingDirectory = dir;
  auto t0 = std::chrono::steady_clock::now();
  vnk::e2e::TmuxSession s(command, options);
  std::string screen;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) {
    screen = s.Screen();
    shown = std::all_of(marks.begin(), marks.end(),
                        [&](const std::string& m) { return screen.find(m) != std::string::npos; });
    if (!shown) usleep(1000);
  }
  double ms = Millis(std::chrono::steady_clock::now() - t0);
  if (!shown) {
    fprintf(stderr, "%s: the first screen never showed:\n%s\n%s\n", command.c_str(),
            screen.c_str(), s.Stderr().c_str());
    return -1;
  }
  if (quit) {
    s.Key("M-x");
    if (s.WaitForExit() != 0) {
      fprintf(stderr, "%s did not end cleanly\n%s\n", command.c_str(), s.Stderr().c_str());
      return -1;
    }
  }
  return ms;
}

// The best of `runs` first screens; -1 when one failed.
double Best(int runs, const char* label, const std::string& command, const std::string& dir,
            const std::vector<std::string>& marks, bool quit) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    double ms = FirstScreen(command, dir, marks, quit);
    if (ms < 0) return -1;
    printf("%s, run %d: first screen after %.1f ms\n", label, run + 1, ms);
    best = std::min(best, ms);
  }
  return best;
}

}  // namespace

int main() {
  const char* tmp = getenv("TMPDIR");
  std::string work = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vnk-startup-XXXXXX";
  if (mkdtemp(work.data()) == nullptr) {
    perror("mkdtemp");
    return 2;
  }
  const std::string program = vnk::e2e::ShellQuote(VNK_PROGRAM);

  // ---- One file, and a program that only prints its row.
  const std::string small = work + "/small";
  std::filesystem::create_directories(small + "/out");
  std::ofstream(small + "/out/00FA0008.out") << "packet";
  if (!WriteProfile(small, small + "/out", {2, 250, 7, 0})) {
    fprintf(stderr, "cannot write VNK.INI\n");
    return 2;
  }
  const std::vector<std::string> smallMarks = {"File Name/Path", "00FA0008.out", "Alt+X Exit"};
  const double printMs =
      Best(kSmallRuns, "print only",
           "printf " + vnk::e2e::ShellQuote("File Name/Path\\n00FA0008.out\\nAlt+X Exit\\n"), small,
           smallMarks, false);
  const double smallMs = Best(kSmallRuns, "one file", program, small, smallMarks, true);
  if (printMs < 0 || smallMs < 0) return 2;

  // ---- The hub.
  std::string scanOut = Output(std::string(VNK_BENCH_SCAN) + " --keep " + work + "/hub");
  fputs(scanOut.c_str(), stdout);
  double scanMs = 0;
  size_t at = scanOut.find("BENCH scan_vs_readdir ");
  if (at == std::string::npos ||
      sscanf(scanOut.c_str() + at, "BENCH scan_vs_readdir %lf ms", &scanMs) != 1 || scanMs <= 0) {
    fprintf(stderr, "bench_scan gave no scan time\n");
    return 2;
  }
  double firstScanMs = 0;
  at = scanOut.find("the first scan of the process");
  if (at == std::string::npos || (at = scanOut.find("): ", at)) == std::string::npos ||
      sscanf(scanOut.c_str() + at, "): %lf ms", &firstScanMs) != 1 || firstScanMs <= 0) {
    fprintf(stderr, "bench_scan gave no time of its first scan\n");
    return 2;
  }
  if (!WriteProfile(work, work + "/hub/out", {2, 250, 1, 0})) {  // the hub bench_scan builds for
    fprintf(stderr, "cannot write VNK.INI\n");
    return 2;
  }
  // The first rows of the list (the ticks no attach list names stand at
  // its top) and the key hints under it; the scan alone beside each run.
  const std::vector<std::string> hubMarks = {"File Name/Path", " N/A ", "Alt+X Exit"};
  const std::string scanAlone = vnk::e2e::ShellQuote(VNK_BENCH_SCAN) + " --first-scan " +
                                vnk::e2e::ShellQuote(work + "/hub");
  std::vector<double> hubRuns, aloneRuns;
  for (int run = 0; run < kHubRuns; ++run) {
    const double alone = FirstScreen(scanAlone, work, hubMarks, false);
    const double ms = FirstScreen(program, work, hubMarks, true);
    if (alone < 0 || ms < 0) return 2;
    printf("100,000 files, run %d: first screen after %.1f ms; the scan alone %.1f ms\n", run + 1,
           ms, alone);
    hubRuns.push_back(ms);
    aloneRuns.push_back(alone);
  }
  std::sort(hubRuns.begin(), hubRuns.end());
  std::sort(aloneRuns.begin(), aloneRuns.end());
  const double hubMs = hubRuns.front();
  const double aloneMs = aloneRuns.front();
  printf("100,000 files: first screen best %.1f ms, median %.1f ms; the scan alone best %.1f ms, "
         "median %.1f ms\n",
         hubMs, hubRuns[hubRuns.size() / 2], aloneMs, aloneRuns[aloneRuns.size() / 2]);

  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  printf("BENCH startup_print_only %.1f ms ratio=1.00 target=none\n", printMs);
  printf("BENCH startup_one_file_first_screen %.1f ms ratio=%.2f target=none\n", smallMs,
         smallMs / printMs);
  printf("BENCH startup_first_screen %.1f ms ratio=%.2f target=none\n", hubMs, hubMs / scanMs);
  printf("BENCH startup_vs_first_scan %.1f ms ratio=%.2f target=none\n", hubMs, hubMs / firstScanMs);
  printf("BENCH startup_vs_scan_alone %.1f ms ratio=%.2f target=none\n", hubMs, hubMs / aloneMs);
  // The first scan runs while the terminal starts: the first screen can
  // come no sooner than the slower of the two.
  const double slower = std::max(aloneMs, smallMs);
  printf("BENCH startup_vs_slower_part %.1f ms ratio=%.2f target=1.3\n", hubMs, hubMs / slower);
  return 0;
}
