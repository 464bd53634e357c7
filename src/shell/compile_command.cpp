/*
 * Runs the nodelist compiler from the command line. It parses the arguments into a request,
 * settles the output directory, compiles and reports. The directory comes from --out, from the
 * network given with --network, or else from the stored configuration. Results go to out; progress
 * and failure messages go to err, and the exit code separates wrong usage from a failed compile.
 */
#include "shell/compile_command.h"

#include <unistd.h>

#include <chrono>
#include <cstring>

#include "core/config_record.h"
#include "core/network.h"
#include "nodelist/compile/compile_text.h"
#include "nodelist/compile/nodelist_compiler.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The most input findings printed one by one.
constexpr size_t kIssuesShown = 100;

using SteadyClock = std::chrono::steady_clock;

// The progress bar on a terminal: drawn once the work has taken a second.
class ProgressBar {
 public:
  // When err is redirected to a file or a pipe, nothing is drawn, so no control characters end up
  // there.
  explicit ProgressBar(FILE* err) : err_(err), terminal_(isatty(fileno(err)) == 1) {}
  ~ProgressBar() { Clear(); }

  void Update(double fraction) {
    if (!terminal_) return;
    // Time counts from construction, so short jobs show no bar at all.
    if (!shown_ && SteadyClock::now() - start_ < std::chrono::seconds(1)) return;
    const int percent = int(fraction * 100);
    // Redraws when the whole percent changes, however often the compiler reports.
    if (shown_ && percent == last_) return;
    shown_ = true;
    last_ = percent;
    // Expects a fraction from 0 to 1: 0.5 gives 50 percent and 50 * 40 / 100 = 20 marks, followed
    // by 20 spaces.
    const int filled = percent * kWidth / 100;
    // The carriage return makes each drawing cover the last one. The precision cuts the row of
    // marks to the filled part, so that literal must be as long as kWidth.
    fprintf(err_, "\r%s [%.*s%*s] %3d%%", StringResource(IDS_COMPILE_PROGRESS), filled,
            "########################################", kWidth - filled, "", percent);
    fflush(err_);
  }
  void Clear() {
    if (!shown_) return;
    // The label, " [", the bar, "] ", "100%".
    const int drawn = int(strlen(StringResource(IDS_COMPILE_PROGRESS))) + kWidth + 8;
    // Overwrites the bar with blanks and returns to the line's start, where the next output
    // begins.
    fprintf(err_, "\r%*s\r", drawn, "");
    fflush(err_);
    shown_ = false;
  }

 private:
  static constexpr int kWidth = 40;
  FILE* err_;
  bool terminal_;
  bool shown_ = false;
  int last_ = -1;
  SteadyClock::time_point start_ = SteadyClock::now();
};

// Returns the code it was given, so callers can report and leave in one statement.
int Fail(FILE* err, const std::string& why, int code) {
  fprintf(err, "%s\n", CompileText(IDS_COMPILE_FAILED, COMPILE_COMMAND_NAME, why).c_str());
  return code;
}

// The nodelist directory of the configuration record in the profile.
bool ConfiguredNodelistDir(ProfileStore& profile, std::string* dir) {
  std::string value;
  // The size is checked before the raw bytes are decoded. A missing record or one of another size
  // counts as no directory.
  if (!profile.Query(kProfileApplication, kProfileKey, &value) || value.size() != CONFIG_RECORD_SIZE)
    return false;
  ConfigRecord record;
  DecodeConfig(reinterpret_cast<const uint8_t*>(value.data()), &record);
  *dir = ConfigText(record.nodelistDir);
  return !dir->empty();
}

// The nodelist directory of network `name` of the profile, or why there is
// none (*why, *exitCode).
bool NetworkNodelistDir(ProfileStore& profile, const std::string& name, std::string* dir,
                        std::string* why, int* exitCode) {
  std::vector<Network> all;
  // Networks that cannot be loaded are a failure; an unsuitable name, handled below, is a usage
  // error.
  if (!LoadAllNetworks(profile, &all, nullptr, why)) {
    *exitCode = COMPILE_EXIT_FAILED;
    return false;
  }
  *exitCode = COMPILE_EXIT_USAGE;
  const size_t n = SelectNetwork(all, name, why);
  // An index past the end means that no network was selected.
  if (n >= all.size()) return false;
  if (all[n].nodelistDir.empty()) {
    *why = NetworkText(IDS_COMPILE_NETWORK_NO_NODELIST, {all[n].name});
    return false;
  }
  *dir = all[n].nodelistDir;
  return true;
}

}  // namespace

