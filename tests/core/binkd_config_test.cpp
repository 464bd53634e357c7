#include "core/binkd_config.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/address.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace vnk {
namespace {

// The real disk, with the files Debian's package installs in /etc/binkd
// read from the project's copies of them.
class DebianFileSystem : public PosixFileSystem {
 public:
  FsStatus GetInfo(const std::string& path, FileInfo* info) override {
    return PosixFileSystem::GetInfo(Mapped(path), info);
  }
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode, Sharing sharing,
                             FsStatus* status) override {
    return PosixFileSystem::Open(Mapped(path), mode, sharing, status);
  }

 private:
  static std::string Mapped(const std::string& path) {
    if (path == "/etc/binkd/binkd.cfg")
      return std::string(VNK_TEST_DATA) + "/binkd/debian-binkd.cfg";
    if (path == "/etc/binkd/binkd.inc")
      return std::string(VNK_TEST_DATA) + "/binkd/debian-binkd.inc";
    return path;
  }
};

std::string Addresses(const Network& n) {
  std::string text;
  for (const NetAddress& a : n.addresses)
    text += (text.empty() ? "" : " ") + FormatAddressWithPoint(a);
  return text;
}

std::string Aliases(const Network& n) {
  std::string text;
  for (const std::string& a : n.aliases) text += (text.empty() ? "" : " ") + a;
  return text;
}

// What binkd itself makes of a configuration ("binkd -d" dumps it), run in
// `cwd`: each real domain as "name path zone", and each address with its
// domain.  Empty when binkd is not installed.
struct BinkdDump {
  bool ran = false;
  std::vector<std::string> domains;
  std::vector<std::string> addresses;
};

BinkdDump DumpByBinkd(const std::string& config, const std::string& cwd) {
  BinkdDump dump;
  if (access("/usr/sbin/binkd", X_OK) != 0) return dump;
  const std::string command = "cd '" + cwd + "' && /usr/sbin/binkd -d '" + config + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return dump;
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  dump.ran = pclose(pipe) != -1;
  std::istringstream lines(out);
  std::string section;
  std::map<std::string, std::string> aliases;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != ' ') {
      section = line.substr(0, line.find(' '));
      continue;
    }
    if (line.rfind("    ", 0) != 0) continue;
    line = line.substr(4);
    const size_t alias = line.find(" alias-for ");
    if (section == "domain" && alias == std::string::npos) dump.domains.push_back(line);
    if (section == "domain" && alias != std::string::npos)
      aliases[line.substr(0, alias)] = line.substr(alias + 11);
    if (section == "address") dump.addresses.push_back(line);
  }
  // binkd names an address's domain as it was given, an alias too: by its
  // real domain here.
  for (std::string& a : dump.addresses) {
    const size_t at = a.find('@');
    std::string domain = a.substr(at + 1);
    for (int hops = 0; aliases.count(domain) != 0 && hops < 10; ++hops) domain = aliases[domain];
    a = a.substr(0, at + 1) + domain;
  }
  return dump;
}

// binkd's view of what we found: the domains we took as binkd writes them,
// and the addresses with their domains.
void ExpectBinkdAgrees(const BinkdConfig& found, const BinkdDump& dump) {
  if (!dump.ran) return;
  std::vector<std::string> addresses;
  for (const Network& n : found.networks) {
    const std::string line = n.name + " " + n.outboundDir + " " + std::to_string(n.defaultZone);
    EXPECT_NE(std::find(dump.domains.begin(), dump.domains.end(), line), dump.domains.end())
        << line << " is not binkd's";
    for (const NetAddress& a : n.addresses)
      addresses.push_back(FormatAddressWithPoint(a) + "@" + n.name);
  }
  // Every address binkd has of a domain we took is ours too, in its order.
  std::vector<std::string> binkdsOfOurs;
  for (const std::string& a : dump.addresses)
    for (const Network& n : found.networks)
      if (a.size() > n.name.size() && a.substr(a.size() - n.name.size() - 1) == "@" + n.name)
        binkdsOfOurs.push_back(a);
  std::sort(addresses.begin(), addresses.end());
  std::sort(binkdsOfOurs.begin(), binkdsOfOurs.end());
  // binkd keeps an address given once through an alias and once through
  // its domain twice; it is one address.
  binkdsOfOurs.erase(std::unique(binkdsOfOurs.begin(), binkdsOfOurs.end()), binkdsOfOurs.end());
  EXPECT_EQ(addresses, binkdsOfOurs);
}

