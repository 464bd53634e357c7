/*
 * Builds a new nodelist by running a nodediff as a script over the old one. ApplyNodediff splits
 * both into lines, checks that their first lines agree, and then keeps two positions, one in the
 * script and one in the old list, while ParseCommand decodes each command line. The script must
 * use up the old list exactly, and any failure leaves the new list empty. NodediffResultName works
 * apart from this, on the two file names alone.
 */
#include "nodelist/compile/nodediff.h"

#include <vector>

#include "nodelist/compile/nodelist_text.h"

namespace vnk {

namespace {

// "A 12" or "A12": the letter and the count.
bool ParseCommand(std::string_view line, char* letter, size_t* count) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  // Trailing blanks are already gone, so a letter without a count, such as "A ", is refused here.
  if (line.size() < 2) return false;
  *letter = line[0];
  if (*letter != 'A' && *letter != 'C' && *letter != 'D') return false;
  std::string_view digits = line.substr(1);
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.remove_prefix(1);
  uint32_t n = 0;
  if (!ParseDecimal(digits, 0x7FFFFFFF, &n)) return false;
  *count = n;
  return true;
}

// What follows the last dot: "362" for "NODEDIFF.362". A name without a dot, or ending in one,
// gives an empty view.
std::string_view Extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

bool ApplyNodediff(std::string_view oldList, std::string_view diff, std::string* newList,
                   NodediffProblem* problem) {
  newList->clear();
  // Clears the list so that a caller never sees a half-built one. Line numbers count from 1 in the
  // nodediff; 0 stands for the nodediff as a whole.
  auto fail = [&](size_t line, std::string text) {
    newList->clear();
    problem->line = line;
    problem->text = std::move(text);
    return false;
  };
  const std::vector<std::string_view> old = SplitNodelistLines(oldList);
  const std::vector<std::string_view> script = SplitNodelistLines(diff);
  if (script.empty()) return fail(0, "the nodediff is empty");
  // The shared first line ties a nodediff to the one list it was made from. It is only compared,
  // not copied, which is why the script starts at index 1 and the old list at 0.
  if (old.empty() || script[0] != old[0])
    return fail(1, "the nodediff's first line is not the first line of the list it is applied to");

  size_t at = 0;  // next line of the old list
  size_t i = 1;   // next line of the nodediff
  newList->reserve(oldList.size() + diff.size());
  while (i < script.size()) {
    const size_t commandLine = i + 1;
    char letter = 0;
    size_t count = 0;
    if (!ParseCommand(script[i], &letter, &count))
      // std::string first: "\"" + std::string gives GCC 12 a false
      // -Wrestrict (GCC bug 105651).
      return fail(commandLine, std::string(1, '"') + std::string(script[i].substr(0, 40)) +
                                   "\" is not a command (A, C or D and a count)");
    ++i;
    switch (letter) {
      case 'A':
        // Compared with what is left instead of adding count to i, so a huge count cannot
        // overflow. With 5 script lines and i at 3, "A 2" passes and "A 3" fails.
        if (count > script.size() - i)
          return fail(commandLine, "A " + std::to_string(count) + " runs past the end of the nodediff");
        // Moves i along with k, so added lines are never read as commands, even if they look like
        // one.
        for (size_t k = 0; k < count; ++k, ++i) {
          newList->append(script[i]);
          newList->append("\r\n");
        }
        break;
      case 'C':
      case 'D':
        if (count > old.size() - at)
          return fail(commandLine, std::string(1, letter) + " " + std::to_string(count) +
                                       " runs past the end of the old list (line " +
                                       std::to_string(old.size()) + ")");
        if (letter == 'C') {
          for (size_t k = 0; k < count; ++k) {
            newList->append(old[at + k]);
            newList->append("\r\n");
          }
        }
        // C and D both move past the old lines; only C has copied them. For an old list of 10
        // lines, "C 3", "D 2", "C 5" ends with at at 10 and keeps 8 lines.
        at += count;
        break;
    }
  }
  // Lines left over are not copied silently: a script that stops short is refused.
  if (at != old.size())
    return fail(script.size(), "the nodediff ends with " + std::to_string(old.size() - at) +
                                   " lines of the old list not accounted for");
  newList->push_back(NODELIST_EOF);
  return true;
}

std::string NodediffResultName(std::string_view oldName, std::string_view diffName) {
  // The old name lends its stem and the nodediff its extension: "NODELIST.355" with "NODEDIFF.362"
  // gives "NODELIST.362". If the nodediff has no extension, the result has none either.
  const size_t dot = oldName.rfind('.');
  std::string name(oldName.substr(0, dot));
  const std::string_view ext = Extension(diffName);
  if (!ext.empty()) {
    name += '.';
    name += ext;
  }
  return name;
}

}  // namespace vnk
