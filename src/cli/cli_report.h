// The lines a changing subcommand prints of what its operations did, and
// its exit code.
//
//   standard output, one line per item (an entry, a node, a line of a list):
//     <status> <item>[ -> <what it became>]
//   where status is "done" ("would" with --dry-run), "busy" (the mailer or
//   another program holds the node: nothing changed, try again later),
//   "failed" or "skipped" (refused, declined, or nothing to do).
//   standard error, one line per notice of the outcomes (the message
//   table's texts), naming the node or item it is about, with the file
//   and the system's reason when a file operation failed.  Summaries that
//   the output lines already say (the clean-up's, "nodes that got
//   nothing") are left out.
//
// Exit code: CLI_EXIT_FAILED when an item failed or a notice is an error
// other than a busy node's; else CLI_EXIT_BUSY when a node was busy; else
// CLI_EXIT_OK.
#ifndef VNK_CLI_CLI_REPORT_H_
#define VNK_CLI_CLI_REPORT_H_

#include <string>
#include <string_view>

#include "cli/cli_run.h"
#include "core/questions.h"
#include "operations/outcome.h"

namespace vnk {

class OutcomeReport {
 public:
  explicit OutcomeReport(CliRun& run) : run_(run) {}

  // The line of one item.
  void Item(ItemStatus status, std::string_view item, std::string_view became = {});
  // The notices of an outcome, each naming `about` when it names no node.
  void Notices(const Outcome& outcome, std::string_view about);
  // Something that failed before any operation ran (a refusal told
  // already), for the exit code.
  void Failed() { failed_ = true; }

  int ExitCode() const;

 private:
  CliRun& run_;
  bool failed_ = false;
  bool busy_ = false;
};

// The answers of a run: Yes to every question with --yes, else No; each
// question answered No is told of (the message that asks it and that
// --yes answers it), and the run fails: what was asked for was not done.
class CliAnswers : public Questions {
 public:
  CliAnswers(CliRun& run, OutcomeReport& report, bool yes)
      : run_(run), report_(report), yes_(yes) {}
  bool Ask(Question question) override;
  // Names the item the next questions are about.
  void About(std::string item) { about_ = std::move(item); }

 private:
  CliRun& run_;
  OutcomeReport& report_;
  bool yes_;
  std::string about_;
};

// The text of a question answered No for want of --yes, naming `about`.
std::string NotWithoutYes(int message, std::string_view about);

}  // namespace vnk

#endif  // VNK_CLI_CLI_REPORT_H_
