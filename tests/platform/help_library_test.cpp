/*
 * Checks how help source text becomes panels, a contents tree and an index, and how a panel's
 * lines are fitted to a viewer's width. The library tests parse one shared source, or load a file
 * from a temporary directory, and read the result back through the accessors. The layout tests
 * need no library: they hand lines straight to LayoutHelpText and compare the text and link spans
 * that come back. Expected values are written out in full, so a change in spacing or wrapping
 * fails here.
 */
#include "platform/help_library.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vnk {
namespace {

// One source that holds the awkward cases together: a comment, a blank line inside a panel, a
// dotted line that is plain text, CR LF line ends, a contents id without a panel (4711) and a
// repeated panel id (2100). The tests below count on these, so an added panel changes their counts
// and order.
constexpr const char* kLibrary =
    "# Vornak help\n"
    ".title Vornak Help Library\n"
    ".keys 9000\n"
    ".using 9100\n"
    "\n"
    ".panel 2100 The outbound list\n"
    "Each row is one object of the outbound.\n"
    "Press F1 for [[9000|keys help]].\n"
    "\n"
    "# not shown\n"
    " Alt+C  Configuration\n"
    " Alt+X  Exit\n"
    ".panel 9000 keys\n"
    "The keys.\n"
    ".zip files are not a directive.\n"
    ".panel 9100 Using help\r\n"
    "Tab moves to the next link.\r\n"
    ".contents\n"
    "2100\n"
    "  9000\n"
    "    4711\n"
    "  9100\n"
    ".end\n"
    ".panel 2100 A second 2100 is ignored\n"
    "ignored text\n";

TEST(HelpLibraryTest, ParsesPanelsDirectivesAndContents) {
  HelpLibrary lib;
  ASSERT_TRUE(lib.Parse(kLibrary));
  EXPECT_EQ(lib.title(), "Vornak Help Library");
  // Three and not four: the second .panel 2100 is dropped together with its text, and the first
  // keeps its title and lines.
  EXPECT_EQ(lib.panelCount(), 3u);
  EXPECT_EQ(lib.keysPanel(), 9000);
  EXPECT_EQ(lib.usingPanel(), 9100);

  const HelpPanel* p = lib.Find(2100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->title, "The outbound list");
  // The blank line before the comment stays as an empty string, while the comment itself leaves no
  // line behind.
  EXPECT_EQ(p->lines, (std::vector<std::string>{"Each row is one object of the outbound.",
                                                "Press F1 for [[9000|keys help]].", "",
                                                " Alt+C  Configuration", " Alt+X  Exit"}));
  // A line starting with a dot that is no directive is text; CR LF is a line end.
  EXPECT_EQ(lib.Find(9000)->lines, (std::vector<std::string>{"The keys.", ".zip files are not a directive."}));
  EXPECT_EQ(lib.Find(9100)->title, "Using help");
  EXPECT_EQ(lib.Find(9100)->lines, std::vector<std::string>{"Tab moves to the next link."});
  EXPECT_EQ(lib.Find(4711), nullptr);

  // Levels from the indentation; an id naming no panel is left out.
  std::vector<HelpContentsEntry> contents = lib.Contents();
  // Four ids are listed but 4711 is dropped. The 9100 after it stands at two spaces and so returns
  // to level 1, whatever was left out above it.
  ASSERT_EQ(contents.size(), 3u);
  EXPECT_EQ(contents[0].panel, 2100);
  EXPECT_EQ(contents[0].level, 0);
  EXPECT_EQ(contents[1].panel, 9000);
  EXPECT_EQ(contents[1].level, 1);
  EXPECT_EQ(contents[2].panel, 9100);
  EXPECT_EQ(contents[2].level, 1);
  // The margin is one space plus two for each level, so level 0 starts with one space and level 1
  // with three.
  EXPECT_EQ(lib.ContentsText(), (std::vector<std::string>{" [[2100|The outbound list]]", "   [[9000|keys]]",
                                                          "   [[9100|Using help]]"}));
}

// A plain byte order would put "keys" last, as capitals sort before small letters; here it comes
// before "The outbound list".
TEST(HelpLibraryTest, IndexIsEveryTitleSortedWithoutRegardToCase) {
  HelpLibrary lib;
  ASSERT_TRUE(lib.Parse(kLibrary));
  std::vector<HelpIndexEntry> index = lib.Index();
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0].title, "keys");
  EXPECT_EQ(index[0].panel, 9000);
  EXPECT_EQ(index[1].title, "The outbound list");
  EXPECT_EQ(index[2].title, "Using help");
  EXPECT_EQ(lib.IndexText()[1], " [[2100|The outbound list]]");
}

