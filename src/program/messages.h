// Message boxes by message id.  Every box the program shows takes its text
// from the message table through ShowMessage, except the help "not found"
// box and the nodelist problem boxes (and the nodelist compiler's last box,
// its message followed by the compile's own lines: compile_dialog.h).  This is also where the operator's
// choice to skip confirmations takes effect.
#ifndef VNK_PROGRAM_MESSAGES_H_
#define VNK_PROGRAM_MESSAGES_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/ui.h"

namespace vnk {

struct ConfigRecord;
struct Program;

// Shows message `id` with `title` (null: the default title, "YO! Vornak
// sez...") and `style` on `ui`.  Returns the MBID_* of the button pressed.
// With OPT_NO_CONFIRM set in `config`, message 4017 "ARE YOU SURE?" is
// answered MBID_YES without a box; no other message is ever suppressed.  An
// id missing from the table sounds the error alarm and returns -1, which
// callers take as a No.
int ShowMessage(Ui& ui, const ConfigRecord& config, Window owner, const char* title, int id,
                uint32_t style);
// The same on the program's user interface with its configuration.
int ShowMessage(Program& program, Window owner, const char* title, int id, uint32_t style);

// ShowMessage for a text with "%s" in it: each "%s" in turn is replaced by
// the next of `args`, shown as DisplayText gives it (a path or a name of
// outside origin never reaches the screen as it stands).
int ShowMessageWith(Program& program, Window owner, const char* title, int id, uint32_t style,
                    std::initializer_list<std::string_view> args);

// ShowMessage with `detail` on lines of its own after the message, shown
// as DisplayText gives it: what a question is about (the files an erase
// deletes), or what a message names.  OPT_NO_CONFIRM answers 4017 as
// above, whatever its detail.
int ShowMessageDetail(Program& program, Window owner, const char* title, int id, uint32_t style,
                      std::string_view detail);

}  // namespace vnk

#endif  // VNK_PROGRAM_MESSAGES_H_
