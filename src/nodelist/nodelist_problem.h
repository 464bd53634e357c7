// The two message boxes through which every nodelist failure and question
// reaches the operator.  Their texts are the nodelist's own, not message
// table entries (the boxes carry message id 0).
#ifndef VNK_NODELIST_NODELIST_PROBLEM_H_
#define VNK_NODELIST_NODELIST_PROBLEM_H_

#include <string>

namespace vnk {

class Ui;

inline constexpr const char* kNodelistProblemTitle = "VNK sez..., Nodelist Problem";

// Sounds the error alarm and shows `text` owned by the desktop, with an OK
// button and no icon (MB_OK).
void ReportNodelistProblem(Ui& ui, const std::string& text);

// The same alarm and title with Yes and No and the question icon
// (MB_YESNO | MB_ICONQUESTION).  True when the operator chose Yes.
[[nodiscard]] bool AskNodelistQuestion(Ui& ui, const std::string& text);

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_PROBLEM_H_
