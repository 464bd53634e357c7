// One run of a subcommand, as its parts share it: the services, the
// parsed command line, the two output streams, and the lines every
// subcommand prints the same way.  Internal to the command line.
#ifndef VNK_CLI_CLI_RUN_H_
#define VNK_CLI_CLI_RUN_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/cli_args.h"

namespace vnk {

// An output stream, buffered: a listing of a large outbound is written in
// large blocks.
class Output {
 public:
  explicit Output(FILE* file) : file_(file) {}
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room to append to; written out once it is large.
  std::string& text() { return text_; }
  void Add(std::string_view s) { text_.append(s); }
  void Line(std::string_view s) {
    text_.append(s);
    text_.push_back('\n');
    if (text_.size() >= kBlock) Flush();
  }
  // Call after each row appended to text().
  void Rows() {
    if (text_.size() >= kBlock) Flush();
  }
  // Writes a large text as it stands, behind what is buffered.
  void Write(std::string_view block);
  void Flush();

 private:
  static constexpr size_t kBlock = 1 << 16;
  FILE* file_;
  std::string text_;
};

struct CliRun {
  CliRun(const CliServices& services, std::string name, FILE* outFile, FILE* errFile)
      : fs(services.fs), clock(services.clock), command(std::move(name)), out(outFile),
        err(errFile) {}

  FileSystem& fs;
  Clock& clock;
  std::string command;  // "poll", "nodelist find": as the lines name it
  ParsedArgs args;
  Output out;
  Output err;

  // "vornak <command>: <text>" on standard error.
  void Tell(std::string_view text);
  // Tell, then the hint to --help; CLI_EXIT_USAGE.
  int Usage(std::string_view text);
  // Tell; CLI_EXIT_FAILED.
  int Failed(std::string_view text);
  bool dryRun() const { return args.Has("--dry-run"); }
};

}  // namespace vnk

#endif  // VNK_CLI_CLI_RUN_H_
