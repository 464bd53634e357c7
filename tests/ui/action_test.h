// The fixture of the action tests: the program over the scripted platform
// with an outbound of its own (own address 2:250/7, outbound "out" beside
// "out.003" for zone 3) and a small nodelist, verbs for the files of the
// outbound, and a snapshot of a directory to show that a failed action left
// every file as it was.
#ifndef VNK_TESTS_ACTIONS_ACTION_TEST_H_
#define VNK_TESTS_ACTIONS_ACTION_TEST_H_

#include <map>
#include <string>
#include <vector>

#include "operations/packet_walk.h"
#include "outbound/outbound_entry.h"
#include "program/reaction.h"
#include "support/test_platform.h"

namespace vnk::test {

// What a box must show.
struct Box {
  int id;
  std::string title;  // "" for the default title
  uint32_t style;
};

class ActionTest : public PlatformTest {
 protected:
  ActionTest();

  std::string Out() const { return dir.Path("out"); }
  // A file of the outbound shown: written, read, there or not.
  void Put(const std::string& name, const std::string& bytes) const;
  std::string Get(const std::string& name) const { return dir.Read("out/" + name); }
  bool Has(const std::string& name) const { return dir.Exists("out/" + name); }

  // Reads the outbound into the list and shows it, as a rescan does.
  void Scan();
  // The entry of file `name`, or the listed entry whose line is `name`.
  OutboundEntry* Entry(const std::string& name);
  // The pop-up's command on an entry, its reaction carried out.
  Reaction Run(int command, OutboundEntry* entry);
  // The rows of the list as "cell|cell|...".
  std::vector<std::string> Rows() const;

  // Every file under the test directory with its bytes, hidden ones too.
  std::map<std::string, std::string> Snapshot() const;

  // The boxes shown, checked one by one: id, text from the table (its
  // first line), title, style.
  void ExpectBoxes(const std::vector<Box>& boxes);

  Reaction reaction;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_ACTIONS_ACTION_TEST_H_
