// The string table (3001..): the class name, the window title and version,
// the help library's name, box titles, the fixed texts of the list, and
// the nodelist problem texts with their box title (3100..3149).
#ifndef VNK_RESOURCES_STRING_TABLE_H_
#define VNK_RESOURCES_STRING_TABLE_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace vnk {

// The text of string `id` (IDS_*), or null when the table has no such
// string.  The texts are static.  Callers copy them into buffers of the
// sizes they use: the class name and window title fit 60 bytes, the help
// texts 20.  The nodelist texts fit a message box (255 bytes).
const char* LoadStringResource(int id);

// The same for a string the program cannot do without (a title, a column):
// never null; "" for an id the table lacks (a test of the table catches
// that).
const char* StringResource(int id);

// `pattern` (a text of the string or message table) with each "%s" in turn
// replaced by the next of `parts`, as they stand; a "%s" with no part left
// stays.
std::string FillText(const char* pattern, std::initializer_list<std::string_view> parts);

}  // namespace vnk

#endif  // VNK_RESOURCES_STRING_TABLE_H_
