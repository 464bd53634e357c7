// Writes the seed corpus of lookup_fuzz: small nodelists as a compiler
// writes them (one and two index levels, a record that breaks the rules),
// and a few damaged ones.
//   lookup_fuzz_seeds <folder>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nodelist/nodelist_writer.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns false when an index is longer than 65535 bytes, the most its two length bytes can hold.
// The data file needs no length, as it takes whatever is left.
bool Seed(const std::string& out, const std::string& name, const std::string& ndx,
          const std::string& sysop, const std::string& dat) {
  if (ndx.size() > 0xFFFF || sysop.size() > 0xFFFF) return false;
  std::string bytes;
  bytes.push_back(char(ndx.size() & 0xFF));
  bytes.push_back(char(ndx.size() >> 8));
  bytes.push_back(char(sysop.size() & 0xFF));
  bytes.push_back(char(sysop.size() >> 8));
  bytes += ndx + sysop + dat;
  std::ofstream f(out + "/" + name, std::ios::binary);
  f << bytes;
  return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: lookup_fuzz_seeds <folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/vnk-seeds-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl;
  struct Shape {
    const char* name;
    int nodes;
    int16_t blockSize;
  } shapes[] = {{"one-leaf", 4, 512}, {"two-levels", 60, 128}};
  for (const Shape& shape : shapes) {
    std::vector<vnk::test::NodelistEntry> nodes;
    // Net 2:250 and the name Smith are what lookup_fuzz walks, so its walks have entries to meet.
    // Every third node, from i = 0, is Ann and the rest are John, which repeats sysop names.
    for (int i = 0; i < shape.nodes; ++i)
      nodes.push_back(vnk::test::Node(2, 250, uint16_t(i + 1), i % 3 ? "John Smith" : "Ann Smith"));
    nodes.push_back(vnk::test::Node(1, 1, 1, "Zed Zulu"));
    nodes.back().datBytes = std::string(30, '\xFF');  // a record that breaks the rules
    vnk::test::NodelistWriterOptions options;
    options.blockSize = shape.blockSize;
    if (!vnk::test::WriteNodelist(dir, nodes, options)) return 1;
    const std::string ndx = Read(dir + "/NODEX.NDX"), sys = Read(dir + "/SYSOP.NDX"),
                      dat = Read(dir + "/NODEX.DAT");
    std::string damaged = ndx;
    // Starts past the first block, which stays whole, and changes every 37th byte: 512, 549, 586
    // and so on with 512-byte blocks.
    for (size_t i = shape.blockSize; i < damaged.size(); i += 37) damaged[i] = char(damaged[i] ^ 0x5A);
    // The cut seed keeps both indexes whole and drops the second half of the data file, so index
    // entries can point past its end.
    if (!Seed(out, shape.name, ndx, sys, dat) ||
        !Seed(out, std::string(shape.name) + "-damaged-index", damaged, sys, dat) ||
        !Seed(out, std::string(shape.name) + "-cut-data", ndx, sys, dat.substr(0, dat.size() / 2)))
      return 1;
  }
  // With an error code remove_all reports failure without throwing, and a folder left behind does
  // not change the exit status.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
