// What the mailer's counters and hold files say, read from the first bytes
// the scan keeps of them (OutboundEntry::head; the layouts are in
// outbound/scan.h).  The list's rows, the command line and the per-node
// summary all read them here.
#ifndef VNK_OUTBOUND_COUNTER_HEAD_H_
#define VNK_OUTBOUND_COUNTER_HEAD_H_

#include <cstdint>
#include <string_view>

namespace vnk {

// A no-connect counter's failed tries; false when it holds fewer than two
// bytes.
bool NoConnectTries(std::string_view head, int* tries);

// A connect-counter file's counts and its comment (the last error, as
// stored: cut at the file's end); false when it holds fewer than five bytes.
struct ConnectCounts {
  unsigned good = 0;
  unsigned bad = 0;
  std::string_view comment;
};
bool ReadConnectCounts(std::string_view head, ConnectCounts* counts);

// A hold file's time (seconds since 1970, UTC) until which the node is not
// called: the decimal number at its start, blanks before it skipped;
// false when it holds no number.
bool HeldUntil(std::string_view head, int64_t* until);

}  // namespace vnk

#endif  // VNK_OUTBOUND_COUNTER_HEAD_H_