TEST(BinkdConfigTest, DebiansConfigGivesItsDomainsAliasesAndAddresses) {
  DebianFileSystem fs;
  const BinkdConfig found = ReadBinkdConfig(fs, "/etc/binkd/binkd.cfg", "/");
  ASSERT_TRUE(found.read) << found.failure;
  EXPECT_EQ(found.files,
            (std::vector<std::string>{"/etc/binkd/binkd.cfg", "/etc/binkd/binkd.inc"}));
  ASSERT_EQ(found.networks.size(), 1u);
  const Network& fido = found.networks[0];
  EXPECT_EQ(fido.name, "fidonet");
  EXPECT_EQ(Aliases(fido), "fido fidorus fido7 fidonet.org fidonet.net");
  EXPECT_EQ(Addresses(fido), "2:5047/999 2:5020/999.1");
  EXPECT_EQ(fido.outboundDir, "/var/spool/ftn/outb");
  EXPECT_EQ(fido.defaultZone, 2);
  EXPECT_EQ(fido.nodelistDir, "");
  EXPECT_EQ(found.domainLines[0].line, 19);
  // pascalnet's main outbound is a DOS path: named, not taken.
  ASSERT_EQ(found.notTaken.size(), 1u);
  EXPECT_EQ(FormatBinkdLine(found.notTaken[0]),
            "/etc/binkd/binkd.cfg:35: the main outbound is no path of this system: "
            "domain pascalnet d:\\\\fido\\\\outbound\\\\pascalne 115");

  const std::vector<std::string> shown = BinkdFoundLines(found);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Read /etc/binkd/binkd.cfg",
                       "Read /etc/binkd/binkd.inc",
                       "fidonet: 2:5047/999 2:5020/999.1; outbound /var/spool/ftn/outb, zone 2",
                       "  also named fido fidorus fido7 fidonet.org fidonet.net",
                       "Not taken:",
                       FormatBinkdLine(found.notTaken[0]),
                   }));
  // binkd reads the file Debian installed (when it is the one copied) the
  // same way.
  std::string real, copy;
  PosixFileSystem plain;
  if (plain.ReadAll("/etc/binkd/binkd.cfg", &real) &&
      plain.ReadAll(std::string(VNK_TEST_DATA) + "/binkd/debian-binkd.cfg", &copy) && real == copy)
    ExpectBinkdAgrees(found, DumpByBinkd("/etc/binkd/binkd.cfg", "/"));
}

// A hand-made configuration: two real domains and one sharing zone 2's
// number, aliases (one of an alias), 5D, 4D and 3D addresses, includes
// relative to the working directory and nested, and binkd's word rules.
TEST(BinkdConfigTest, AHandMadeConfigWithIncludesAliasesAnd5DAddresses) {
  test::TempDir dir;
  dir.MakeDir("etc");
  dir.MakeDir("run");
  dir.Write("etc/binkd.cfg",
            "# our mailer\r\n"
            "sysname \"x\"\r\nsysop y\r\nlocation z\r\nnodeinfo w\r\n"
            "Domain fidonet " +
                dir.Path("spool/outb/") +
                " 2\r\n"
                "domain fido alias-for FidoNet\r\n"
                "domain f2 alias-for fido   # an alias of an alias\r\n"
                "DOMAIN fsxnet \"" +
                dir.Path("spool/fsx net") +
                "\" 21 binkp.net\r\n"
                "domain testnet %VNKTESTDIR%/spool/testnet 2\r\n"
                "include inc/addresses.cfg\r\n"
                "node 21:1/100@fsxnet 127.0.0.1 - c\r\n"
                "exec \"/bin/true\" *.req\r\n");
  // Relative includes are read from the working directory, as binkd reads
  // them, not from the including file's.
  dir.Write("run/inc/addresses.cfg",
            "address 2:5020/999@f2 21:1/100\taddress-not-a-keyword\n"
            "include inc/more.cfg\n");
  dir.Write("run/inc/more.cfg",
            "address 1:2/3.4 2:9/9@testnet 3:3/3 #21:9/9 a comment\n"
            "address 2:5020/999 21:1/101@FSXNET 2:5020/1000\n");
  const std::string env = dir.path();
  auto environment = [&](const char* name) -> const char* {
    return std::string(name) == "VNKTESTDIR" ? env.c_str() : nullptr;
  };
  PosixFileSystem fs;
  const BinkdConfig found =
      ReadBinkdConfig(fs, dir.Path("etc/binkd.cfg"), dir.Path("run"), environment);
  ASSERT_TRUE(found.read) << found.failure;
  EXPECT_EQ(found.files, (std::vector<std::string>{dir.Path("etc/binkd.cfg"), "inc/addresses.cfg",
                                                   "inc/more.cfg"}));
  ASSERT_EQ(found.networks.size(), 3u);
  struct Want {
    const char* name;
    const char* aliases;
    const char* addresses;
    std::string outbound;
    uint16_t zone;
  } want[] = {
      // 1:2/3.4 and 3:3/3 are of no domain's zone: the first address's
      // domain; 2:5020/1000 is of the first domain whose zone is 2.
      {"fidonet", "fido f2", "2:5020/999 1:2/3.4 3:3/3 2:5020/1000", dir.Path("spool/outb"), 2},
      {"fsxnet", "", "21:1/100 21:1/101", dir.Path("spool/fsx net"), 21},
      {"testnet", "", "2:9/9", dir.Path("spool/testnet"), 2},
  };
  for (size_t i = 0; i < 3; ++i) {
    const Network& n = found.networks[i];
    EXPECT_EQ(n.name, want[i].name);
    EXPECT_EQ(Aliases(n), want[i].aliases) << n.name;
    EXPECT_EQ(Addresses(n), want[i].addresses) << n.name;
    EXPECT_EQ(n.outboundDir, want[i].outbound) << n.name;
    EXPECT_EQ(n.defaultZone, want[i].zone) << n.name;
  }
  // The word that is no address is named with its file and line.
  ASSERT_EQ(found.notTaken.size(), 1u);
  EXPECT_EQ(FormatBinkdLine(found.notTaken[0]),
            "inc/addresses.cfg:1: not an address with its zone: address-not-a-keyword");

  // binkd agrees (without the word it would refuse the whole file for).
  dir.Write("run/inc/addresses.cfg",
            "address 2:5020/999@f2 21:1/100\n"
            "include inc/more.cfg\n");
  setenv("VNKTESTDIR", env.c_str(), 1);
  const BinkdConfig clean = ReadBinkdConfig(fs, dir.Path("etc/binkd.cfg"), dir.Path("run"));
  unsetenv("VNKTESTDIR");
  EXPECT_TRUE(clean.notTaken.empty()) << FormatBinkdLine(clean.notTaken[0]);
  setenv("VNKTESTDIR", env.c_str(), 1);
  ExpectBinkdAgrees(clean, DumpByBinkd(dir.Path("etc/binkd.cfg"), dir.Path("run")));
  unsetenv("VNKTESTDIR");
}

