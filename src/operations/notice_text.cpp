#include "operations/notice_text.h"

#include "platform/display_text.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

std::string FirstNames(std::span<const std::string> names, size_t shown) {
  std::string out;
  for (size_t i = 0; i < names.size() && i < shown; ++i) {
    if (i > 0) out += ", ";
    out += DisplayText(names[i]);
  }
  if (names.size() > shown)
    out = FillText(StringResource(IDS_NAMES_AND_MORE), {out, std::to_string(names.size() - shown)});
  return out;
}

std::string FailureText(const FileFailure& failure) {
  const std::string reason = failure.status.Describe();
  if (failure.op == FileOp::kRename && !failure.target.empty())
    return FillText(StringResource(IDS_RENAME_FAILURE),
                    {DisplayText(failure.path), DisplayText(failure.target), reason});
  return FillText(StringResource(IDS_FILE_FAILURE), {DisplayText(failure.path), reason});
}

const char* NoticeMessage(const Notice& notice) { return LoadMessageText(notice.message); }

}  // namespace vnk
