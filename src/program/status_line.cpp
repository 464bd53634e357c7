/*
 * Composes the status line from the program's current state and hands it to the user interface.
 * StatusLineText only reads the program, and the text is not kept here, so UpdateStatusLine has to
 * be called again after a change to rows, marks, filter, order or queue.
 */
#include "program/status_line.h"

#include <cstdio>

#include "core/config_record.h"
#include "platform/ui.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The kinds of file the filter can hide, with their names.
struct Hidable {
  uint32_t type;
  int name;
};
// The order here is the order of the names in the line.
constexpr Hidable kHidable[] = {
    {TYPE_BUSY, IDS_STATUS_HIDES_BUSY},
    {TYPE_NO_CONNECT, IDS_STATUS_HIDES_NO_CONNECT},
    {TYPE_OTHER, IDS_STATUS_HIDES_OTHER},
    {TYPE_REQUESTED_FILE, IDS_STATUS_HIDES_REQUESTED},
    {TYPE_ATTACHED_FILE, IDS_STATUS_HIDES_ATTACHED},
    {TYPE_ARCMAIL, IDS_STATUS_HIDES_TRUNCATED},
};

// Indexed by the value of ListOrder::by, so the names must stand in the order of the sort
// constants.
constexpr int kSortNames[SORT_BY_COUNT] = {IDS_STATUS_SORT_ADDRESS, IDS_STATUS_SORT_TYPE,
                                           IDS_STATUS_SORT_DATE, IDS_STATUS_SORT_SIZE,
                                           IDS_STATUS_SORT_NAME};

std::string FilterText(uint32_t filter) {
  std::string hidden;
  for (const Hidable& h : kHidable) {
    // A set bit means the kind is shown. A filter lacking just the bits of TYPE_BUSY and
    // TYPE_OTHER gives the two names joined by a comma.
    if ((filter & h.type) != 0) continue;
    if (!hidden.empty()) hidden += ", ";
    hidden += StringResource(h.name);
  }
  if (hidden.empty()) return StringResource(IDS_STATUS_NO_FILTER);
  return FillText(StringResource(IDS_STATUS_FILTER), {hidden});
}

std::string SortText(const ListOrder& order) {
  std::string by = StringResource(kSortNames[int(order.by)]);
  // The reversed wording wraps the name first, and the result then goes into the sort phrase.
  if (order.reversed) by = FillText(StringResource(IDS_STATUS_REVERSED), {by});
  return FillText(StringResource(IDS_STATUS_SORT), {by});
}

}  // namespace

std::string StatusLineText(const Program& program) {
  const std::string gap = StringResource(IDS_STATUS_GAP);
  // The summary replaces the whole line, so marks, filter and order are not told while it is
  // shown.
  if (program.queue.shown()) {
    uint64_t files = 0, bytes = 0;
    for (const NodeQueue& q : program.queue.queues()) {
      files += q.files;
      bytes += q.bytes;
    }
    return FillText(
        StringResource(IDS_STATUS_QUEUE),
        {std::to_string(program.queue.size()), std::to_string(files), std::to_string(bytes)});
  }
  std::string line =
      FillText(StringResource(IDS_STATUS_ROWS),
               {std::to_string(program.rows.size()), std::to_string(program.outboundList.size())});
  line += gap;
  line += FillText(StringResource(IDS_STATUS_MARKED), {std::to_string(program.rows.markedCount()),
                                                       std::to_string(program.rows.markedBytes())});
  line += gap;
  line += FilterText(program.config.fileFilter);
  line += gap;
  line += SortText(program.listOrder);
  return line;
}

void UpdateStatusLine(Program& program) { program.ui.SetStatusLine(StatusLineText(program)); }

}  // namespace vnk