TEST(BinkdConfigTest, WhatIsNotUnderstoodIsNamedNotGuessed) {
  test::TempDir dir;
  struct Case {
    std::string line;
    std::string reason;
  } cases[] = {
      {"domain fidonet /o", "a domain line has a name, a main outbound and a default zone"},
      {"domain fidonet /o 2 binkp.net extra",
       "a domain line has a name, a main outbound and a default zone"},
      {"domain fido/net /o 2", "not a domain name of letters, digits and \"._-\""},
      {"domain first /other 3", "the domain is defined twice"},
      {"domain FIRST alias-for first", "the domain is defined twice"},
      {"domain x alias-for nowhere", "an alias of a domain not defined before it"},
      {"domain x alias-for first more", "an alias names one domain"},
      {"domain x d:\\\\fido\\\\out 3", "the main outbound is no path of this system"},
      {"domain x /spool/x.out 3", "the main outbound's name has an extension"},
      {"domain x /spool/x 0", "the default zone is not a number of 1 to 65535"},
      {"domain x /spool/x 70000", "the default zone is not a number of 1 to 65535"},
      {"domain x /spool/%UNCLOSED 3", "a %NAME% not closed"},
      {"address 5020/1", "not an address with its zone"},
      {"address 2:5020/99999", "not an address with its zone"},
      {"address 2:5020/1@nowhere", "an address of a domain not defined"},
      {"include", "an include names no file"},
      {"include missing.cfg", "the file cannot be read: No such file or directory"},
  };
  for (const Case& c : cases) {
    dir.Write("binkd.cfg", "domain first /spool/first 1\naddress 1:1/1\n" + c.line + "\n");
    PosixFileSystem fs;
    const BinkdConfig found = ReadBinkdConfig(fs, dir.Path("binkd.cfg"), dir.path());
    ASSERT_EQ(found.notTaken.size(), 1u) << c.line;
    EXPECT_EQ(found.notTaken[0].line, 3) << c.line;
    EXPECT_EQ(found.notTaken[0].reason, c.reason) << c.line;
    // Nothing of it was taken: the first domain stands as it was.
    ASSERT_EQ(found.networks.size(), 1u) << c.line;
    EXPECT_EQ(Addresses(found.networks[0]), "1:1/1") << c.line;
  }

  // An address before any domain, and a domain with no address of ours.
  dir.Write("binkd.cfg", "address 2:5020/1\ndomain first /spool/first 1\n");
  PosixFileSystem fs;
  BinkdConfig found = ReadBinkdConfig(fs, dir.Path("binkd.cfg"), dir.path());
  EXPECT_TRUE(found.networks.empty());
  ASSERT_EQ(found.notTaken.size(), 2u);
  EXPECT_EQ(FormatBinkdLine(found.notTaken[0]),
            dir.Path("binkd.cfg") + ":1: an address before any domain line: 2:5020/1");
  EXPECT_EQ(
      FormatBinkdLine(found.notTaken[1]),
      dir.Path("binkd.cfg") +
          ":2: no address of this domain: the network is left out: domain first /spool/first 1");

  // Includes that loop back are refused, each where it loops; the files
  // read are read once.
  dir.Write("a.cfg", "domain first /spool/first 1\naddress 1:1/1\ninclude b.cfg\n");
  dir.Write("b.cfg", "include a.cfg\ninclude ./b.cfg\naddress 1:1/2\n");
  found = ReadBinkdConfig(fs, "a.cfg", dir.path());
  EXPECT_EQ(found.files, (std::vector<std::string>{"a.cfg", "b.cfg"}));
  ASSERT_EQ(found.notTaken.size(), 2u);
  EXPECT_EQ(FormatBinkdLine(found.notTaken[0]),
            "b.cfg:1: the include loops back to a file it is read from: include a.cfg");
  EXPECT_EQ(FormatBinkdLine(found.notTaken[1]),
            "b.cfg:2: the include loops back to a file it is read from: include ./b.cfg");
  EXPECT_EQ(Addresses(found.networks.at(0)), "1:1/1 1:1/2");

  // Nesting deeper than binkd's eight levels stops there.
  for (int i = 0; i < 10; ++i)
    dir.Write("n" + std::to_string(i) + ".cfg", "include n" + std::to_string(i + 1) + ".cfg\n");
  found = ReadBinkdConfig(fs, "n0.cfg", dir.path());
  EXPECT_EQ(found.files.size(), 9u);
  ASSERT_EQ(found.notTaken.size(), 1u);
  EXPECT_EQ(FormatBinkdLine(found.notTaken[0]),
            "n8.cfg:1: includes nested deeper than binkd reads them: include n9.cfg");

  // A file that cannot be read at all.
  found = ReadBinkdConfig(fs, dir.Path("none.cfg"), dir.path());
  EXPECT_FALSE(found.read);
  EXPECT_EQ(found.failure, "No such file or directory");
}

