#include "ui/operator_questions.h"

#include "platform/ui.h"
#include "program/messages.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/nodelist_boxes.h"

namespace vnk {

bool OperatorQuestions::Ask(Question question) {
  switch (question) {
    case Question::kMergeIntoExisting:
      return ShowMessage(program_, HWND_DESKTOP, StringResource(IDS_FLAVOR_ERROR_TITLE),
                         MSG_MERGE_INTO, MB_YESNO | MB_ICONQUESTION) == MBID_YES;
    case Question::kMergeReAddressed:
      return ShowMessage(program_, HWND_DESKTOP, StringResource(IDS_READDRESS_WARNING_TITLE),
                         MSG_MERGE_INTO, MB_YESNO | MB_ICONQUESTION) == MBID_YES;
    case Question::kAddDuplicateSysop:
      return AskNodelistQuestion(program_.ui, StringResource(IDS_NLU_DUPLICATE));
  }
  return false;
}

}  // namespace vnk
