/*
 * Maps each question of an operation to a box and its answer to a bool, true only for Yes. Ask
 * passes through AskAbout with an empty text, so both entry points share one switch.
 */
#include "ui/operator_questions.h"

#include "platform/display_text.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/program.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/nodelist_boxes.h"

namespace vnk {

bool OperatorQuestions::Ask(Question question) { return AskAbout(question, std::string()); }

bool OperatorQuestions::AskAbout(Question question, const std::string& about) {
  switch (question) {
    case Question::kRemoveStaleFlag: {
      // The text is copied into a string so that the details can follow it; the box is then built
      // directly, with the message id passed along.
      std::string text = LoadMessageText(MSG_STALE_FLAG_QUESTION);
      if (!about.empty()) {
        text += '\n';
        text += DisplayText(about);
      }
      return program_.ui.MessageBox(HWND_DESKTOP, StringResource(IDS_STALE_FLAG_TITLE), text,
                                    MB_YESNO | MB_ICONQUESTION, MSG_STALE_FLAG_QUESTION) ==
             MBID_YES;
    }
    // The two merge questions share a message and differ only in title.
    case Question::kMergeIntoExisting:
      return ShowMessage(program_, HWND_DESKTOP, StringResource(IDS_FLAVOR_ERROR_TITLE),
                         MSG_MERGE_INTO, MB_YESNO | MB_ICONQUESTION) == MBID_YES;
    case Question::kMergeReAddressed:
      return ShowMessage(program_, HWND_DESKTOP, StringResource(IDS_READDRESS_WARNING_TITLE),
                         MSG_MERGE_INTO, MB_YESNO | MB_ICONQUESTION) == MBID_YES;
    case Question::kAddDuplicateSysop:
      return AskNodelistQuestion(program_.ui, StringResource(IDS_NLU_DUPLICATE));
  }
  // A value outside the switch is answered as No.
  return false;
}

}  // namespace vnk
