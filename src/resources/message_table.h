// The message table: the texts shown by message id (4000..4059, and the
// nodelist compiler's 4080..4086).
#ifndef VNK_RESOURCES_MESSAGE_TABLE_H_
#define VNK_RESOURCES_MESSAGE_TABLE_H_

namespace vnk {

// The text of message `id`, or null when the table has no such message.
// Ids 4000, 4024, 4058 and 4059 hold empty texts.
const char* LoadMessageText(int id);

}  // namespace vnk

#endif  // VNK_RESOURCES_MESSAGE_TABLE_H_
