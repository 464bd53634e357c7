// The fixture of the tests of the scan and the outbound list: the program
// over the scripted platform (test_platform.h) with own address 1:120/45,
// every filterable type shown, and its outbound "out" beside "files" (for
// what attach lists name) in the test directory.
//
//   class ScanTest : public vnk::test::OutboundTest {};
//   TEST_F(ScanTest, Something) {
//     Put("out/0078002D.FLO", "/nowhere/a\n");
//     RescanOutbound(program);
//     EXPECT_EQ(RowTexts(), ...);
//   }
#ifndef VNK_TESTS_SUPPORT_OUTBOUND_TEST_H_
#define VNK_TESTS_SUPPORT_OUTBOUND_TEST_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/config_record.h"
#include "outbound/outbound_list.h"
#include "support/test_platform.h"

namespace vnk::test {

class OutboundTest : public PlatformTest {
 protected:
  OutboundTest() {
    program.config.ownAddress = {1, 120, 45, 0};
    program.config.fileFilter = FILTERABLE_TYPES;
    SetConfigText(program.config.outboundDir, dir.Path("out"));
    dir.MakeDir("out");
    dir.MakeDir("files");
  }

  // A file of the test directory ("out/0078002D.FLO", "files/NEWS.ZIP")
  // with its bytes, last written on 22 November 1994 at 10:05 unless told
  // otherwise.
  void Put(const std::string& path, std::string_view bytes, int year = 1994, int month = 11,
           int day = 22, int hour = 10, int minute = 5) const {
    dir.Write(path, bytes);
    dir.SetTime(path, year, month, day, hour, minute);
  }

  // The ObjSize text of a file of the test directory: its size right-aligned
  // in seven places.
  std::string SizeOf(const std::string& path) const {
    std::string n = std::to_string(dir.Read(path).size());
    return std::string(n.size() < 7 ? 7 - n.size() : 0, ' ') + n;
  }

  // Every row of the list as "cell|cell|cell|cell|cell|cell".
  std::vector<std::string> RowTexts() const {
    std::vector<std::string> rows;
    for (size_t i = 0; i < ui.list.Count(); ++i) rows.push_back(ui.list.RowText(i));
    return rows;
  }

  // One column of every row.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> cells;
    for (const auto& row : ui.list.Rows()) cells.push_back(row[size_t(column)]);
    return cells;
  }

  // The entry of a file by its name on disk, or of a listed line.
  OutboundEntry* Entry(const std::string& nameOrLine) const {
    for (OutboundEntry* e = program.outboundList.front(); e != nullptr; e = e->next)
      if (IsListedEntry(*e) ? e->listedPath == nameOrLine : e->name == nameOrLine) return e;
    ADD_FAILURE() << "no entry " << nameOrLine;
    return nullptr;
  }
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_OUTBOUND_TEST_H_
