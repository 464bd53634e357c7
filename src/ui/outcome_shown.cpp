/*
 * Turns the notices of an outcome into boxes, one after another. ShowNotice composes the text and
 * takes the file part from FailureText, which other callers use by itself; Conclude adds the
 * update of the outbound list.
 */
#include "ui/outcome_shown.h"

#include <cstdio>

#include "platform/display_text.h"
#include "platform/ui.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The most characters of a message text a box shows, as ShowMessage.
constexpr size_t kMessageLimit = 255;

// A severity outside the listed ones is shown as an error.
uint32_t StyleOf(Severity severity) {
  switch (severity) {
    case Severity::kPlain: return MB_OK;
    case Severity::kError: return MB_OK | MB_ERROR;
    case Severity::kWarning: return MB_OK | MB_WARNING;
    case Severity::kInformation: return MB_OK | MB_INFORMATION;
  }
  return MB_OK | MB_ERROR;
}

}  // namespace

std::string FailureText(const FileFailure& failure) {
  const std::string reason = failure.status.Describe();
  // A rename names both files, but only when a target is recorded; otherwise the single-file text
  // is used.
  if (failure.op == FileOp::kRename && !failure.target.empty())
    return FillText(StringResource(IDS_RENAME_FAILURE),
                {DisplayText(failure.path), DisplayText(failure.target), reason});
  return FillText(StringResource(IDS_FILE_FAILURE), {DisplayText(failure.path), reason});
}

void ShowNotice(Program& program, const Notice& notice) {
  const char* message = LoadMessageText(notice.message);
  // An id without a text gives the alarm alone, with no box.
  if (message == nullptr) {
    program.ui.Alarm();
    return;
  }
  std::string text(message);
  // Only the message is cut: the detail and the failure are appended afterwards, so a
  // 300-character message loses 45 characters and they lose none.
  if (text.size() > kMessageLimit) text.resize(kMessageLimit);
  if (!notice.detail.empty()) {
    text += '\n';
    text += DisplayText(notice.detail);
  }
  if (notice.failure) {
    text += '\n';
    text += FailureText(*notice.failure);
  }
  std::string title =
      StringResource(notice.title != 0 ? notice.title : IDS_DEFAULT_TITLE);
  if (!notice.titleNode.empty())
    title = FillText(StringResource(IDS_NODE_BOX_TITLE), {title, notice.titleNode});
  (void)program.ui.MessageBox(HWND_DESKTOP, title, text, StyleOf(notice.severity),
                              notice.message);
}

void ShowOutcome(Program& program, const Outcome& outcome) {
  for (const Notice& notice : outcome.notices) ShowNotice(program, notice);
}

Reaction Conclude(Program& program, std::span<OutboundEntry* const> entries,
                  const Outcome& outcome) {
  // The list is updated before the first box opens, so it is already in step while the operator
  // reads; the reaction is left to the caller.
  const Reaction reaction = ApplyOutcome(program, entries, outcome);
  ShowOutcome(program, outcome);
  return reaction;
}

}  // namespace vnk
