// Where an operation works and what it needs of the program: the file
// system, the clock (polls are dated), the outbound directory shown (the
// outbound of one zone; the others lie beside it) and the own address.
// A plain value: the program makes one from its context for each
// operation, a script from its configuration.
#ifndef VNK_OPERATIONS_OPERATION_CONTEXT_H_
#define VNK_OPERATIONS_OPERATION_CONTEXT_H_

#include <string>

#include "core/net_address.h"

namespace vnk {

class Clock;
class FileSystem;

struct OperationContext {
  FileSystem& fs;
  Clock& clock;
  std::string outboundDir;
  NetAddress own;
};

}  // namespace vnk

#endif  // VNK_OPERATIONS_OPERATION_CONTEXT_H_
