// How the nodelist's problems, questions and the outcome of a change reach
// the operator: boxes titled "VNK sez..., Nodelist Problem" (the texts of
// nodelist/nodelist_problem.h and nodelist/node_update.h), carrying message
// id 0, each after the error alarm.
#ifndef VNK_UI_NODELIST_BOXES_H_
#define VNK_UI_NODELIST_BOXES_H_

#include <string>

#include "nodelist/node_update.h"
#include "nodelist/nodelist_status.h"

namespace vnk {

class Ui;

// Shows `text` owned by the desktop, with an OK button and no icon (MB_OK).
void ReportNodelistProblem(Ui& ui, const std::string& text);
// The same with NodelistProblemText(result).
void ReportNodelistProblem(Ui& ui, const NodelistResult& result);

// The same with Yes and No and the question icon (MB_YESNO |
// MB_ICONQUESTION).  True when the operator chose Yes.
[[nodiscard]] bool AskNodelistQuestion(Ui& ui, const std::string& text);

// Shows the result of a change that failed (nothing for kDone): its text
// (and the file and the system's reason of a file operation that failed),
// and when its undo is still to come a second box that says so.  True when
// the change is stored.
bool ReportNodelistUpdate(Ui& ui, const NodelistUpdateResult& result);

}  // namespace vnk

#endif  // VNK_UI_NODELIST_BOXES_H_
