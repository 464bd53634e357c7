/*
 * Puts a small nodelist on disk and reads it back through a lazily made session, turning each
 * record met into one line of text. The same kind of line is worked out from the in-memory
 * `nodes`, filtered and sorted without touching the index, so a test can compare a walk with what
 * the index ought to give. Both sides share `nodes`, so a test fills it, calls Write, and only
 * then walks or asks for the expected lines.
 */
#include "nodelist/lookup_fixture.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/address.h"
#include "nodelist/packed_text.h"

namespace vnk::test {

namespace {

const char* const kFirstNames[] = {"John", "Johnny", "Mary", "Ann", "Pat", "Lee", "Kim"};
const char* const kLastNames[] = {"Smith", "Jones", "Brown",  "O'Brien-Smith", "Miller", "Smithers",
                                  "Davis", "Wilson", "Moore", "Taylor",        "Clark"};

std::string FoldedSysopKey(const NodeRecord& r) { return ToLowerAscii(MakeSysopKey(r.sysopName)); }

// The records of `entries` that `match` picks, in index order: by `key`,
// equal keys by data reference.
template <class Match, class Key>
std::vector<std::string> Expected(const std::vector<NodelistEntry>& entries, Match match, Key key) {
  std::vector<const NodeRecord*> picked;
  for (const NodelistEntry& e : entries)
    if (match(e.record)) picked.push_back(&e.record);
  // Equal keys fall back to the data offset, so duplicates get a definite order that std::sort,
  // which is not stable, could not give by key alone.
  std::sort(picked.begin(), picked.end(), [&](const NodeRecord* a, const NodeRecord* b) {
    auto ka = key(*a), kb = key(*b);
    return ka != kb ? ka < kb : a->datOffset < b->datOffset;
  });
  std::vector<std::string> lines;
  for (const NodeRecord* r : picked) lines.push_back(Line(*r));
  return lines;
}

}  // namespace

// The name is copied first because CapitalizeWords changes its buffer in place and the record is
// const. The offset at the end tells apart records that share address and sysop.
std::string Line(const NodeRecord& r) {
  char sysop[NODE_SYSOP_NAME_SIZE];
  snprintf(sysop, sizeof sysop, "%s", r.sysopName);
  CapitalizeWords(sysop);
  return FormatAddress({r.zone, r.net, r.node, 0}) + " " + sysop + " @" +
         std::to_string(r.datOffset);
}

std::vector<std::string> OpenFilesIn(const std::string& dir) {
  std::vector<std::string> open;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    // The added slash keeps out a sibling folder whose name merely begins with `dir`. A descriptor
    // whose link cannot be read is skipped.
    if (ec || !target.starts_with(dir + "/")) continue;
    // The file's open flags, in octal, as the kernel shows them.
    std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
    std::string field, flags;
    // Reads word by word and stops at the label, so the next word is the value.
    while (info >> field && field != "flags:") {
    }
    info >> flags;
    // The low bits hold the access mode: octal 0100002 leaves 2, O_RDWR, hence "for writing". With
    // no flags read, "0" counts as read-only.
    const bool writing = (std::stoi(flags.empty() ? "0" : flags, nullptr, 8) & O_ACCMODE) != O_RDONLY;
    open.push_back(target.substr(dir.size() + 1) + (writing ? " for writing" : " read-only"));
  }
  std::sort(open.begin(), open.end());
  return open;
}

LookupTest::LookupTest() {
  cfg.ownAddress = {2, 250, 1, 0};
  dir.MakeDir("nl");
  SetConfigText(cfg.nodelistDir, dir.Path("nl"));
}

// 302 nodes from the table plus two extra ones for 2:250/7, which is then listed three times. Its
// table entry has n = 40 + 31 + 7 = 78, giving "Johnny Jones" (78 % 7 = 1, 78 % 11 = 1). The fixed
// seed repeats the same shuffle on each run.
std::vector<NodelistEntry> LookupTest::Fixture() {
  struct Net {
    uint16_t zone, net, first, last;
  } nets[] = {{1, 100, 1, 40}, {1, 101, 0, 30}, {2, 250, 0, 120}, {2, 251, 1, 60}, {3, 5, 1, 50}};
  std::vector<NodelistEntry> nodes;
  int n = 0;
  for (const Net& net : nets) {
    for (uint16_t node = net.first; node <= net.last; ++node, ++n) {
      std::string sysop = std::string(kFirstNames[n % 7]) + " " + kLastNames[n % 11];
      nodes.push_back(Node(net.zone, net.net, node, sysop));
    }
  }
  nodes.push_back(Node(2, 250, 7, "John Smith"));
  nodes.push_back(Node(2, 250, 7, "Johnny Smith"));
  std::mt19937 random(4);
  std::shuffle(nodes.begin(), nodes.end(), random);
  return nodes;
}

