// The texts of what operations tell: a notice's message and the failed
// file operation it reports, from the resources, as the boxes of the
// screen show them (ui/outcome_shown.h) and the command line prints them.
// Names of outside origin go through DisplayText.
#ifndef VNK_OPERATIONS_NOTICE_TEXT_H_
#define VNK_OPERATIONS_NOTICE_TEXT_H_

#include <cstddef>
#include <span>
#include <string>

#include "core/file_failure.h"
#include "operations/outcome.h"

namespace vnk {

// The first `shown` of `names` (each as DisplayText shows it), with ", "
// between them, and "and N more" (IDS_NAMES_AND_MORE) for the rest:
// what a question names when it is about several files.
std::string FirstNames(std::span<const std::string> names, size_t shown = 3);

// "<file>: <reason>", a rename's "<file> -> <new name>: <reason>".
std::string FailureText(const FileFailure& failure);

// The message of a notice as the message table gives it, or null when the
// table has none.
const char* NoticeMessage(const Notice& notice);

}  // namespace vnk

#endif  // VNK_OPERATIONS_NOTICE_TEXT_H_
