// The networks in the configuration dialog: added, changed and removed with
// their own dialog, read from binkd's configuration, saved beside the
// record only when they changed, and never written over when VNK.INI's
// entry of them cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/network.h"
#include "nodelist/nodelist_writer.h"
#include "program/list_display.h"
#include "program/networks.h"
#include "program/reaction.h"
#include "resources/vnk_rc.h"
#include "support/test_platform.h"
#include "ui/config_dialog.h"
#include "ui/network_dialog.h"

namespace vnk {
namespace {

using test::Call;
using test::Click;
using test::Select;
using test::Step;
using test::Type;

class NetworkSettingsTest : public test::PlatformTest {
 protected:
  // The refusals below depend on which directories exist here: "fsx.net" and "fsx2" do, "third"
  // and "nlnone" do not. The own address 2:250/7 is put in the nodelist because OK asks about an
  // address it cannot find there, and that box would be unexpected in most tests.
  NetworkSettingsTest() {
    dir.MakeDir("out");
    dir.MakeDir("fsxnet");
    dir.MakeDir("fsx.net");
    dir.MakeDir("fsx2");
    dir.MakeDir("nodelist");
    dir.MakeDir("nlfsx");
    std::vector<test::NodelistEntry> nodes = {test::Node(2, 250, 7, "John Smith")};
    EXPECT_TRUE(test::WriteNodelist(dir.Path("nodelist"), nodes));
    std::vector<test::NodelistEntry> fsxNodes = {test::Node(21, 1, 7, "John Smith")};
    EXPECT_TRUE(test::WriteNodelist(dir.Path("nlfsx"), fsxNodes));
    ConfigRecord& c = program.config;
    c.ownAddress = {2, 250, 7, 0};
    c.fileFilter = FILTERABLE_TYPES;
    SetConfigText(c.nodelistDir, dir.Path("nodelist"));
    SetConfigText(c.outboundDir, dir.Path("out"));
    // The record must be in VNK.INI before a test starts: RecordLine looks for its line without
    // checking that it is there.
    EXPECT_TRUE(SaveConfig(profile, c));
    program.currentZone = 2;
    InitListColumns(ui.List());
    SetListTitle(ui.List(), program);
    program.listCreated = true;
  }
  // Nested dialogs and expected boxes have to be queued before this call, since the whole dialog
  // runs inside it. Returns the button that closed the dialog, such as DID_OK.
  int Config(std::vector<Step> steps) {
    ui.QueueDialog(DLG_CONFIG, std::move(steps));
    int result = 0;
    CarryOut(program, RunConfigDialog(program, kClientWindow, &result));
    return result;
  }
  // The lines of the networks list, at the moment the step runs.
  Step ExpectRows(std::vector<std::string> rows) {
    // The rows are captured by copy: the step runs later, inside the dialog, when this function's
    // parameter is gone.
    return Call([this, rows](Dialog& d) {
      std::vector<std::string> got;
      for (int i = 0; i < d.ListCount(IDC_CFG_NETWORKS); ++i)
        got.push_back(d.ListItemText(IDC_CFG_NETWORKS, i));
      EXPECT_EQ(got, rows);
    });
  }
  static std::string Row(const std::string& name, const std::string& address,
                         const std::string& out) {
    char text[400];
    // The name is padded to 12 columns and the address to 24, each followed by a space: "fsxnet"
    // gets 6 blanks and the separator before "21:1/7". Longer values are not cut by the widths,
    // they push the rest to the right.
    snprintf(text, sizeof text, "%-12s %-24s %s", name.c_str(), address.c_str(), out.c_str());
    return text;
  }
  // The networks dialog's steps for a network: name, aliases, addresses,
  // main outbound, zone, nodelist.
  static std::vector<Step> Fields(const std::string& name, const std::string& aliases,
                                  const std::string& addresses, const std::string& outbound,
                                  const std::string& zone, const std::string& nodelist) {
    // No button is pressed here; each caller appends OK, or OK and then Cancel where it expects a
    // refusal.
    return {Type(IDC_NET_NAME, name),           Type(IDC_NET_ALIASES, aliases),
            Type(IDC_NET_ADDRESSES, addresses), Type(IDC_NET_OUTBOUND, outbound),
            Type(IDC_NET_ZONE, zone),           Type(IDC_NET_NODELIST, nodelist)};
  }
  // Empty when there is no networks entry. If the line is the last and has no newline, the length
  // overshoots and substr stops at the end of the text.
  std::string NetworksLine() {
    const std::string ini = dir.Read("VNK.INI");
    const size_t at = ini.find("VNK_NETWORKS=");
    return at == std::string::npos ? std::string() : ini.substr(at, ini.find('\n', at) - at);
  }
  // Unlike NetworksLine this needs the entry to exist: without it, substr would throw on the
  // position npos.
  std::string RecordLine() {
    const std::string ini = dir.Read("VNK.INI");
    const size_t at = ini.find("VNK_CONFIG=");
    return ini.substr(at, ini.find('\n', at) - at);
  }
};

TEST_F(NetworkSettingsTest, NetworksAreAddedChangedAndRemovedAndSavedBesideTheRecord) {
  const std::string record = RecordLine();
  // A second network needs the first to have a name.
  std::vector<Step> addFsx =
      Fields("fsxnet", "", "21:1/7 21:1/7.2", dir.Path("fsxnet/"), "", dir.Path("nlfsx"));
  addFsx.push_back(Click(DID_OK));
  // Copied after OK was added, so this run presses OK, is refused, and needs Cancel to close the
  // dialog that stays open. addFsx itself ends with OK, for the attempt that succeeds.
  std::vector<Step> unnamed = addFsx;
  unnamed.push_back(Click(DID_CANCEL));
  ui.QueueDialog(DLG_NETWORK, unnamed);
  ui.ExpectBox(MSG_NETWORK_REFUSED);
  std::vector<Step> nameFirst = {Type(IDC_NET_NAME, "fidonet"), Type(IDC_NET_ALIASES, "fido"),
                                 Click(DID_OK)};
  // Second of three runs of this dialog: the refused Add, this Change of row 0, then the Add that
  // works. The indexes given to Runs below follow that order.
  ui.QueueDialog(DLG_NETWORK, nameFirst);
  ui.QueueDialog(DLG_NETWORK, addFsx);
  // The outbound typed as "fsxnet/" is listed without its final slash, and of the two addresses
  // typed just the main one, 21:1/7, is shown.
  EXPECT_EQ(Config({ExpectRows({Row("(no name)", "2:250/7", dir.Path("out"))}),
                    Click(IDC_CFG_NETWORK_ADD), Select(IDC_CFG_NETWORKS, {0}),
                    Click(IDC_CFG_NETWORK_CHANGE), Click(IDC_CFG_NETWORK_ADD),
                    ExpectRows({Row("fidonet", "2:250/7", dir.Path("out")),
                                Row("fsxnet", "21:1/7", dir.Path("fsxnet"))}),
                    Click(DID_OK)}),
            DID_OK);
  // The complaint is about the first network, although the dialog was adding the second.
  EXPECT_EQ(ui.boxes.at(0).text, "The network cannot be taken: the first network: it has no name");
  EXPECT_EQ(ui.Runs(DLG_NETWORK)[1]->title, "VNK Change Network");
  EXPECT_EQ(ui.Runs(DLG_NETWORK)[2]->title, "VNK Add Network");
  // The record stays as it was; the networks are saved beside it.
  EXPECT_EQ(RecordLine(), record);
  NetworkSet stored = LoadNetworks(profile);
  ASSERT_FALSE(stored.broken) << stored.problem;
  // The record and the entry are put together here, as the first network's address and directories
  // belong to the record.
  std::vector<Network> all = NetworksOf(program.config, stored);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "fidonet");
  EXPECT_EQ(all[0].aliases, std::vector<std::string>{"fido"});
  EXPECT_EQ(all[1].name, "fsxnet");
  EXPECT_EQ(all[1].addresses, (std::vector<NetAddress>{{21, 1, 7, 0}, {21, 1, 7, 2}}));
  EXPECT_EQ(all[1].outboundDir, dir.Path("fsxnet"));
  EXPECT_EQ(all[1].defaultZone, 21);  // the main address's
  EXPECT_EQ(all[1].nodelistDir, dir.Path("nlfsx"));
  EXPECT_EQ(program.Networks().size(), 2u);

