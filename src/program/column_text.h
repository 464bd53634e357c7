// The texts of the outbound list's columns, written into the fixed buffers
// of an entry's row without going through printf (a scan writes hundreds of
// thousands of them).  Each gives exactly what the printf format named with
// it gives.
#ifndef VNK_OUTBOUND_COLUMN_TEXT_H_
#define VNK_OUTBOUND_COLUMN_TEXT_H_

#include <cstdint>

#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {

// "%d/%d" of net and node, and ".%d" of the point when it is not 0: at
// most 17 characters and a NUL.
void FormatAddressText(const NetAddress& address, char (&out)[18]);
// "%02d%02d%02d" of year - 1900, month and day: 941122 for 22 November 1994,
// 1010305 for 5 March 2001.
void FormatDateText(const FileDateTime& when, char (&out)[12]);
// "%02d%02d" of hour and minute: 0907.
void FormatTimeText(const FileDateTime& when, char (&out)[6]);
// "%7d" of the size: right-aligned in seven places, wider when needed.
void FormatSizeText(uint64_t size, char (&out)[21]);

}  // namespace vnk

#endif  // VNK_OUTBOUND_COLUMN_TEXT_H_
