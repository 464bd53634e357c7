// From start to the first drawn screen of a hub's outbound.
//
// Runs the scan benchmark (bench_scan --keep), which builds its outbound of
// 100,000 files, times the scan through the display pass and leaves the
// outbound in place; then starts Vornak on that outbound under tmux, several
// times, and measures the time from starting it to the first screen that
// shows the list's rows.  The best of each counts.  Ends with
//
//   BENCH startup_first_screen <ms> ms ratio=<startup / scan> target=2.0
//
// (the scan time is the one bench_scan printed in the same run).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/tmux_driver.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "core/config_record.h"

namespace {

constexpr int kRuns = 5;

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

bool WriteProfile(const std::string& dir, const std::string& outbound) {
  vnk::ConfigRecord c;
  c.windowPos = {0x8F, 40, 120, 0, 0, {}};
  c.ownAddress = {2, 250, 1, 0};  // the hub bench_scan builds for
  c.fileFilter = vnk::FILTERABLE_TYPES;
  vnk::SetConfigText(c.nodelistDir, dir);
  vnk::SetConfigText(c.outboundDir, outbound);
  uint8_t bytes[vnk::CONFIG_RECORD_SIZE];
  vnk::EncodeConfig(c, bytes);
  vnk::PosixFileSystem fs;
  vnk::IniProfileStore store(fs, dir + "/" + vnk::kProfileFileName);
  return store.Write(vnk::kProfileApplication, vnk::kProfileKey,
                     std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

}  // namespace

int main() {
  const char* tmp = getenv("TMPDIR");
  std::string work = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vnk-startup-XXXXXX";
  if (mkdtemp(work.data()) == nullptr) {
    perror("mkdtemp");
    return 2;
  }
  std::string scanOut = Output(std::string(VNK_BENCH_SCAN) + " --keep " + work + "/hub");
  fputs(scanOut.c_str(), stdout);
  double scanMs = 0;
  size_t at = scanOut.find("BENCH scan_vs_readdir ");
  if (at == std::string::npos ||
      sscanf(scanOut.c_str() + at, "BENCH scan_vs_readdir %lf ms", &scanMs) != 1 || scanMs <= 0) {
    fprintf(stderr, "bench_scan gave no scan time\n");
    return 2;
  }
  if (!WriteProfile(work, work + "/hub/out")) {
    fprintf(stderr, "cannot write VNK.INI\n");
    return 2;
  }

  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    vnk::e2e::TmuxOptions options;
    options.workingDirectory = work;
    auto t0 = std::chrono::steady_clock::now();
    vnk::e2e::TmuxSession s(vnk::e2e::ShellQuote(VNK_PROGRAM), options);
    // The first rows of the list: the ticks no attach list names stand at
    // its top.
    bool shown = false;
    std::string screen;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) {
      screen = s.Screen();
      if (screen.find("File Name/Path") != std::string::npos &&
          screen.find(" N/A ") != std::string::npos) {
        shown = true;
        break;
      }
      usleep(2000);
    }
    double ms = Millis(std::chrono::steady_clock::now() - t0);
    if (!shown) {
      fprintf(stderr, "the list never showed:\n%s\n%s\n", screen.c_str(), s.Stderr().c_str());
      return 2;
    }
    s.Key("M-x");
    if (s.WaitForExit() != 0) {
      fprintf(stderr, "the program did not end cleanly\n%s\n", s.Stderr().c_str());
      return 2;
    }
    printf("run %d: first screen after %.1f ms\n", run + 1, ms);
    best = std::min(best, ms);
  }
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  printf("BENCH startup_first_screen %.1f ms ratio=%.2f target=2.0\n", best, best / scanMs);
  return 0;
}
