/*
 * Sets up the directories of an operation test and reads back the state an operation leaves. A
 * test writes its files first and then calls Scan, which clears and refills the shared list that
 * Entry searches. Snapshot and Flags read the disk instead, so they show changes without another
 * scan.
 */
#include "operations/operation_test.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "outbound/scan.h"

namespace vnk::test {

OperationTest::OperationTest() {
  dir.MakeDir("out");
  dir.MakeDir("out.003");
}

void OperationTest::Scan() {
  list.Clear();
  ASSERT_NE(ScanOutbound(ScanPlace{fs, Out(), own}, &list), ScanStatus::kNotDirectory);
}

OutboundEntry* OperationTest::Entry(const std::string& name) {
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next)
    if (IsListedEntry(*e) ? e->listedPath == name : e->name == name) return e;
  ADD_FAILURE() << "no entry " << name;
  // A shared blank entry lets the caller go on dereferencing after the failure is recorded.
  static OutboundEntry none;
  return &none;
}

std::map<std::string, std::string> OperationTest::Snapshot() const {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files[fs::relative(e.path(), dir.path()).string()] = s.str();
  }
  return files;
}

std::vector<int> OperationTest::Notices(const Outcome& outcome) {
  std::vector<int> ids;
  for (const Notice& n : outcome.notices) ids.push_back(n.message);
  return ids;
}

// The comparison is case-sensitive, so names ending in .BSY or .CSY are left out.
std::vector<std::string> OperationTest::Flags() const {
  namespace fs = std::filesystem;
  std::vector<std::string> flags;
  for (const auto& e : fs::recursive_directory_iterator(Out()))
    if (e.path().extension() == ".bsy") flags.push_back(fs::relative(e.path(), Out()).string());
  return flags;
}

}  // namespace vnk::test
