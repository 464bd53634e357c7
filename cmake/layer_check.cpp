// The include check: every #include "x/y.h" in src/ names a header of the
// including file's own layer or of a layer below it, as src/layers.txt
// orders them; the layers that show nothing include no header of the user
// interface; and the terminal backend is included from src/main only (and
// from the end-to-end test programs that drive it).
//
//   layer_check [--src-only] <source root>
//
// Prints one line per offending include, naming the rule it breaks as
// src/layers.txt states it, and exits 1 when there is any.  The build runs
// it (with --src-only) before anything of a layer compiles; the tests run
// it over tests/, bench/ and fuzz/ too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The header a line includes with #include "...", as `target`; false for
// any other line.  (Read by hand rather than with std::regex, whose
// instantiation gives GCC 12 false -Wmaybe-uninitialized warnings in the
// sanitizer build.)
bool QuotedInclude(const std::string& line, std::string* target) {
  size_t i = 0;
  auto blanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  blanks();
  if (i >= line.size() || line[i] != '#') return false;
  ++i;
  blanks();
  if (line.compare(i, 7, "include") != 0) return false;
  i += 7;
  blanks();
  if (i >= line.size() || line[i] != '"') return false;
  size_t end = line.find('"', i + 1);
  if (end == std::string::npos || end == i + 1) return false;
  *target = line.substr(i + 1, end - i - 1);
  return true;
}

namespace {

constexpr const char* kTerminal = "platform/terminal";

struct Layers {
  std::map<std::string, std::set<std::string>> below;  // direct
  std::map<std::string, std::string> lineOf;           // the layer's line, as written
  std::vector<std::string> order;                      // as listed
  std::set<std::string> quiet;                         // layers that show nothing
  std::string quietLine;
  std::set<std::string> uiHeaders;                     // the user interface's headers

  // The layer a path inside src/ belongs to: the longest layer name that is
  // a folder prefix of it.
  std::string Of(const std::string& path) const {
    std::string best;
    for (const std::string& l : order)
      if (path.compare(0, l.size() + 1, l + "/") == 0 && l.size() > best.size()) best = l;
    return best;
  }

  // Everything `layer` may include: itself and what lies below, transitively.
  std::set<std::string> Allowed(const std::string& layer) const {
    std::set<std::string> seen{layer};
    std::vector<std::string> work{layer};
    while (!work.empty()) {
      std::string l = work.back();
      work.pop_back();
      auto it = below.find(l);
      if (it == below.end()) continue;
      for (const std::string& b : it->second)
        if (seen.insert(b).second) work.push_back(b);
    }
    return seen;
  }
};

std::string Trimmed(std::string s) {
  const size_t hash = s.find('#');
  if (hash != std::string::npos) s.resize(hash);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

bool ReadLayers(const fs::path& file, Layers* layers, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read " + file.string();
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trimmed(line);
    if (line.empty()) continue;
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      // "name = word word ...": a set of layers or headers.
      std::istringstream words(line.substr(equals + 1));
      std::string name = Trimmed(line.substr(0, equals));
      std::set<std::string>* set = name == "quiet"        ? &layers->quiet
                                   : name == "ui-headers" ? &layers->uiHeaders
                                                          : nullptr;
      if (set == nullptr) {
        *error = where + "unknown set " + name;
        return false;
      }
      for (std::string w; words >> w;) {
        if (set == &layers->quiet && !layers->below.count(w)) {
          *error = where + w + " is no layer listed above";
          return false;
        }
        set->insert(w);
      }
      if (set == &layers->quiet) layers->quietLine = line;
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      *error = where + "no ':'";
      return false;
    }
    std::string name = line.substr(0, colon);
    std::istringstream rest(line.substr(colon + 1));
    std::set<std::string> deps;
    for (std::string d; rest >> d;) {
      if (!layers->below.count(d)) {
        *error = where + d + " is used before it is listed";
        return false;
      }
      deps.insert(d);
    }
    layers->below[name] = deps;
    layers->lineOf[name] = line;
    layers->order.push_back(name);
  }
  return true;
}

bool IsSource(const fs::path& p) {
  std::string e = p.extension().string();
  return e == ".h" || e == ".cpp";
}

// "a, b and c" of the layers below `layer`, in the file's order.
std::string BelowText(const Layers& layers, const std::string& layer) {
  const std::set<std::string> allowed = layers.Allowed(layer);
  std::vector<std::string> names;
  for (const std::string& l : layers.order)
    if (l != layer && allowed.count(l)) names.push_back(l);
  if (names.empty()) return "nothing of another layer";
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool srcOnly = false;
  int arg = 1;
  if (arg < argc && strcmp(argv[arg], "--src-only") == 0) {
    srcOnly = true;
    ++arg;
  }
  if (arg + 1 != argc) {
    fprintf(stderr, "usage: layer_check [--src-only] <source root>\n");
    return 2;
  }
  const fs::path root = argv[arg];
  const fs::path src = root / "src";
  Layers layers;
  std::string error;
  if (!ReadLayers(src / "layers.txt", &layers, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  int faults = 0;
  int files = 0;
  // `layer` empty: a file of tests/, bench/ or fuzz/, which may reach any
  // layer but the terminal backend unless `terminalAllowed`.
  auto check = [&](const fs::path& file, const std::string& rel, const std::string& layer,
                   bool terminalAllowed) {
    ++files;
    const std::set<std::string> allowed = layers.Allowed(layer);
    const bool quiet = layers.quiet.count(layer) != 0;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::string target;
      if (!QuotedInclude(line, &target)) continue;
      const std::string to = layers.Of(target);
      std::string rule;
      if (to == kTerminal && !terminalAllowed) {
        rule = "the terminal backend is included from src/main only";
      } else if (!layer.empty() && to.empty()) {
        rule = "inside src/ every include names a layer's header";
      } else if (!layer.empty() && !allowed.count(to)) {
        rule = "layer " + to + " is not below layer " + layer + ", which may include " +
               BelowText(layers, layer) + " (src/layers.txt: \"" + layers.lineOf[layer] + "\")";
      } else if (quiet && layers.uiHeaders.count(target)) {
        rule = target + " is the user interface's, and layer " + layer +
               " shows nothing (src/layers.txt: \"" + layers.quietLine + "\")";
      }
      if (rule.empty()) continue;
      printf("%s%s:%d: includes \"%s\": %s\n", layer.empty() ? "" : "src/", rel.c_str(), number,
             target.c_str(), rule.c_str());
      ++faults;
    }
  };

  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file() || !IsSource(e.path())) continue;
    const std::string inSrc = fs::relative(e.path(), src).generic_string();
    const std::string layer = layers.Of(inSrc);
    if (layer.empty()) {
      printf("src/%s: in no layer of src/layers.txt\n", inSrc.c_str());
      ++faults;
      continue;
    }
    check(e.path(), inSrc, layer, layers.Allowed(layer).count(kTerminal) != 0);
  }
  for (const char* dir : {"tests", "bench", "fuzz"}) {
    if (srcOnly || !fs::exists(root / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      if (!e.is_regular_file() || !IsSource(e.path())) continue;
      const std::string rel = fs::relative(e.path(), root).generic_string();
      check(e.path(), rel, "", rel.compare(0, 10, "tests/e2e/") == 0);
    }
  }
  if (files == 0) {
    printf("no sources found under %s\n", root.c_str());
    return 1;
  }
  printf("%d files, %d includes out of order\n", files, faults);
  return faults == 0 ? 0 : 1;
}
