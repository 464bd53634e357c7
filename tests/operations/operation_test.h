// The fixture of the operation tests: an outbound of its own (own address
// 2:250/7, outbound "out" beside "out.003" for zone 3) read into an
// outbound list as a scan reads it, a file system that fails on demand and
// a clock that stands still: the plain context an operation runs from, with
// no program and no user interface.
#ifndef VNK_TESTS_OPERATIONS_OPERATION_TEST_H_
#define VNK_TESTS_OPERATIONS_OPERATION_TEST_H_

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "operations/entry_ref.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"
#include "operations/packet_walk.h"
#include "outbound/outbound_list.h"
#include "platform/clock.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace vnk::test {

class StillClock : public Clock {
 public:
  time_t Now() override { return 1766400000; }  // 2025-12-22 10:40:00 UTC
};

class OperationTest : public ::testing::Test {
 protected:
  OperationTest();

  std::string Out() const { return dir.Path("out"); }
  void Put(const std::string& name, const std::string& bytes) const {
    dir.Write("out/" + name, bytes);
  }
  std::string Get(const std::string& name) const { return dir.Read("out/" + name); }
  bool Has(const std::string& name) const { return dir.Exists("out/" + name); }

  // Reads the outbound into `list`, as a scan does.
  void Scan();
  // The entry of file `name`, or the listed entry whose line is `name`.
  OutboundEntry* Entry(const std::string& name);
  EntryRef Ref(const std::string& name) { return RefOf(*Entry(name)); }
  OperationContext Context() { return OperationContext{fs, clock, Out(), own}; }

  // Every file under the test directory with its bytes, hidden ones too.
  std::map<std::string, std::string> Snapshot() const;
  // The message ids of the outcome's notices, in order.
  static std::vector<int> Notices(const Outcome& outcome);
  // The busy flags (".bsy") under the outbound, as paths below it.
  std::vector<std::string> Flags() const;

  TempDir dir;
  FaultyFileSystem fs;
  StillClock clock;
  NetAddress own{2, 250, 7, 0};
  OutboundList list;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_OPERATIONS_OPERATION_TEST_H_
