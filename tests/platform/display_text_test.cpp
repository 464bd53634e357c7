#include "platform/display_text.h"

#include <gtest/gtest.h>

#include "platform/ui.h"

namespace vnk {
namespace {

TEST(DisplayText, ShowsWhatATerminalWouldActOnAsEscapes) {
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"00FA0008.clo", "00FA0008.clo"},
      {"caf\xC3\xA9.zip", "caf\xC3\xA9.zip"},        // valid UTF-8 stands
      {"a\\b", "a\\b"},                            // a backslash stands
      {"EVIL\rSPOOF.txt", "EVIL\\rSPOOF.txt"},     // carriage return
      {"x\ty\nz\a\b\v\f", "x\\ty\\nz\\a\\b\\v\\f"},
      {"\x1b[2Jwiped", "\\x1b[2Jwiped"},           // escape: a control sequence
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"caf\xE9.zip", "caf\\xE9.zip"},             // not UTF-8: the byte's value
      {"\xC3", "\\xC3"},                            // a sequence cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                   // an overlong form
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
      {"\xC2\x9B" "2J", "\\u009b2J"},               // C1 CSI, as UTF-8
      {"txt.\xE2\x80\xAE" "exe", "txt.\\u202eexe"}, // right-to-left override
      {"NEWS.ZIP ", "NEWS.ZIP\\x20"},               // trailing blanks show
      {"NEWS.ZIP  +67A1B2C3", "NEWS.ZIP  +67A1B2C3"},
      {"two  ", "two\\x20\\x20"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayText(c.bytes), c.shown) << c.shown;
    EXPECT_EQ(IsPlainDisplayText(c.bytes), c.bytes == c.shown) << c.shown;
  }
  // Lines the program pads itself keep their blanks.
  EXPECT_EQ(DisplayText("250/7   ", /*markTrailingBlanks=*/false), "250/7   ");
  EXPECT_TRUE(IsPlainDisplayText("250/7   ", false));
  EXPECT_EQ(DisplayText("a\rb ", false), "a\\rb ");
}

TEST(DisplayText, ALongPathKeepsItsEnd) {
  const std::string path = "/home/sysop/demo/files/NEWS.ZIP";
  struct Case {
    std::string shown;
    size_t columns;
    std::string result;
  } cases[] = {
      {path, 40, path},                                    // fits
      {path, 31, path},
      {path, 20, "\u2026/files/NEWS.ZIP"},                // whole components
      {path, 16, "\u2026/files/NEWS.ZIP"},
      {path, 15, "\u2026/NEWS.ZIP"},
      {path, 9, "\u2026NEWS.ZIP"},                         // the name alone, cut
      {path, 5, "\u2026.ZIP"},
      {"^" + path, 21, "^\u2026/files/NEWS.ZIP"},          // the list line's mark stays
      {"#" + path, 12, "#\u2026/NEWS.ZIP"},
      {"^" + path, 2, "IP"},                                // no room for marks
      {"/a/\u00e9\u00e9\u00e9\u00e9/b", 6, "\u2026/b"},     // never inside a character
      {"/x/\u00e9\u00e9\u00e9\u00e9", 4, "\u2026\u00e9\u00e9\u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenLeft(c.shown, c.columns), c.result) << c.shown << " " << c.columns;
  // The columns as the terminal counts them: a wide character takes two.
  auto wide = [](std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i)
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) n += static_cast<unsigned char>(s[i]) >= 0xE3 ? 2 : 1;
    return n;
  };
  EXPECT_EQ(ShortenLeft("/d/\u6587\u6587\u6587", 6, wide), "\u2026\u6587\u6587");
}

TEST(DisplayText, ANameWithoutAPathKeepsItsStart) {
  EXPECT_EQ(ShortenRight("00FA0008.$$1 (2 Tries)", 30), "00FA0008.$$1 (2 Tries)");
  EXPECT_EQ(ShortenRight("00FA0008.$$1 (2 Tries)", 20), "00FA0008.$$1 (2 Tri\u2026");
  EXPECT_EQ(ShortenRight("caf\u00e9\u00e9.zip", 6), "caf\u00e9\u00e9\u2026");
  EXPECT_EQ(ShortenRight("abc", 1), "\u2026");
  EXPECT_EQ(ShortenRight("abc", 0), "");
}

TEST(KeyHints, FitTheWidthWithShorterWordsThenFewerHints) {
  const std::vector<KeyHint> hints = {
      {"F1", "Help", "F1", "Help"},
      {"Enter", "Actions", "Enter", "Act"},
      {"Alt+X", "Exit", "Alt+X", "Exit"},
  };
  const std::string full = "F1 Help  Enter Actions  Alt+X Exit";
  EXPECT_EQ(FitKeyHints(hints, 100), full);
  EXPECT_EQ(FitKeyHints(hints, full.size()), full);
  EXPECT_EQ(FitKeyHints(hints, full.size() - 1), "F1 Help  Enter Act  Alt+X Exit");
  EXPECT_EQ(FitKeyHints(hints, 28), "F1 Help Enter Act Alt+X Exit");
  EXPECT_EQ(FitKeyHints(hints, 27), "F1 Help Enter Act");
  EXPECT_EQ(FitKeyHints(hints, 7), "F1 Help");
  EXPECT_EQ(FitKeyHints(hints, 6), "");
  EXPECT_EQ(FitKeyHints({}, 10), "");
  // A hint without words is its key alone.
  EXPECT_EQ(FitKeyHints({{"F10", "Menu", "F10", ""}}, 3), "F10");
}

}  // namespace
}  // namespace vnk
