#include "shell/compile_command.h"

#include <unistd.h>

#include <chrono>

#include "core/config_record.h"
#include "nodelist/compile/nodelist_compiler.h"
#include "platform/file_system.h"
#include "platform/profile.h"

namespace vnk {

namespace {

constexpr const char* kUsage =
    "usage: vornak compile-nodelist [--diff NODEDIFF]... [--points POINTLIST] [--out DIR]\n"
    "                               [--ignore-crc] NODELIST\n"
    "Compiles the text nodelist NODELIST (or a ZIP archive holding it), after applying\n"
    "each NODEDIFF in order, into NODEX.DAT, NODEX.NDX and SYSOP.NDX in DIR (by default\n"
    "the nodelist directory set in VNK.INI).\n"
    "  --diff NODEDIFF      apply this nodediff first (may be given more than once);\n"
    "                       the new list is written next to the old one\n"
    "  --points POINTLIST   add the points of this pointlist (Boss format)\n"
    "  --out DIR            write the nodelist files into DIR\n"
    "  --ignore-crc         compile even when the list's CRC does not match\n"
    "  --help               show this text\n";

// The most input findings printed one by one.
constexpr size_t kIssuesShown = 100;

using Clock = std::chrono::steady_clock;

// The progress bar on a terminal: drawn once the work has taken a second.
class ProgressBar {
 public:
  explicit ProgressBar(FILE* err) : err_(err), terminal_(isatty(fileno(err)) == 1) {}
  ~ProgressBar() { Clear(); }

  void Update(double fraction) {
    if (!terminal_) return;
    if (!shown_ && Clock::now() - start_ < std::chrono::seconds(1)) return;
    const int percent = int(fraction * 100);
    if (shown_ && percent == last_) return;
    shown_ = true;
    last_ = percent;
    const int filled = percent * kWidth / 100;
    fprintf(err_, "\rCompiling [%.*s%*s] %3d%%", filled, "########################################",
            kWidth - filled, "", percent);
    fflush(err_);
  }
  void Clear() {
    if (!shown_) return;
    fprintf(err_, "\r%*s\r", kWidth + 20, "");
    fflush(err_);
    shown_ = false;
  }

 private:
  static constexpr int kWidth = 40;
  FILE* err_;
  bool terminal_;
  bool shown_ = false;
  int last_ = -1;
  Clock::time_point start_ = Clock::now();
};

int Fail(FILE* err, const std::string& why, int code) {
  fprintf(err, "vornak %s: %s\n", COMPILE_COMMAND_NAME, why.c_str());
  return code;
}

// The nodelist directory of the configuration record in the profile.
bool ConfiguredNodelistDir(ProfileStore& profile, std::string* dir) {
  std::string value;
  if (!profile.Query(kProfileApplication, kProfileKey, &value) || value.size() != CONFIG_RECORD_SIZE)
    return false;
  ConfigRecord record;
  DecodeConfig(reinterpret_cast<const uint8_t*>(value.data()), &record);
  *dir = ConfigText(record.nodelistDir);
  return !dir->empty();
}

}  // namespace

int RunCompileNodelistCommand(const std::vector<std::string>& args, FileSystem& fs,
                              ProfileStore& profile, FILE* out, FILE* err) {
  CompileNodelistRequest request;
  bool haveOut = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      fputs(kUsage, out);
      return COMPILE_EXIT_OK;
    }
    const bool takesValue = a == "--diff" || a == "--points" || a == "--out";
    if (takesValue) {
      if (i + 1 >= args.size() || args[i + 1].empty())
        return Fail(err, a + " needs a value (see --help)", COMPILE_EXIT_USAGE);
      const std::string& v = args[++i];
      if (a == "--diff") {
        request.nodediffs.push_back(v);
      } else if (a == "--points") {
        if (!request.pointlist.empty())
          return Fail(err, "--points given twice", COMPILE_EXIT_USAGE);
        request.pointlist = v;
      } else {
        if (haveOut) return Fail(err, "--out given twice", COMPILE_EXIT_USAGE);
        request.outDir = v;
        haveOut = true;
      }
    } else if (a == "--ignore-crc") {
      request.ignoreCrc = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Fail(err, "unknown option " + a + " (see --help)", COMPILE_EXIT_USAGE);
    } else if (!request.nodelist.empty()) {
      return Fail(err, "more than one nodelist given (see --help)", COMPILE_EXIT_USAGE);
    } else {
      request.nodelist = a;
    }
  }
  if (request.nodelist.empty()) return Fail(err, "no nodelist given (see --help)", COMPILE_EXIT_USAGE);
  if (!haveOut && !ConfiguredNodelistDir(profile, &request.outDir))
    return Fail(err, "no nodelist directory: give --out DIR or set one in VNK.INI",
                COMPILE_EXIT_USAGE);

  const Clock::time_point start = Clock::now();
  CompileNodelistSummary summary;
  bool ok;
  {
    ProgressBar bar(err);
    ok = CompileNodelist(fs, request, &summary, [&bar](double f) { bar.Update(f); });
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  for (const std::string& written : summary.listsWritten)
    fprintf(out, "Wrote %s\n", written.c_str());
  for (size_t i = 0; i < summary.issues.size() && i < kIssuesShown; ++i)
    fprintf(out, "%s\n", FormatIssue(summary.issues[i]).c_str());
  if (summary.issues.size() > kIssuesShown)
    fprintf(out, "... and %zu more\n", summary.issues.size() - kIssuesShown);
  if (!ok) return Fail(err, summary.failure, COMPILE_EXIT_FAILED);
  fprintf(out, "Compiled %s into %s: %zu nodes, %zu points, %zu down, %zu skipped; %s; %.2f s\n",
          summary.listCompiled.c_str(), request.outDir.c_str(), summary.nodes, summary.points,
          summary.down, summary.skipped, DescribeCrc(summary.crc).c_str(), seconds);
  return COMPILE_EXIT_OK;
}

}  // namespace vnk
