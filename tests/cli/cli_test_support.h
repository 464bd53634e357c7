// The command line from the outside: the program run as a process without
// a terminal (a session of its own, standard input from /dev/null), as cron
// runs it, in a demo system that vnk_make_fixture writes: two zones'
// outbounds holding every kind of object, a point directory, a nodelist
// and a VNK.INI.  Node 2:250/8 is busy (its flag 00FA0008.bsy is there,
// made by the test itself, so that it is not stale).
#ifndef VNK_TESTS_CLI_CLI_TEST_SUPPORT_H_
#define VNK_TESTS_CLI_CLI_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vnk::test {

// What a run of the program gave.
struct Ran {
  int code = -1;    // the exit code; -1 when it did not exit by itself
  int signal = 0;   // the signal that ended it, if one did
  std::string out, err;
};

// Every file and directory under a directory: path (relative) to bytes
// ("<dir>" for a directory, "-> target" for a symbolic link).
using Tree = std::map<std::string, std::string>;
Tree Snapshot(const std::string& root);
// The differences between two trees, one line each, for a failure message.
std::string TreeDiff(const Tree& before, const Tree& after);

class CliTest : public ::testing::Test {
 protected:
  CliTest();

  const std::string& root() const { return dir_.path(); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  TempDir& dir() { return dir_; }

  // Runs `vornak args...` in the demo directory.
  Ran Run(const std::vector<std::string>& args);
  // The same, started and left running: its process id; Wait ends it.
  int Start(const std::vector<std::string>& args);
  Ran Wait(int pid);

  // `text` with every "$ROOT" made the demo directory.
  std::string Rooted(std::string text) const;

 private:
  TempDir dir_;
  int runs_ = 0;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_CLI_CLI_TEST_SUPPORT_H_
