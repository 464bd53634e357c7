/*
 * Turns operation results into output lines, error lines and one exit code. Item and Notices feed
 * two flags that are set but not cleared, and ExitCode reads them, so it belongs after the last
 * call of either. CliAnswers reports a declined question through the same OutcomeReport, which is
 * how a missing --yes makes the run fail.
 */
#include "cli/cli_report.h"

#include "operations/notice_text.h"
#include "platform/display_text.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// A dry run changes just the word for kDone; the other statuses read the same either way.
int StatusWord(ItemStatus status, bool dryRun) {
  switch (status) {
    case ItemStatus::kDone: return dryRun ? IDS_CLI_WOULD : IDS_CLI_DONE;
    case ItemStatus::kBusy: return IDS_CLI_BUSY;
    case ItemStatus::kFailed: return IDS_CLI_FAILED;
    case ItemStatus::kSkipped: return IDS_CLI_SKIPPED;
  }
  return IDS_CLI_FAILED;
}

// Notices whose news the output lines carry.
bool SaidByTheLines(int message) {
  return message == MSG_NODES_GOT_NOTHING || message == MSG_CLEANUP_DONE ||
         message == MSG_CLEANUP_NOTHING;
}

// A detail's lines as one: "a, b".
std::string OneLine(const std::string& detail) {
  std::string out;
  for (char c : DisplayLines(detail)) {
    if (c == '\n')
      out += ", ";
    else
      out += c;
  }
  return out;
}

}  // namespace

void OutcomeReport::Item(ItemStatus status, std::string_view item, std::string_view became) {
  if (status == ItemStatus::kFailed) failed_ = true;
  if (status == ItemStatus::kBusy) busy_ = true;
  std::string line = StringResource(StatusWord(status, run_.dryRun()));
  line += ' ';
  line.append(item);
  if (!became.empty()) {
    line += " -> ";
    line.append(became);
  }
  run_.out.Line(line);
}

void OutcomeReport::Notices(const Outcome& outcome, std::string_view about) {
  for (const Notice& notice : outcome.notices) {
    // Judged before the skip below, so an error still counts when its text is left out. A busy
    // node's notice is no failure here; busy_ is set by Item.
    if (notice.severity == Severity::kError && notice.message != MSG_NODE_BUSY) failed_ = true;
    if (SaidByTheLines(notice.message)) continue;
    const char* message = NoticeMessage(notice);
    std::string line;
    // The notice's own node wins over `about`; with neither, the line starts at the message.
    if (!notice.titleNode.empty()) {
      line = notice.titleNode + ": ";
    } else if (!about.empty()) {
      line.append(about);
      line += ": ";
    }
    line += message != nullptr ? message : "";
    if (!notice.detail.empty()) line += ": " + OneLine(notice.detail);
    if (notice.failure) line += ": " + FailureText(*notice.failure);
    run_.Tell(line);
  }
}

int OutcomeReport::ExitCode() const {
  if (failed_) return CLI_EXIT_FAILED;
  if (busy_) return CLI_EXIT_BUSY;
  return CLI_EXIT_OK;
}

std::string NotWithoutYes(int message, std::string_view about) {
  std::string text(about);
  if (!text.empty()) text += ": ";
  const char* asked = LoadMessageText(message);
  return text + FillText(StringResource(IDS_CLI_NOT_WITHOUT_YES), {asked != nullptr ? asked : ""});
}

bool CliAnswers::Ask(Question question) {
  if (yes_) return true;
  const int message = question == Question::kAddDuplicateSysop ? MSG_ARE_YOU_SURE : MSG_MERGE_INTO;
  run_.Tell(NotWithoutYes(message, about_));
  report_.Failed();
  return false;
}

}  // namespace vnk