TEST(BinkdConfigTest, AnImportKeepsTheNodelistAndTheShownOutboundOfItsNetworks) {
  Network old0;  // an old profile's one network, unnamed
  old0.addresses = {{2, 5020, 999, 0}};
  old0.outboundDir = "/spool/outb";
  old0.shownDir = "/spool/outb.001";
  old0.nodelistDir = "/nl/fido";
  Network oldFsx;
  oldFsx.name = "FSXNET";
  oldFsx.addresses = {{21, 1, 100, 0}};
  oldFsx.outboundDir = "/spool/elsewhere";
  oldFsx.shownDir = "/spool/elsewhere.016";
  oldFsx.nodelistDir = "/nl/fsx";
  BinkdConfig found;
  found.read = true;
  Network fido = old0, fsx = oldFsx, other;
  fido.name = "fidonet";
  fido.nodelistDir.clear();
  fido.shownDir.clear();
  fsx.name = "fsxnet";
  fsx.outboundDir = "/spool/fsxnet";
  fsx.nodelistDir.clear();
  fsx.shownDir.clear();
  other.name = "other";
  other.addresses = {{5, 5, 5, 0}};
  other.outboundDir = "/spool/other";
  found.networks = {fido, fsx, other};

  const NetworkSet set = ImportedNetworks({old0, oldFsx}, 1, found);
  ASSERT_EQ(set.networks.size(), 3u);
  EXPECT_EQ(set.networks[0].name, "fidonet");
  EXPECT_EQ(set.networks[0].nodelistDir, "/nl/fido");      // the unnamed first one's
  EXPECT_EQ(set.networks[0].shownDir, "/spool/outb.001");  // still one of its zones
  EXPECT_EQ(set.networks[1].nodelistDir, "/nl/fsx");       // by name, letter case aside
  EXPECT_EQ(set.networks[1].shownDir, "");                 // its outbound moved
  EXPECT_EQ(set.networks[1].outboundDir, "/spool/fsxnet");
  EXPECT_EQ(set.networks[2].nodelistDir, "");
  EXPECT_EQ(set.current, 1u);  // fsxnet was shown, and is still shown
}

}  // namespace
}  // namespace vnk
