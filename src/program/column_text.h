// The texts of the outbound list's columns, made into a row's cell buffer
// whenever the row is drawn or measured, without going through printf (a
// display pass of a large outbound measures hundreds of thousands of
// them).  Each gives exactly what the printf format named with it gives.
#ifndef VNK_PROGRAM_COLUMN_TEXT_H_
#define VNK_PROGRAM_COLUMN_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {

// Each replaces *out with its text and returns it.
// "%d/%d" of net and node, and ".%d" of the point when it is not 0.
std::string_view AddressText(const NetAddress& address, std::string* out);
// "%02d%02d%02d" of year - 1900, month and day: 941122 for 22 November 1994,
// 1010305 for 5 March 2001.
std::string_view DateText(const FileDateTime& when, std::string* out);
// "%02d%02d" of hour and minute: 0907.
std::string_view TimeText(const FileDateTime& when, std::string* out);
// "%7d" of the size: right-aligned in seven places, wider when needed.
std::string_view SizeText(uint64_t size, std::string* out);

}  // namespace vnk

#endif  // VNK_PROGRAM_COLUMN_TEXT_H_