int RunCompileNodelistCommand(const std::vector<std::string>& args, FileSystem& fs,
                              ProfileStore& profile, FILE* out, FILE* err) {
  CompileNodelistRequest request;
  SystemClock wallClock;
  request.now = int64_t(wallClock.Now());
  // Needs a flag of its own, while the network and the point list count as not given while empty,
  // which works because empty values are refused below.
  bool haveOut = false;
  std::string network;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help ends the parsing at once, but an error in an earlier argument has already returned.
    if (a == "--help" || a == "-h") {
      fputs(StringResource(IDS_COMPILE_USAGE), out);
      return COMPILE_EXIT_OK;
    }
    const bool takesValue = a == "--diff" || a == "--points" || a == "--out" || a == "--network";
    if (takesValue) {
      if (i + 1 >= args.size() || args[i + 1].empty())
        return Fail(err, CompileText(IDS_COMPILE_NEEDS_VALUE, a), COMPILE_EXIT_USAGE);
      const std::string& v = args[++i];
      if (a == "--diff") {
        // May be given several times; the diffs keep their order.
        request.nodediffs.push_back(v);
      } else if (a == "--network") {
        if (!network.empty())
          return Fail(err, CompileText(IDS_COMPILE_GIVEN_TWICE, a), COMPILE_EXIT_USAGE);
        network = v;
      } else if (a == "--points") {
        if (!request.pointlist.empty())
          return Fail(err, CompileText(IDS_COMPILE_GIVEN_TWICE, a), COMPILE_EXIT_USAGE);
        request.pointlist = v;
      } else {
        if (haveOut) return Fail(err, CompileText(IDS_COMPILE_GIVEN_TWICE, a), COMPILE_EXIT_USAGE);
        request.outDir = v;
        haveOut = true;
      }
    } else if (a == "--ignore-crc") {
      request.ignoreCrc = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short to be an option and is taken as the nodelist's name.
      return Fail(err, CompileText(IDS_COMPILE_UNKNOWN_OPTION, a), COMPILE_EXIT_USAGE);
    } else if (!request.nodelist.empty()) {
      return Fail(err, CompileText(IDS_COMPILE_TWO_NODELISTS), COMPILE_EXIT_USAGE);
    } else {
      request.nodelist = a;
    }
  }
  if (request.nodelist.empty())
    return Fail(err, CompileText(IDS_COMPILE_NO_NODELIST), COMPILE_EXIT_USAGE);
  // Both options settle the output directory, so they are refused together.
  if (haveOut && !network.empty())
    return Fail(err, CompileText(IDS_COMPILE_OUT_OR_NETWORK), COMPILE_EXIT_USAGE);
  if (!network.empty()) {
    std::string why;
    int code = COMPILE_EXIT_USAGE;
    if (!NetworkNodelistDir(profile, network, &request.outDir, &why, &code))
      return Fail(err, why, code);
  } else if (!haveOut && !ConfiguredNodelistDir(profile, &request.outDir)) {
    return Fail(err, CompileText(IDS_COMPILE_NO_DIRECTORY), COMPILE_EXIT_USAGE);
  }

  const SteadyClock::time_point start = SteadyClock::now();
  CompileNodelistSummary summary;
  bool ok;
  {
    // The block ends the bar's life before the report, so its destructor clears the line before
    // any text is printed.
    ProgressBar bar(err);
    ok = CompileNodelist(fs, request, &summary, [&bar](double f) { bar.Update(f); });
  }
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

  // The lists written and the issues are printed before ok is tested, so a failed compile shows
  // them too.
  for (const std::string& written : summary.listsWritten)
    fprintf(out, "%s\n", CompileText(IDS_COMPILE_WROTE, written).c_str());
  for (size_t i = 0; i < summary.issues.size() && i < kIssuesShown; ++i)
    fprintf(out, "%s\n", FormatIssue(summary.issues[i]).c_str());
  // With 130 issues, 100 are printed and this line reports the other 30.
  if (summary.issues.size() > kIssuesShown)
    fprintf(out, "%s\n", CompileText(IDS_COMPILE_MORE_ISSUES, summary.issues.size() - kIssuesShown).c_str());
  if (!ok) return Fail(err, summary.failure, COMPILE_EXIT_FAILED);
  fprintf(out, "%s\n", FormatCompileSummary(summary, request.outDir, seconds).c_str());
  return COMPILE_EXIT_OK;
}

}  // namespace vnk
