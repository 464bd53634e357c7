/*
 * Runs the compile-nodelist command in process and checks its exit code, its two output streams
 * and the files it leaves. The fixture puts a sample nodelist and an empty target directory "nl"
 * on the test disk. Run() captures the streams in temporary files. The target comes from --out,
 * from --network or from the stored configuration, and the tests go through these sources and the
 * ways they are refused.
 */
#include "shell/compile_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "core/network.h"
#include "platform/file_system.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

// What the command printed.
struct Printed {
  std::string out, err;
};

// The constructor prepares the nodelist and the target directory but stores no configuration, so a
// test that wants a default target has to call ConfigureNodelistDir() first.
class CompileCommandTest : public test::PlatformTest {
 protected:
  CompileCommandTest() {
    dir.MakeDir("nl");
    std::string list;
    PosixFileSystem real;
    // The sample is read from the source data through the real file system, then copied to the
    // test disk, so the command works on a copy.
    EXPECT_TRUE(real.ReadAll(std::string(VNK_NODELIST_DATA) + "/testnet/NODELIST.003", &list));
    dir.Write("NODELIST.003", list);
  }

  // Hands the command two temporary files in place of standard output and standard error.
  // Contents() reads and closes them, so neither may be used after it.
  int Run(const std::vector<std::string>& args, Printed* printed) {
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    const int code = RunCompileNodelistCommand(args, fs, profile, out, err);
    printed->out = Contents(out);
    printed->err = Contents(err);
    return code;
  }
  static std::string Contents(FILE* f) {
    std::string s;
    // The command left the position at the end of what it wrote; without rewinding, the read would
    // find nothing.
    rewind(f);
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, got);
    fclose(f);
    return s;
  }
  // Writes an encoded record in which the nodelist directory alone is set, under the application
  // and key the program reads its configuration from.
  void ConfigureNodelistDir(const std::string& path) {
    ConfigRecord record;
    SetConfigText(record.nodelistDir, path);
    uint8_t bytes[CONFIG_RECORD_SIZE];
    EncodeConfig(record, bytes);
    // The record is binary and may hold zero bytes, so the string is built with an explicit
    // length.
    ASSERT_TRUE(profile.Write(kProfileApplication, kProfileKey,
                              std::string(reinterpret_cast<char*>(bytes), sizeof bytes)));
  }
};

TEST_F(CompileCommandTest, HelpPrintsTheUsage) {
  Printed p;
  EXPECT_EQ(Run({"--help"}, &p), COMPILE_EXIT_OK);
  EXPECT_EQ(p.out.rfind("usage: vornak compile-nodelist [--diff NODEDIFF]... [--points POINTLIST]\n"
                        "                               [--out DIR | --network NAME]",
                        0),
            0u)
      << p.out;
  EXPECT_EQ(p.err, "");
}

TEST_F(CompileCommandTest, CompilesIntoTheDirectoryGivenAndSummarises) {
  Printed p;
  ASSERT_EQ(Run({"--out", dir.Path("nl"), "NODELIST.003"}, &p), COMPILE_EXIT_OK) << p.err;
  EXPECT_EQ(p.err, "");
  // The summary goes on after the CRC with text that is not pinned here, so just its beginning is
  // compared.
  EXPECT_EQ(p.out.rfind("Compiled NODELIST.003 into " + dir.Path("nl") +
                            ": 11 nodes, 0 points, 1 down, 0 skipped; CRC 52459 matches; ",
                        0),
            0u)
      << p.out;
  // Comparing the whole listing also shows that no temporary file stays behind.
  EXPECT_EQ(dir.List("nl"), (std::vector<std::string>{"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"}));
}

TEST_F(CompileCommandTest, TheNodelistDirectoryComesFromTheConfiguration) {
  // Run() below gets no --out, so the record is the one source of the target.
  ConfigureNodelistDir(dir.Path("nl"));
  Printed p;
  ASSERT_EQ(Run({"NODELIST.003"}, &p), COMPILE_EXIT_OK) << p.err;
  EXPECT_TRUE(dir.Exists("nl/NODEX.DAT"));
}

