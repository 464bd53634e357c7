// The string table: class name, window title, help library file name and
// help window title (3001..3004); the nodelist problem texts and their box
// title (3100..3149).
#ifndef VNK_RESOURCES_STRING_TABLE_H_
#define VNK_RESOURCES_STRING_TABLE_H_

namespace vnk {

// The text of string `id` (IDS_*), or null when the table has no such
// string.  The texts are static.  Callers copy them into buffers of the
// sizes they use: the class name and window title fit 60 bytes, the help
// texts 20.  The nodelist texts fit a message box (255 bytes).
const char* LoadStringResource(int id);

}  // namespace vnk

#endif  // VNK_RESOURCES_STRING_TABLE_H_
