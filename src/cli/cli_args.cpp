/*
 * Sorts command-line words into options with their values and plain words, checking each option
 * against a table the caller passes. ParseArgs walks the words once and carries along only the
 * option now collecting and whether "--" has been passed. The first wrong word stops it, with the
 * message in *error and *parsed left partly filled. Value and Values read the finished map.
 */
#include "cli/cli_args.h"

#include "operations/notice_text.h"
#include "platform/display_text.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

const OptionRule* Find(std::span<const OptionRule> rules, const std::string& name) {
  for (const OptionRule& s : rules)
    if (name == s.name) return &s;
  return nullptr;
}

bool Refuse(std::string* error, int text, const std::string& word) {
  *error = FillText(StringResource(text), {DisplayText(word)});
  return false;
}

}  // namespace

std::string ParsedArgs::Value(const std::string& name) const {
  auto it = options.find(name);
  return it == options.end() || it->second.empty() ? std::string() : it->second.back();
}

std::vector<std::string> ParsedArgs::Values(const std::string& name) const {
  auto it = options.find(name);
  return it == options.end() ? std::vector<std::string>() : it->second;
}

bool ParseArgs(const std::vector<std::string>& args, std::span<const OptionRule> rules,
               ParsedArgs* parsed, std::string* error) {
  const OptionRule* collecting = nullptr;
  bool optionsOver = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (optionsOver || word.size() < 2 || word[0] != '-' || word == "-") {
      if (collecting != nullptr)
        parsed->options[collecting->name].push_back(word);
      else
        parsed->words.push_back(word);
      continue;
    }
    if (word == "--") {
      // The collecting option stays in force past "--": "--file -- -x" stores "-x" under --file.
      optionsOver = true;
      continue;
    }
    std::string name = word, value;
    const size_t eq = word.find('=');
    const bool inline_value = word.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inline_value) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
    }
    const OptionRule* rule = Find(rules, name);
    if (rule == nullptr) return Refuse(error, IDS_CLI_UNKNOWN_OPTION, name);
    // Must come before options[name] below, which creates the entry that Has looks for.
    if (!rule->repeats && parsed->Has(name) && !rule->collects)
      return Refuse(error, IDS_CLI_GIVEN_TWICE, name);
    collecting = rule->collects ? rule : nullptr;
    // The entry is made even when no value follows, so Has is true for a collecting option with
    // nothing behind it; Value checks for that empty list.
    std::vector<std::string>& values = parsed->options[name];
    if (rule->collects) {
      if (inline_value) values.push_back(value);
      continue;
    }
    if (!rule->value) {
      if (inline_value) return Refuse(error, IDS_CLI_TAKES_NO_VALUE, name);
      values.emplace_back();
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= args.size()) return Refuse(error, IDS_CLI_NEEDS_VALUE, name);
      // The next word is taken whatever it starts with, and ++i keeps the loop from reading it
      // again.
      value = args[++i];
    }
    if (value.empty()) return Refuse(error, IDS_CLI_NEEDS_VALUE, name);
    values.push_back(value);
  }
  return true;
}

}  // namespace vnk