TEST_F(CompileCommandTest, FailuresGiveOneLineAndANonZeroExit) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{}, COMPILE_EXIT_USAGE, "no nodelist given (see --help)"},
      {{"NODELIST.003"}, COMPILE_EXIT_USAGE,
       "no nodelist directory: give --out DIR or set one in VNK.INI"},
      {{"--out"}, COMPILE_EXIT_USAGE, "--out needs a value (see --help)"},
      {{"--fast", "NODELIST.003"}, COMPILE_EXIT_USAGE, "unknown option --fast (see --help)"},
      {{"--out", "nl", "a", "b"}, COMPILE_EXIT_USAGE, "more than one nodelist given (see --help)"},
      {{"--out", "nl", "--points", "p", "--points", "q", "a"}, COMPILE_EXIT_USAGE,
       "--points given twice"},
      {{"--out", "nl", "missing.003"}, COMPILE_EXIT_FAILED, "cannot read missing.003"},
      {{"--out", "none", "NODELIST.003"}, COMPILE_EXIT_FAILED,
       "the nodelist directory none does not exist"},
      {{"--out", "nl", "--diff", "NODELIST.003", "NODELIST.003"}, COMPILE_EXIT_FAILED,
       "NODELIST.003:2: \";S Testnet: a small list of every kind o\" is not a command (A, C or D "
       "and a count)"},
  };
  // The cases share one fixture without a stored configuration. In the last one the nodelist is
  // given as its own difference file, and its second line is refused as a command.
  for (const Case& c : cases) {
    Printed p;
    EXPECT_EQ(Run(c.args, &p), c.code) << c.err;
    EXPECT_EQ(p.err, "vornak compile-nodelist: " + c.err + "\n");
  }
  // Three of the cases that fail while running name "nl" or a missing directory as target; none
  // may leave output there.
  EXPECT_TRUE(dir.List("nl").empty());
}


// --network NAME writes into that network's nodelist directory; a name or
// an alias, letter case aside.
TEST_F(CompileCommandTest, NetworkWritesIntoThatNetworksNodelistDirectory) {
  dir.MakeDir("nlfsx");
  // The record points at "nl", so a compile that ignored --network would show up there.
  ConfigureNodelistDir(dir.Path("nl"));
  NetworkSet set;
  set.networks[0].name = "fidonet";
  set.networks[0].addresses = {{2, 250, 7, 0}};
  set.networks[0].outboundDir = dir.Path("out");
  Network fsx;
  fsx.name = "fsxnet";
  fsx.aliases = {"fsx"};
  fsx.addresses = {{21, 1, 7, 0}};
  fsx.outboundDir = dir.Path("fsxnet");
  fsx.defaultZone = 21;
  fsx.nodelistDir = dir.Path("nlfsx");
  // Copied from fsx for its other settings, then given its own name and outbound and no nodelist
  // directory, to bring out the refusal for a network without one.
  Network bare = fsx;
  bare.name = "bare";
  bare.aliases.clear();
  bare.outboundDir = dir.Path("bare");
  bare.nodelistDir.clear();
  set.networks.push_back(fsx);
  set.networks.push_back(bare);
  ASSERT_TRUE(SaveNetworks(profile, set));

  Printed p;
  // "FSX" matches the alias "fsx" of fsxnet, which covers the alias and the letter case together.
  ASSERT_EQ(Run({"--network", "FSX", "NODELIST.003"}, &p), COMPILE_EXIT_OK) << p.err;
  EXPECT_EQ(p.out.rfind("Compiled NODELIST.003 into " + dir.Path("nlfsx"), 0), 0u) << p.out;
  EXPECT_TRUE(dir.Exists("nlfsx/NODEX.DAT"));
  EXPECT_FALSE(dir.Exists("nl/NODEX.DAT"));

  struct Refused {
    std::vector<std::string> args;
    int code;
    std::string err;
  } refused[] = {
      {{"--network", "nowhere", "NODELIST.003"}, COMPILE_EXIT_USAGE,
       "vornak compile-nodelist: no network is named nowhere (the networks: fidonet, fsxnet, bare)\n"},
      {{"--network", "bare", "NODELIST.003"}, COMPILE_EXIT_USAGE,
       "vornak compile-nodelist: network bare has no nodelist directory\n"},
      {{"--network", "fsxnet", "--out", dir.Path("nl"), "NODELIST.003"}, COMPILE_EXIT_USAGE,
       "vornak compile-nodelist: give --out DIR or --network NAME, not both (see --help)\n"},
      {{"--network", "fsxnet", "--network", "fsxnet", "NODELIST.003"}, COMPILE_EXIT_USAGE,
       "vornak compile-nodelist: --network given twice\n"},
  };
  for (const Refused& r : refused) {
    Printed q;
    EXPECT_EQ(Run(r.args, &q), r.code) << r.args[1];
    EXPECT_EQ(q.err, r.err);
    // A refusal writes to the error stream alone.
    EXPECT_EQ(q.out, "");
  }
  // Networks VNK.INI cannot read name no directory.
  ASSERT_TRUE(profile.Write("VNK", "VNK_NETWORKS", "garbled"));
  Printed q;
  // An unreadable entry gives the failed code, while an unknown network name gives the usage code.
  EXPECT_EQ(Run({"--network", "fsxnet", "NODELIST.003"}, &q), COMPILE_EXIT_FAILED);
  EXPECT_EQ(q.err.rfind("vornak compile-nodelist: the networks in " + profile.Location() +
                            " cannot be read (line 1: not a list of networks of this version: ",
                        0),
            0u)
      << q.err;
}

}  // namespace
}  // namespace vnk
