// The include check: every #include "x/y.h" in src/ names a header of the
// including file's own layer or of a layer below it, as src/layers.txt
// orders them, and the terminal backend is included from src/main only (and
// from the end-to-end test programs that drive it).
//
//   layer_check <source root>
//
// Prints one line per offending include and exits 1 when there is any.
#include <algorithm>
#include <cstdio>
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

struct Layers {
  std::map<std::string, std::set<std::string>> below;  // direct
  std::vector<std::string> order;                      // as listed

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
    if (line.empty() || line[0] == '#') continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      *error = file.string() + ":" + std::to_string(number) + ": no ':'";
      return false;
    }
    std::string name = line.substr(0, colon);
    std::istringstream rest(line.substr(colon + 1));
    std::set<std::string> deps;
    for (std::string d; rest >> d;) {
      if (!layers->below.count(d)) {
        *error = file.string() + ":" + std::to_string(number) + ": " + d +
                 " is used before it is listed";
        return false;
      }
      deps.insert(d);
    }
    layers->below[name] = deps;
    layers->order.push_back(name);
  }
  return true;
}

bool IsSource(const fs::path& p) {
  std::string e = p.extension().string();
  return e == ".h" || e == ".cpp";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: layer_check <source root>\n");
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path src = root / "src";
  Layers layers;
  std::string error;
  if (!ReadLayers(src / "layers.txt", &layers, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  int faults = 0;
  int files = 0;
  auto check = [&](const fs::path& file, const std::set<std::string>* allowed,
                   const std::string& what, bool terminalAllowed) {
    ++files;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::string target;
      if (!QuotedInclude(line, &target)) continue;
      const std::string to = layers.Of(target);
      bool ok = true;
      if (to == "platform/terminal" && !terminalAllowed) ok = false;
      if (allowed != nullptr && !to.empty() && !allowed->count(to)) ok = false;
      // Inside src/ every include names a layer's header.
      if (allowed != nullptr && to.empty()) ok = false;
      if (!ok) {
        printf("%s:%d: %s includes \"%s\"\n", fs::relative(file, root).c_str(), number,
               what.c_str(), target.c_str());
        ++faults;
      }
    }
  };

  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file() || !IsSource(e.path())) continue;
    const std::string rel = fs::relative(e.path(), src).generic_string();
    const std::string layer = layers.Of(rel);
    if (layer.empty()) {
      printf("src/%s: in no layer of src/layers.txt\n", rel.c_str());
      ++faults;
      continue;
    }
    const std::set<std::string> allowed = layers.Allowed(layer);
    check(e.path(), &allowed, "layer " + layer, allowed.count("platform/terminal") != 0);
  }
  // Tests, benchmarks and fuzz targets may reach any layer but the terminal
  // backend, which only the end-to-end test programs drive directly.
  for (const char* dir : {"tests", "bench", "fuzz"}) {
    if (!fs::exists(root / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      if (!e.is_regular_file() || !IsSource(e.path())) continue;
      const std::string rel = fs::relative(e.path(), root).generic_string();
      check(e.path(), nullptr, rel.substr(0, rel.find('/')),
            rel.compare(0, 10, "tests/e2e/") == 0);
    }
  }
  if (files == 0) {
    printf("no sources found under %s\n", root.c_str());
    return 1;
  }
  printf("%d files, %d includes out of order\n", files, faults);
  return faults == 0 ? 0 : 1;
}
