// The nodelist compiler's strings and messages: each string holds exactly
// the conversions its callers fill (compile_text.h passes arguments in
// printf's manner, so a text that changes them would read the wrong
// arguments), and each message id has its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

// The conversions of a printf format, in order: "s", "zu", ".2f", ...
std::vector<std::string> Conversions(const std::string& format) {
  // Collects what stands between each percent sign and its conversion letter, that letter
  // included, so "%s took %.2f" gives "s" and ".2f".
  std::vector<std::string> found;
  for (size_t i = format.find('%'); i != std::string::npos; i = format.find('%', i + 1)) {
    // Flags, precision and length letters such as the z of "zu" are not in this set, so the search
    // passes over them and they stay in the result.
    const size_t end = format.find_first_of("diuxXfeEgGscp%", i + 1);
    if (end == std::string::npos) {
      // A percent sign with no conversion letter after it yields "?", which matches no row below
      // and so fails the test.
      found.push_back("?");
      break;
    }
    // "%%" prints a percent sign and takes no argument, so it is left out.
    if (format[end] != '%' || end != i + 1) found.push_back(format.substr(i + 1, end - i));
    // Going on from the end keeps the second sign of "%%" from being read as the start of another
    // conversion.
    i = end;
  }
  return found;
}

TEST(CompileTexts, EachStringHoldsTheConversionsItsCallersFill) {
  using V = std::vector<std::string>;
  struct Row {
    int id;
    V conversions;
  } rows[] = {
      {3200, {}},          {3201, {}},
      {3202, {"s", "s"}},  {3203, {"s"}},      {3204, {"s"}},        {3205, {"s"}},
      {3206, {}},          {3207, {}},         {3208, {}},           {3209, {"s"}},
      {3210, {"zu"}},
      {3211, {"s", "s", "zu", "zu", "zu", "zu", "s", ".2f"}},
      {3212, {}},          {3213, {"zu", "s"}},
      {3220, {"u"}},       {3221, {"u"}},      {3222, {"u", "u"}},   {3223, {}},
      {3224, {"s"}},       {3225, {"s", "s"}}, {3226, {"s", "s"}},   {3227, {"s"}},
      {3228, {"s"}},       {3229, {}},         {3230, {}},           {3231, {}},
      {3233, {"s"}},       {3235, {"s"}},
      {3236, {"s", "s"}},  {3237, {"s"}},      {3239, {"s"}},
      {3361, {"s"}},
      {3240, {}},          {3241, {}},         {3242, {}},           {3243, {"s"}},
      {3244, {"s", "zu"}},
  };
  size_t present = 0;
  for (int id = 3200; id <= 3249; ++id) present += LoadStringResource(id) != nullptr;
  present += LoadStringResource(3361) != nullptr;  // the compile's text beyond its range
  EXPECT_EQ(present, std::size(rows)) << "strings of the range not listed here";
  for (const Row& r : rows) {
    const char* text = LoadStringResource(r.id);
    ASSERT_NE(text, nullptr) << r.id;
    EXPECT_EQ(Conversions(text), r.conversions) << r.id << " \"" << text << "\"";
  }
  EXPECT_STREQ(LoadStringResource(IDS_COMPILE_TITLE), "VNK Compile Nodelist");
}

TEST(CompileTexts, TheMessagesHaveTheirTextsWithoutPlaceholders) {
  const std::pair<int, const char*> messages[] = {
      {4080, "No nodelist file was entered"},
      {4081, "Unable to find the nodelist file"},
      {4082, "Unable to find the nodediff file"},
      {4083, "Unable to find the pointlist file"},
      {4084, "Unable to find the output directory"},
      {4085, "Nodelist compiled"},
      {4086, "The nodelist could not be compiled"},
  };
  for (const auto& [id, text] : messages) EXPECT_STREQ(LoadMessageText(id), text) << id;
  for (int id : {4087, 4089, 4090}) EXPECT_EQ(LoadMessageText(id), nullptr) << id;
  EXPECT_STREQ(LoadMessageText(4044), "There is only one outbound");
}

}  // namespace
}  // namespace vnk
