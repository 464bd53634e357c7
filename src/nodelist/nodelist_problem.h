// The texts of the nodelist's problems and the title of the boxes that
// show them (ui/nodelist_boxes.h), from the string table (IDS_NL_*,
// resources/vnk_rc.h).
#ifndef VNK_NODELIST_NODELIST_PROBLEM_H_
#define VNK_NODELIST_NODELIST_PROBLEM_H_

#include <initializer_list>
#include <string>

#include "nodelist/nodelist_status.h"

namespace vnk {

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

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_PROBLEM_H_
