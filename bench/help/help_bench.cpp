// The help layout of crafted text: a kept line and a paragraph of 200,000
// links each, and a word of 200,000 characters at width 1, against the
// layout of plain text of the same size at width 80 measured in the same
// run (the floor: every byte looked at once).  Each is run several times
// and the best run counts.
//
// Ends with
//   BENCH help_layout_kept_links <ms> ms ratio=<to plain text> target=none
//   BENCH help_layout_paragraph_links <ms> ms ratio=<to plain text> target=none
//   BENCH help_layout_long_word_width_1 <ms> ms ratio=<to plain text> target=none
//   BENCH help_layout_worst <ms> ms ratio=<ms / 1000> target=0.25
// the last being the slowest of the three against a quarter of a second
// ("well under a second" on F1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/help_library.h"

namespace {

constexpr int kLinks = 200000;
constexpr int kRuns = 5;

double BestMs(const std::vector<std::string>& lines, size_t width, size_t* made) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<vnk::HelpLine> out = vnk::LayoutHelpText(lines, width);
    const auto end = std::chrono::steady_clock::now();
    *made = out.size();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

}  // namespace

int main() {
  std::string links;
  for (int i = 0; i < kLinks; ++i) links += "[[12|ab]]";
  const std::string kept = " " + links;
  const std::string word(kLinks, 'w');
  std::string plain;
  while (plain.size() < links.size()) plain += "plain text ";

  size_t made = 0;
  const double floor = BestMs({plain}, 80, &made);
  struct Figure {
    const char* name;
    double ms;
  } figures[] = {
      {"help_layout_kept_links", BestMs({kept}, 80, &made)},
      {"help_layout_paragraph_links", BestMs({links}, 80, &made)},
      {"help_layout_long_word_width_1", BestMs({word}, 1, &made)},
  };
  double worst = 0;
  std::printf("plain text of %zu bytes at width 80: %.1f ms\n", plain.size(), floor);
  for (const Figure& f : figures) {
    std::printf("BENCH %s %.1f ms ratio=%.2f target=none\n", f.name, f.ms, f.ms / floor);
    worst = std::max(worst, f.ms);
  }
  std::printf("BENCH help_layout_worst %.1f ms ratio=%.3f target=0.25\n", worst, worst / 1000);
  return worst / 1000 <= 0.25 ? 0 : 1;
}
