#include "nodelist/nodelist_problem.h"

#include "platform/ui.h"

namespace vnk {

void ReportNodelistProblem(Ui& ui, const std::string& text) {
  ui.Alarm();
  ui.MessageBox(HWND_DESKTOP, kNodelistProblemTitle, text, MB_OK | MB_NOICON, 0);
}

bool AskNodelistQuestion(Ui& ui, const std::string& text) {
  ui.Alarm();
  return ui.MessageBox(HWND_DESKTOP, kNodelistProblemTitle, text,
                         MB_YESNO | MB_ICONQUESTION, 0) == MBID_YES;
}

}  // namespace vnk
