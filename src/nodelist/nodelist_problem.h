// The texts of the nodelist's problems, and the two message boxes through
// which they and the nodelist's questions reach the operator.  Texts and
// title come from the string table (IDS_NL_*, resources/vnk_rc.h); the
// boxes carry message id 0.
#ifndef VNK_NODELIST_NODELIST_PROBLEM_H_
#define VNK_NODELIST_NODELIST_PROBLEM_H_

#include <initializer_list>
#include <string>

#include "nodelist/nodelist_status.h"

namespace vnk {

class Ui;

// The text of string `id` with %1, %2, ... replaced by `values`.
std::string Filled(int id, std::initializer_list<std::string> values);

// "VNK sez..., Nodelist Problem".
std::string NodelistProblemTitle();

// What the operator is told of `result`: "Open of the nodelist index
// failed" or "Open of the SysOp index failed" (kNoIndex), "Desired Zone:Net
// not found" or "SysOp not found" (kNotListed), "Open of the Nodelist .DAT
// failed", ".DAT seek failed", "Error reading .DAT", and texts naming the
// index file for kIndexBusy and kDamaged (with the engine's error code and
// site) and for kNoEngine.  Empty for kListed.
std::string NodelistProblemText(const NodelistResult& result);

// Sounds the error alarm and shows `text` owned by the desktop, with an OK
// button and no icon (MB_OK).
void ReportNodelistProblem(Ui& ui, const std::string& text);
// The same with NodelistProblemText(result).
void ReportNodelistProblem(Ui& ui, const NodelistResult& result);

// The same alarm and title with Yes and No and the question icon
// (MB_YESNO | MB_ICONQUESTION).  True when the operator chose Yes.
[[nodiscard]] bool AskNodelistQuestion(Ui& ui, const std::string& text);

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_PROBLEM_H_
