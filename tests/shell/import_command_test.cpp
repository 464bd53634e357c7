/*
 * Runs the import of a binkd configuration in process and checks its report, its exit code and
 * what it writes into the profile. The fixture's binkd.cfg defines two domains and includes
 * more.cfg, which holds their addresses and one of an undefined domain. What was written is read
 * back through LoadConfig, LoadNetworks and NetworksOf, the last of which joins the record with
 * the stored networks. Success and refusal are covered, the latter with the profile compared byte
 * for byte.
 */
#include "shell/import_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/config_record.h"
#include "core/network.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

struct Printed {
  std::string out, err;
};

// Rewinds, because the command left the position at the end of its output, and closes the file,
// which the caller must not use again.
std::string Contents(FILE* f) {
  std::string s;
  rewind(f);
  char buf[4096];
  for (size_t got; (got = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, got);
  fclose(f);
  return s;
}

class ImportCommandTest : public test::PlatformTest {
 protected:
  ImportCommandTest() {
    dir.Write("binkd.cfg", "domain fidonet " + dir.Path("outb") +
                               " 2\n"
                               "domain fsxnet " +
                               dir.Path("fsxnet") +
                               " 21\n"
                               "include more.cfg\n");
    // The first line has no domain names, so the zones decide: zone 2 goes to fidonet and 21 to
    // fsxnet. The second names a domain that binkd.cfg does not define.
    dir.Write("more.cfg", "address 2:5020/999 21:1/7 2:5020/999.1\naddress 9:9/9@nowhere\n");
  }
  int Run(const std::string& file, Printed* p) {
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    const int code = RunImportBinkdCommand(file, fs, profile, out, err);
    p->out = Contents(out);
    p->err = Contents(err);
    return code;
  }
};

TEST_F(ImportCommandTest, TheNetworksOfBinkdCfgAreShownThenWrittenIntoVnkIni) {
  // No record yet: only the networks are written; the first start asks for
  // the configuration, starting from the first of them.
  Printed p;
  ASSERT_EQ(Run("binkd.cfg", &p), IMPORT_EXIT_OK) << p.err;
  EXPECT_EQ(p.out,
            "Read binkd.cfg\n"
            "Read more.cfg\n"
            "fidonet: 2:5020/999 2:5020/999.1; outbound " +
                dir.Path("outb") +
                ", zone 2\n"
                "fsxnet: 21:1/7; outbound " +
                dir.Path("fsxnet") +
                ", zone 21\n"
                "Wrote 2 networks into " +
                profile.Location() + "\n");
  // The bad address is reported with its file and line, yet the import goes on and exits with
  // success.
  EXPECT_EQ(p.err, "more.cfg:2: an address of a domain not defined: 9:9/9@nowhere\n");
  ConfigRecord record;
  // The import alone creates no configuration record, so the next start is still a first run.
  EXPECT_FALSE(LoadConfig(profile, &record));
  std::vector<Network> all = NetworksOf(record, LoadNetworks(profile));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "fidonet");
  // The point address keeps its place after the node's own, and the first address is the one that
  // later goes into the record.
  EXPECT_EQ(all[0].addresses, (std::vector<NetAddress>{{2, 5020, 999, 0}, {2, 5020, 999, 1}}));
  EXPECT_EQ(all[0].outboundDir, dir.Path("outb"));
  EXPECT_EQ(all[1].name, "fsxnet");

  // With a record: the first network goes into it, its nodelist kept.
  ResetConfig(&record);
  record.ownAddress = {2, 250, 7, 0};
  SetConfigText(record.outboundDir, dir.Path("old"));
  SetConfigText(record.nodelistDir, dir.Path("nl"));
  ASSERT_TRUE(SaveConfig(profile, record));
  // A readable entry with a single bare network, which the import below replaces by its two.
  ASSERT_TRUE(profile.Write("VNK", "VNK_NETWORKS", "vornak networks 1\nnetwork fidonet\n"));
  ASSERT_EQ(Run(dir.Path("binkd.cfg"), &p), IMPORT_EXIT_OK) << p.err;
  ASSERT_TRUE(LoadConfig(profile, &record));
  EXPECT_EQ(record.ownAddress, (NetAddress{2, 5020, 999, 0}));
  EXPECT_EQ(ConfigText(record.outboundDir), dir.Path("outb"));
  // The file says nothing of a nodelist directory, so the record's earlier value must survive,
  // while address and outbound change.
  EXPECT_EQ(ConfigText(record.nodelistDir), dir.Path("nl"));
  all = NetworksOf(record, LoadNetworks(profile));
  ASSERT_EQ(all.size(), 2u);
  // The first network takes its nodelist directory from the record.
  EXPECT_EQ(all[0].nodelistDir, dir.Path("nl"));
  EXPECT_EQ(all[1].addresses, (std::vector<NetAddress>{{21, 1, 7, 0}}));
}

TEST_F(ImportCommandTest, NothingIsWrittenWhenNothingCanBeTaken) {
  // Version 9 is not a readable entry, so the profile already holds something that an import could
  // destroy.
  ASSERT_TRUE(profile.Write("VNK", "VNK_NETWORKS", "vornak networks 9\n"));
  const std::string before = dir.Read("VNK.INI");
  // A domain without an address: the network is left out, and none remains to write.
  dir.Write("empty.cfg", "domain fidonet " + dir.Path("outb") + " 2\n");
  struct Case {
    std::string file;
    std::string err;
  } cases[] = {
      {"missing.cfg",
       "vornak --import-binkd: cannot read missing.cfg: No such file or directory\n"},
      {"empty.cfg",
       "empty.cfg:1: no address of this domain: the network is left out: domain fidonet " +
           dir.Path("outb") +
           " 2\n"
           "vornak --import-binkd: empty.cfg names no network with an address\n"},
      // The networks VNK.INI holds but cannot read are not written over.
      {"binkd.cfg",
       "more.cfg:2: an address of a domain not defined: 9:9/9@nowhere\n"
       "vornak --import-binkd: the networks in " +
           profile.Location() +
           " cannot be read (line 1: not a list of networks of this version: "
           "\"vornak networks 9\"); mend their line VNK_NETWORKS or remove it\n"},
  };
  for (const Case& c : cases) {
    Printed p;
    EXPECT_EQ(Run(c.file, &p), IMPORT_EXIT_FAILED) << c.file;
    EXPECT_EQ(p.err, c.err);
    // Compared after each case, so that a failure names the file that changed the profile.
    EXPECT_EQ(dir.Read("VNK.INI"), before) << c.file;
  }
}

}  // namespace
}  // namespace vnk
