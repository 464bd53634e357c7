#include "nodelist/nodelist_problem.h"

#include "platform/platform.h"
#include "platform/ui.h"

namespace vnk {

void ReportNodelistProblem(const std::string& text) {
  UI().Alarm();
  UI().MessageBox(HWND_DESKTOP, kNodelistProblemTitle, text, MB_OK | MB_NOICON, 0);
}

bool AskNodelistQuestion(const std::string& text) {
  UI().Alarm();
  return UI().MessageBox(HWND_DESKTOP, kNodelistProblemTitle, text,
                         MB_YESNO | MB_ICONQUESTION, 0) == MBID_YES;
}

}  // namespace vnk