TEST(HelpLibraryTest, FailsWithoutPanelsAndOnMissingFiles) {
  HelpLibrary lib;
  EXPECT_FALSE(lib.Parse(""));
  EXPECT_FALSE(lib.Parse("# only comments\n.title Nothing\n.keys 1\n"));
  // The failed source did hold a title, but a source without panels leaves none of it behind.
  EXPECT_EQ(lib.title(), "");
  // An id that is no number opens no panel, so this source has no panels either.
  EXPECT_FALSE(lib.Parse(".panel abc Not a number\ntext\n"));
  EXPECT_FALSE(lib.Load("/nonexistent/VNK.HLP"));

  test::TempDir dir;
  dir.Write("VNK.HLP", ".panel 1 One\nText.\n");
  ASSERT_TRUE(lib.Load(dir.Path("VNK.HLP")));
  EXPECT_EQ(lib.Find(1)->lines, std::vector<std::string>{"Text."});
  EXPECT_FALSE(lib.Load(dir.path()));  // a directory cannot be read as a library
  // The failed load also discards panel 1 from the load before it, so no old text remains.
  EXPECT_EQ(lib.Find(1), nullptr);
}

// Drops the link spans so that a layout can be compared as plain strings.
std::vector<std::string> Texts(const std::vector<HelpLine>& lines) {
  std::vector<std::string> t;
  for (const HelpLine& l : lines) t.push_back(l.text);
  return t;
}

TEST(HelpLayoutTest, ReflowsParagraphsAndKeepsIndentedLines) {
  std::vector<std::string> source = {
      "The quick brown fox",
      "jumps over the lazy dog.",
      "",
      "",
      "Second paragraph.",
      " Key    What it does",
      "\tTab",
      "Third.",
  };
  // At width 16, "The quick brown" takes 15 and "fox" moves down. Two blank lines shrink to one.
  // The indented line keeps its 20 characters although it is too wide, the tab becomes eight
  // spaces, and "Third." starts afresh instead of joining them.
  EXPECT_EQ(Texts(LayoutHelpText(source, 16)),
            (std::vector<std::string>{"The quick brown", "fox jumps over", "the lazy dog.", "",
                                      "Second", "paragraph.", " Key    What it does", "        Tab",
                                      "Third."}));
  // A word wider than the viewer is broken.
  EXPECT_EQ(Texts(LayoutHelpText({"abcdefghij xy"}, 4)), (std::vector<std::string>{"abcd", "efgh", "ij", "xy"}));
  // UTF-8 counts characters, not bytes.
  EXPECT_EQ(Texts(LayoutHelpText({"\xC3\xA4\xC3\xA4\xC3\xA4 \xC3\xB6"}, 5)),
            std::vector<std::string>{"\xC3\xA4\xC3\xA4\xC3\xA4 \xC3\xB6"});
}

TEST(HelpLayoutTest, LinksBecomeTheirTextWithSpans) {
  // At width 20, "See the outbound" takes 16 and " list," would make 22, so the first link is
  // split. Columns and widths below count the shown text, without the brackets and the panel
  // number.
  std::vector<HelpLine> lines =
      LayoutHelpText({"See [[2100|the outbound list]], or [[9000|keys]].", " [[42|Kept link]] here",
                      "Bad [[x|link]] [[7|unclosed"},
                     20);
  ASSERT_EQ(Texts(lines), (std::vector<std::string>{"See the outbound", "list, or keys.", " Kept link here",
                                                    "Bad [[x|link]]", "[[7|unclosed"}));
  // A link broken over two lines has a span on each.
  ASSERT_EQ(lines[0].links.size(), 1u);
  EXPECT_EQ(lines[0].links[0].column, 4u);
  EXPECT_EQ(lines[0].links[0].width, 12u);  // "the outbound"
  EXPECT_EQ(lines[0].links[0].panel, 2100);
  ASSERT_EQ(lines[1].links.size(), 2u);
  EXPECT_EQ(lines[1].links[0].column, 0u);
  EXPECT_EQ(lines[1].links[0].width, 4u);  // "list", the comma outside
  EXPECT_EQ(lines[1].links[1].column, 9u);
  EXPECT_EQ(lines[1].links[1].width, 4u);
  EXPECT_EQ(lines[1].links[1].panel, 9000);
  ASSERT_EQ(lines[2].links.size(), 1u);
  EXPECT_EQ(lines[2].links[0].column, 1u);
  EXPECT_EQ(lines[2].links[0].width, 9u);
  EXPECT_EQ(lines[2].links[0].panel, 42);
  // A link with a bad number or no closing brackets stays as typed and gets no span.
  EXPECT_TRUE(lines[3].links.empty());
  EXPECT_TRUE(lines[4].links.empty());
}

}  // namespace
}  // namespace vnk
