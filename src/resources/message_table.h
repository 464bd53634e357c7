// The message table: the texts shown by message id (4000..4069, the
// terminal program's own from 4070, the nodelist compiler's 4080..4086,
// those of the main window and the dialogs from 4170).
#ifndef VNK_RESOURCES_MESSAGE_TABLE_H_
#define VNK_RESOURCES_MESSAGE_TABLE_H_

namespace vnk {

// The text of message `id`, or null when the table has no such message.
// Ids 4000, 4024, 4058, 4059 and 4061..4069 hold empty texts; of
// 4070..4079 only those in use have a text.  A "%s" in a text is filled in
// by the caller.
const char* LoadMessageText(int id);

}  // namespace vnk

#endif  // VNK_RESOURCES_MESSAGE_TABLE_H_