  // What the network dialog refuses, each named, the dialog left open.
  struct Refusal {
    std::vector<Step> fields;
    int message;
    // Some rows break several rules, so the text also fixes which is reported first. "1/1" with
    // fsxnet's outbound is refused for the address, not the outbound; zone "0" with the absent
    // directory "third" is refused for the zone. The nodelist row uses "fsx2", which exists, so
    // that the check of the outbound passes.
    std::string text;
  } refusals[] = {
      {Fields("", "", "3:1/1", dir.Path("fsx.net"), "", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: it has no name"},
      {Fields("fido", "", "3:1/1", dir.Path("fsxnet"), "", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: the name fido is another network's"},
      {Fields("third", "", "1/1", dir.Path("fsxnet"), "", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: 1/1 is not an own address with its zone "
       "(zone:net/node.point)"},
      {Fields("third", "", "3:1/1@fsxnet", dir.Path("fsxnet"), "", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: 3:1/1@fsxnet is not an own address with its zone "
       "(zone:net/node.point)"},
      {Fields("third", "", "", dir.Path("third"), "", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: it has no own address"},
      {Fields("third", "", "3:1/1", dir.Path("fsxnet"), "", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: its main outbound is another network's"},
      {Fields("third", "", "3:1/1", dir.Path("fsx.net"), "", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: its main outbound's name holds a \".\": the zone outbounds "
       "are named from it"},
      {Fields("third", "", "3:1/1", dir.Path("third"), "0", ""), MSG_NETWORK_REFUSED,
       "The network cannot be taken: the default zone is not a number of 1 to 65535"},
      {Fields("third", "", "3:1/1", dir.Path("third"), "", ""), MSG_NO_NETWORK_OUTBOUND,
       "Unable to find the network's outbound " + dir.Path("third")},
      {Fields("third", "", "3:1/1", dir.Path("fsx2"), "", dir.Path("nlnone")),
       MSG_NO_NETWORK_NODELIST_DIR,
       "Unable to find the network's nodelist directory " + dir.Path("nlnone")},
  };
  // Both dialogs end in Cancel, so each row starts from the same two networks, fidonet and fsxnet.
  for (Refusal& r : refusals) {
    // Emptied for each row, so that exactly one box, at index 0, belongs to it.
    ui.boxes.clear();
    std::vector<Step> steps = r.fields;
    steps.push_back(Click(DID_OK));
    steps.push_back(Click(DID_CANCEL));
    ui.QueueDialog(DLG_NETWORK, steps);
    ui.ExpectBox(r.message);
    Config({Click(IDC_CFG_NETWORK_ADD), Click(DID_CANCEL)});
    ASSERT_EQ(ui.boxes.size(), 1u) << r.text;
    EXPECT_EQ(ui.boxes[0].text, r.text);
    EXPECT_EQ(ui.boxes[0].title, "VNK Networks");
  }
  EXPECT_EQ(LoadNetworks(profile).networks.size(), 2u);

  // Remove: the first stays, another goes after the question; Cancel
  // forgets it all.
  const std::string saved = dir.Read("VNK.INI");
  ui.boxes.clear();
  ui.ExpectBox(MSG_FIRST_NETWORK_STAYS);
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  // The list inside the dialog already lacks fsxnet, yet Cancel must leave both the file and the
  // program's networks untouched. The run after this one repeats the removal with OK.
  Config({Select(IDC_CFG_NETWORKS, {0}), Click(IDC_CFG_NETWORK_REMOVE),
          Select(IDC_CFG_NETWORKS, {1}), Click(IDC_CFG_NETWORK_REMOVE),
          ExpectRows({Row("fidonet", "2:250/7", dir.Path("out"))}), Click(DID_CANCEL)});
  EXPECT_EQ(ui.boxes[1].title, "Remove Network");
  EXPECT_EQ(dir.Read("VNK.INI"), saved);
  EXPECT_EQ(program.Networks().size(), 2u);
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  Config({Select(IDC_CFG_NETWORKS, {1}), Click(IDC_CFG_NETWORK_REMOVE), Click(DID_OK)});
  EXPECT_EQ(NetworksOf(program.config, LoadNetworks(profile)).size(), 1u);
}

// The main outbound of a network serves its default zone, which need not
// be its main address's (binkd's "domain fidonet out 1" beside 2:250/7).
TEST_F(NetworkSettingsTest, TheMainOutboundIsShownAsTheFirstNetworksDefaultZone) {
  program.networks.networks[0].name = "fidonet";
  program.networks.networks[0].defaultZone = 1;
  // Zone 3 is neither the default zone 1 nor the address's zone 2, so a 1 afterwards can only have
  // been set by the dialog.
  program.currentZone = 3;
  EXPECT_EQ(Config({Click(DID_OK)}), DID_OK);
  EXPECT_EQ(program.currentZone, 1);
  // The zone shown is 1 at this point, so the 2 expected next, from 2:250/7, is again a visible
  // change.
  program.networks.networks[0].defaultZone = 0;  // none of its own: the address's
  EXPECT_EQ(Config({Click(DID_OK)}), DID_OK);
  EXPECT_EQ(program.currentZone, 2);
}

TEST_F(NetworkSettingsTest, ReadFromBinkdCfgShowsWhatItFoundThenTakesIt) {
  // 21:1/7 carries no domain and goes to fsxnet, whose zone is 21. The fifth line names
  // "fido.net", which is neither a domain nor an alias here, and so is reported with its line
  // number.
  dir.Write("binkd.cfg", "domain fidonet " + dir.Path("out") +
                             " 2\n"
                             "domain fido alias-for fidonet\n"
                             "domain fsxnet " +
                             dir.Path("fsxnet") +
                             " 21\n"
                             "address 2:250/17 2:250/7.1 21:1/7\n"
                             "address 21:1/7.2@fido.net\n");
  // The file proposed at first is checked before the scratch one is typed over it; the list of
  // findings is read after the Read button has filled it.
  ui.QueueDialog(
      DLG_BINKD_IMPORT,
      {Call([&](Dialog& d) { EXPECT_EQ(d.GetText(IDC_BINKD_FILE, 256), "/etc/binkd/binkd.cfg"); }),
       Type(IDC_BINKD_FILE, dir.Path("binkd.cfg")), Click(IDC_BINKD_READ), Call([&](Dialog& d) {
         std::vector<std::string> lines;
         for (int i = 0; i < d.ListCount(IDC_BINKD_FOUND); ++i)
           lines.push_back(d.ListItemText(IDC_BINKD_FOUND, i));
         EXPECT_EQ(lines,
                   (std::vector<std::string>{
                       "Read " + dir.Path("binkd.cfg"),
                       "fidonet: 2:250/17 2:250/7.1; outbound " + dir.Path("out") + ", zone 2",
                       "  also named fido",
                       "fsxnet: 21:1/7; outbound " + dir.Path("fsxnet") + ", zone 21",
                       "Not taken:",
                       dir.Path("binkd.cfg") +
                           ":5: an address of a domain not defined: 21:1/7.2@fido.net",
                   }));
       }),
       Click(DID_OK)});
  // The nodelist written by the fixture has 2:250/7 but not 2:250/17, the new main address, so OK
  // asks whether to keep it.
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  EXPECT_EQ(Config({Click(IDC_CFG_BINKD),
                    Call([&](Dialog& d) { EXPECT_EQ(d.GetText(IDC_CFG_ADDRESS, 20), "2:250/17"); }),
                    ExpectRows({Row("fidonet", "2:250/17", dir.Path("out")),
                                Row("fsxnet", "21:1/7", dir.Path("fsxnet"))}),
                    Click(DID_OK)}),
            DID_OK);
  // The first network in the record, the address the mailer gives (not in
  // the nodelist: asked); its nodelist kept; the rest beside it.
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_NODE_NOT_FOUND_KEEP});
  ConfigRecord stored;
  ASSERT_TRUE(LoadConfig(profile, &stored));
  EXPECT_EQ(stored.ownAddress, (NetAddress{2, 250, 17, 0}));
  EXPECT_EQ(ConfigText(stored.nodelistDir), dir.Path("nodelist"));
  const std::vector<Network> all = NetworksOf(stored, LoadNetworks(profile));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].addresses, (std::vector<NetAddress>{{2, 250, 17, 0}, {2, 250, 7, 1}}));
  EXPECT_EQ(all[0].aliases, std::vector<std::string>{"fido"});
  EXPECT_EQ(all[1].addresses, (std::vector<NetAddress>{{21, 1, 7, 0}}));
  // binkd.cfg gave fsxnet no nodelist, and the first network's is not passed on to it.
  EXPECT_EQ(all[1].nodelistDir, "");
}

TEST_F(NetworkSettingsTest, ABrokenEntryIsReportedAndNeverWrittenOver) {
  // Written straight to the profile, past the program's own saving, with a third line that cannot
  // be understood.
  ASSERT_TRUE(
      profile.Write("VNK", "VNK_NETWORKS", "vornak networks 1\nnetwork fidonet\nfoo bar\n"));
  const std::string networks = NetworksLine();
  ui.ExpectBox(MSG_NETWORKS_UNREADABLE);
  LoadNetworkSettings(program);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "VNK Networks");
  EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_WARNING);
  EXPECT_EQ(ui.boxes[0].text,
            "The networks in " + profile.Location() +
                " cannot be read (line 3: not understood: \"foo bar\"). Only the "
                "first network is used, and they are not saved over: mend or remove "
                "their line VNK_NETWORKS");
  EXPECT_EQ(program.Networks().size(), 1u);

  // Their buttons say so; the record is saved as ever, the entry left.
  ui.boxes.clear();
  // One box for each of the three buttons. No nested dialog is queued, because the buttons must
  // stop at the box.
  for (int i = 0; i < 3; ++i) ui.ExpectBox(MSG_NETWORKS_LOCKED);
  Config({Click(IDC_CFG_NETWORK_ADD), Click(IDC_CFG_NETWORK_CHANGE), Click(IDC_CFG_BINKD),
          Type(IDC_CFG_BBS_NAME, "Another Board"), Click(DID_OK)});
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>(3, MSG_NETWORKS_LOCKED)));
  ConfigRecord stored;
  ASSERT_TRUE(LoadConfig(profile, &stored));
  EXPECT_EQ(ConfigText(stored.bbsName), "Another Board");
  EXPECT_EQ(NetworksLine(), networks);
  // Called directly as well, so that the refusal is shown to lie in the saving itself and not just
  // in the dialog's buttons.
  EXPECT_FALSE(SaveNetworkSettings(program));
  EXPECT_EQ(NetworksLine(), networks);
}

}  // namespace
}  // namespace vnk
