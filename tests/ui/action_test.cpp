/*
 * Builds a small outbound and nodelist, and runs commands on the entries one at a time. The
 * constructor fills in settings and directories; a test then puts files there, scans them into the
 * program's list, looks up an entry, runs a command on it and compares the boxes, rows or file
 * contents. Scan() has to come after the files are written and before Entry(), which searches the
 * list and not the disk.
 */
#include "ui/action_test.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/commands.h"
#include "core/config_record.h"
#include "nodelist/nodelist_writer.h"
#include "program/list_display.h"
#include "outbound/outbound_list.h"
#include "resources/message_table.h"

namespace vnk::test {

ActionTest::ActionTest() {
  ConfigRecord& c = program.config;
  c.ownAddress = {2, 250, 7, 0};
  c.fileFilter = FILTERABLE_TYPES;
  SetConfigText(c.outboundDir, dir.Path("out"));
  SetConfigText(c.nodelistDir, dir.Path("nodelist"));
  program.currentZone = 2;
  dir.MakeDir("out");
  dir.MakeDir("out.003");
  dir.MakeDir("nodelist");
  std::vector<NodelistEntry> nodes = {Node(2, 250, 7, "Demo Sysop"), Node(2, 250, 8, "John Smith"),
                                      Node(2, 250, 12, "Mary Jones"), Node(2, 251, 1, "Ann Lee"),
                                      Node(3, 100, 1, "Bob Stone")};
  EXPECT_TRUE(WriteNodelist(dir.Path("nodelist"), nodes));
  InitListColumns(ui.List());
  program.listCreated = true;
}

void ActionTest::Put(const std::string& name, const std::string& bytes) const {
  dir.Write("out/" + name, bytes);
}

void ActionTest::Scan() { RescanOutbound(program); }

OutboundEntry* ActionTest::Entry(const std::string& name) {
  for (OutboundEntry* e = program.outboundList.front(); e != nullptr; e = e->next) {
    // A listed entry is matched by its line and any other by its file name, so "B" finds the line
    // B of a .flo file. The first match in list order wins.
    if (IsListedEntry(*e) ? e->listedPath == name : e->name == name) return e;
  }
  ADD_FAILURE() << "no entry " << name;
  return nullptr;
}

Reaction ActionTest::Run(int command, OutboundEntry* entry) {
  reaction = RunEntryCommand(program, command, entry);
  CarryOut(program, reaction);
  return reaction;
}

std::vector<std::string> ActionTest::Rows() const {
  std::vector<std::string> rows;
  for (size_t i = 0; i < ui.list.Count(); ++i) rows.push_back(ui.list.RowText(i));
  return rows;
}

std::map<std::string, std::string> ActionTest::Snapshot() const {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), dir.path()).string();
    // The program's settings file lies in the same directory, and a change to it is no change to
    // the outbound.
    if (rel == "VNK.INI") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files[rel] = s.str();
  }
  return files;
}

void ActionTest::ExpectBoxes(const std::vector<Box>& expected) {
  // A wrong count leaves this function before the loop can index past the end; the calling test
  // still goes on.
  ASSERT_EQ(ui.boxes.size(), expected.size()) << [&] {
    std::string ids;
    for (const ShownBox& b : ui.boxes) ids += std::to_string(b.messageId) + " ";
    return ids;
  }();
  for (size_t i = 0; i < expected.size(); ++i) {
    const ShownBox& b = ui.boxes[i];
    EXPECT_EQ(b.messageId, expected[i].id) << i;
    // The message; a failed file operation follows it on lines of its own.
    EXPECT_EQ(b.text.substr(0, b.text.find('\n')), LoadMessageText(expected[i].id)) << i;
    EXPECT_EQ(b.title, expected[i].title.empty() ? "YO! Vornak sez..." : expected[i].title) << i;
    EXPECT_EQ(b.style, expected[i].style) << i;
  }
}

}  // namespace vnk::test
