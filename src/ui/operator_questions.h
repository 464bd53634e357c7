// The questions of the operations (core/questions.h) as the operator sees
// them: each a box of its own, asked while the operation holds no flag.
//
//   kMergeIntoExisting   4038 "New type exists, merge into it?", title
//                        "Flavor Change Error", MB_YESNO | MB_ICONQUESTION
//   kMergeReAddressed    the same, title "ReAddress Warning"
//   kAddDuplicateSysop   "Sysop index entry exists.  Add a duplicate?", the
//                        nodelist's question box (ui/nodelist_boxes.h)
//   kRemoveStaleFlag     MSG_STALE_FLAG_QUESTION with the flags and why
//                        each is stale below it, title "Stale Busy Flag",
//                        MB_YESNO | MB_ICONQUESTION
#ifndef VNK_UI_OPERATOR_QUESTIONS_H_
#define VNK_UI_OPERATOR_QUESTIONS_H_

#include "core/questions.h"

namespace vnk {

struct Program;

class OperatorQuestions : public Questions {
 public:
  explicit OperatorQuestions(Program& program) : program_(program) {}
  bool Ask(Question question) override;
  bool AskAbout(Question question, const std::string& about) override;

 private:
  Program& program_;
};

}  // namespace vnk

#endif  // VNK_UI_OPERATOR_QUESTIONS_H_
