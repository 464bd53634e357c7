/*
 * Asks before a clean-up and then runs it. RunCleanup makes one request and plans it, and
 * CleanupWhat turns the plan into the text of the question. After Yes the request, not the plan,
 * goes to Cleanup, and Conclude makes the caller's Reaction from the outcome.
 */
#include "ui/cleanup.h"

#include <string>
#include <vector>

#include "operations/cleanup.h"
#include "outbound/outbound_entry.h"
#include "platform/display_text.h"
#include "platform/file_system.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/outcome_shown.h"

namespace vnk {

namespace {

// The question's lines: what is deleted, what is removed, each one by its
// name or several by their count and first names.
std::string CleanupWhat(const CleanupRequest& request, const CleanupPlan& plan) {
  std::vector<std::string> files, lines;
  // The plan holds indexes into request.entries, so it can be read only with the request it was
  // made from.
  for (size_t i : plan.files) {
    const EntryRef& e = request.entries[i];
    files.push_back(e.pointDir.empty() ? e.name : JoinPath(e.pointDir, e.name));
  }
  for (size_t i : plan.lines) lines.push_back(request.entries[i].listedPath);
  std::string what;
  if (files.size() == 1) {
    what = FillText(StringResource(IDS_DELETES_FILE), {DisplayText(files[0])});
  } else if (!files.empty()) {
    what = FillText(StringResource(IDS_DELETES_FILES),
                    {std::to_string(files.size()), FirstNames(files)});
  }
  if (lines.empty()) return what;
  // The newline goes only between the two parts; a plan that just removes lines starts with their
  // text.
  if (!what.empty()) what += '\n';
  if (lines.size() == 1)
    return what + FillText(StringResource(IDS_REMOVES_LINE), {DisplayText(lines[0])});
  return what + FillText(StringResource(IDS_REMOVES_LINES),
                         {std::to_string(lines.size()), FirstNames(lines)});
}

}  // namespace

Reaction RunCleanup(Program& program, unsigned classes) {
  std::vector<OutboundEntry*> entries;
  CleanupRequest request = MakeCleanupRequest(program.outboundList, classes, &entries);
  // Added before planning, so the question and the clean-up work from the same request.
  request.temporaryDirs.push_back(program.NodelistDir());
  const CleanupPlan plan = PlanCleanup(request);
  // Nothing to ask about: the operation says so.
  if (!plan.empty() &&
      ShowMessageDetail(program, HWND_DESKTOP, nullptr, MSG_ARE_YOU_SURE,
                        MB_YESNO | MB_ICONQUESTION, CleanupWhat(request, plan)) != MBID_YES)
    return Reaction::None();
  // An empty plan gets here too, without a question. Any answer but Yes has returned above with
  // nothing changed.
  return Conclude(program, entries, Cleanup(OperationsOf(program), request));
}

}  // namespace vnk
