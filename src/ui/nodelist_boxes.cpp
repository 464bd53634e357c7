/*
 * Gives the nodelist boxes one title and one alarm: the overloads turn a result into text and pass
 * it to the plain text form.
 */
#include "ui/nodelist_boxes.h"

#include "nodelist/nodelist_problem.h"
#include "platform/ui.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/outcome_shown.h"

namespace vnk {

void ReportNodelistProblem(Ui& ui, const std::string& text) {
  ui.Alarm();
  ui.MessageBox(HWND_DESKTOP, NodelistProblemTitle(), text, MB_OK | MB_NOICON, 0);
}

void ReportNodelistProblem(Ui& ui, const NodelistResult& result) {
  ReportNodelistProblem(ui, NodelistProblemText(result));
}

bool AskNodelistQuestion(Ui& ui, const std::string& text) {
  ui.Alarm();
  // Only Yes counts as consent; every other result of the box reads as a refusal.
  return ui.MessageBox(HWND_DESKTOP, NodelistProblemTitle(), text, MB_YESNO | MB_ICONQUESTION,
                       0) == MBID_YES;
}

bool ReportNodelistUpdate(Ui& ui, const NodelistUpdateResult& result) {
  if (result.done()) return true;
  std::string text = NodelistUpdateText(result);
  if (result.failure) {
    // The file operation's reason goes on a line of its own, and only when one is recorded.
    text += '\n';
    text += FailureText(*result.failure);
  }
  ReportNodelistProblem(ui, text);
  if (!result.undone) ReportNodelistProblem(ui, StringResource(IDS_NLU_UNDO_PENDING));
  return false;
}

}  // namespace vnk
