// The words of a subcommand's command line: its options, by a table of the
// options it takes, and its other words in order.
//
//   --name VALUE, --name=VALUE   an option that takes a value
//   --name                       one that does not
//   --                           every word behind it is no option
// An option that collects (send's --file) takes every word behind it that
// is no option, up to the next option.  An option not in the table, a value
// missing, or one given to an option that takes none is a usage error.
#ifndef VNK_CLI_CLI_ARGS_H_
#define VNK_CLI_CLI_ARGS_H_

#include <map>
#include <span>
#include <string>
#include <vector>

namespace vnk {

struct OptionRule {
  const char* name;          // "--zone"
  bool value = false;        // takes a value
  bool collects = false;     // takes the words behind it
  bool repeats = false;      // may be given more than once
};

struct ParsedArgs {
  std::vector<std::string> words;  // the words that are no options, in order
  // The values of each option given, in order (one empty value per time an
  // option without a value was given).
  std::map<std::string, std::vector<std::string>> options;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The value of an option given once; empty when it was not given.
  std::string Value(const std::string& name) const;
  // Every value of an option, in order; none when it was not given.
  std::vector<std::string> Values(const std::string& name) const;
};

// Parses `args`; false with *error the line that says what is wrong.
bool ParseArgs(const std::vector<std::string>& args, std::span<const OptionRule> rules,
               ParsedArgs* parsed, std::string* error);

}  // namespace vnk

#endif  // VNK_CLI_CLI_ARGS_H_