// The session ends before the files are replaced, so the next lookup starts with a new one.
void LookupTest::Write(const NodelistWriterOptions& writerOptions) {
  EndSession();
  ASSERT_TRUE(WriteNodelist(dir.Path("nl"), nodes, writerOptions));
}

NodelistSession& LookupTest::Session() {
  if (!session_) session_.emplace(fs, options);
  return *session_;
}

// `end` keeps the result that stopped the walk, so callers can tell a plain end from a problem. A
// failed open must leave no cursor; an opened one is closed however the walk ends.
WalkResult LookupTest::Walk(NodelistResult opened, std::unique_ptr<NodelistCursor> cursor,
                            const NodeRecord& first) {
  WalkResult walk;
  walk.end = opened;
  if (!opened.listed()) {
    EXPECT_TRUE(cursor == nullptr);
    return walk;
  }
  EXPECT_TRUE(cursor != nullptr);
  if (cursor == nullptr) return walk;
  walk.lines.push_back(Line(first));
  NodeRecord r;
  while ((walk.end = Session().NextNodeRecord(*cursor, &r)).listed()) walk.lines.push_back(Line(r));
  Session().CloseNodeCursor(std::move(cursor));
  return walk;
}

// Only the net part of the key is passed, so the node number 0 plays no part in the search.
WalkResult LookupTest::WalkNetResult(uint16_t zone, uint16_t net) {
  AddressKey key = MakeAddressKey(zone, net, 0);
  NodeRecord first;
  std::unique_ptr<NodelistCursor> cursor;
  NodelistResult opened =
      Session().OpenAddressCursor(Nl(), key.data(), ADDRESS_KEY_NET_LENGTH, &first, &cursor);
  return Walk(opened, std::move(cursor), first);
}

std::vector<std::string> LookupTest::WalkAddress(uint16_t zone, uint16_t net, uint16_t node) {
  AddressKey key = MakeAddressKey(zone, net, node);
  NodeRecord first;
  std::unique_ptr<NodelistCursor> cursor;
  NodelistResult opened =
      Session().OpenAddressCursor(Nl(), key.data(), ADDRESS_KEY_LENGTH, &first, &cursor);
  return Walk(opened, std::move(cursor), first).lines;
}

WalkResult LookupTest::WalkSysopResult(const std::string& name) {
  NodeRecord first;
  std::unique_ptr<NodelistCursor> cursor;
  NodelistResult opened = Session().OpenSysopCursor(Nl(), name, &first, &cursor);
  return Walk(opened, std::move(cursor), first);
}

std::vector<std::string> LookupTest::ExpectedNet(uint16_t zone, uint16_t net) const {
  return Expected(
      nodes, [&](const NodeRecord& r) { return r.zone == zone && r.net == net; },
      [](const NodeRecord& r) { return r.node; });
}

// Matches on the key, surname first: "Smith" picks "Smith, John" and "Smithers, Ann" but not
// "O'Brien-Smith, Pat".
std::vector<std::string> LookupTest::ExpectedSysops(const std::string& prefix) const {
  std::string folded = ToLowerAscii(prefix);
  return Expected(
      nodes, [&](const NodeRecord& r) { return FoldedSysopKey(r).starts_with(folded); },
      FoldedSysopKey);
}

// The lowest offset among duplicates, or -1 when the address is not in `nodes`.
int32_t LookupTest::FirstOffset(uint16_t zone, uint16_t net, uint16_t node) const {
  int32_t first = -1;
  for (const NodelistEntry& e : nodes) {
    const NodeRecord& r = e.record;
    if (r.zone == zone && r.net == net && r.node == node && (first < 0 || r.datOffset < first))
      first = r.datOffset;
  }
  return first;
}

std::vector<std::string> LookupTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const ShownBox& b : ui.boxes) texts.push_back(b.text);
  return texts;
}

}  // namespace vnk::test
