// The order the outbound list's rows are shown in (core/list_order.h).
//
// Address order is the list's own (zone, net, node, point, then the kind of
// file: outbound/outbound_list.h).  The others order the files by
//   type  the kind of file in the address order's ranking, then its flavor
//   date  the last write, oldest first
//   size  smallest first
//   name  the name, letter case ignored
// and reversed turns the files round (largest first).  Files of the same
// type, date, size or name stay in address order.  A list's lines never
// move apart from it: they stay directly under their attach list or file
// request, in their order, whatever order the lists are in.
#ifndef VNK_PROGRAM_LIST_SORT_H_
#define VNK_PROGRAM_LIST_SORT_H_

#include <vector>

#include "core/list_order.h"
#include "platform/ui.h"
#include "program/list_display.h"

namespace vnk {

struct Program;

// Gives the rows `order` and returns their records in it (for
// ListView::Reorder when they are shown); the addresses shown are worked out
// again for the new order.
std::vector<ListRecord*> SortRows(OutboundRows& rows, const ListOrder& order);

// Makes `order` the program's: its rows are sorted and the view shows
// them so (they keep it behind the queue summary while that is shown), and
// the order is saved in the profile (a failure is shown: 4070).
void SetListOrder(Program& program, const ListOrder& order);

}  // namespace vnk

#endif  // VNK_PROGRAM_LIST_SORT_H_
