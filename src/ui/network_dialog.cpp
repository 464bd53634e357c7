/*
 * Lets the operator edit one network or take networks from a binkd configuration, checking all of
 * it before any is handed back. DialogNetwork fills its fields from the caller's vector; OK builds
 * a changed copy, puts it through the network rules, the directory checks and the address check,
 * and moves it over the vector just before dismissing. DialogBinkdImport goes in two steps that
 * share the file name last read and what was found there: reading shows the findings, and OK
 * combines them with the configured networks. A refusal in either leaves the dialog open and the
 * caller's networks untouched.
 */
#include "ui/network_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/address.h"
#include "platform/file_system.h"
#include "program/messages.h"
#include "program/networks.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/address_check.h"
#include "ui/dialog_commands.h"

namespace vnk {

namespace {

// Each length is one more than the text limit Init sets, and is the size handed to GetText; the
// two have to change together.
inline constexpr int kNameLength = int(NETWORK_NAME_MAX) + 1;
inline constexpr int kListLength = 257;
inline constexpr int kZoneLength = 7;

// Splits at runs of blanks and tabs, so "  a \t b " gives "a" and "b", and a text of blanks alone
// gives no words.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Blanks at the end of the text bring the loop here with nothing after them; without the test
    // they would add an empty word.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// One blank between words. Joined(Words(x)) therefore trims a typed text and reduces its inner
// runs of blanks to one.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) {
    if (!text.empty()) text += ' ';
    text += w;
  }
  return text;
}

// A directory typed: absolute, without a trailing "/".
std::string TypedDirectory(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // An empty field stays empty instead of going through AbsolutePath, because Ok tells "none
  // given" by the empty string.
  if (dir.empty()) return dir;
  return AbsolutePath(dir);
}

}  // namespace

// The layout comes from the string table and has to take three strings: name, main address,
// outbound. A row longer than the buffer is cut by snprintf.
std::string NetworkRowText(const Network& network) {
  char text[600];
  const std::string name =
      network.name.empty() ? StringResource(IDS_NETWORK_UNNAMED) : network.name;
  snprintf(text, sizeof text, StringResource(IDS_NETWORK_ROW), name.c_str(),
           FormatAddressWithPoint(network.Main()).c_str(), network.outboundDir.c_str());
  return text;
}

bool DialogNetwork::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      Init(dialog);
      return true;
    case DialogMessage::WM_CONTROL:
      SelectTextOnFocus(dialog, event, IDC_NET_NAME, IDC_NET_NODELIST);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

void DialogNetwork::Init(Dialog& dialog) {
  // An index past the end means a new network; Ok makes the same test, so the vector must not
  // change size while the dialog is open.
  const bool adding = index_ >= networks_->size();
  dialog.SetTitle(StringResource(adding ? IDS_NETWORK_ADD_TITLE : IDS_NETWORK_CHANGE_TITLE));
  dialog.SetTextLimit(IDC_NET_NAME, kNameLength - 1);
  dialog.SetTextLimit(IDC_NET_ALIASES, kListLength - 1);
  dialog.SetTextLimit(IDC_NET_ADDRESSES, kListLength - 1);
  dialog.SetTextLimit(IDC_NET_OUTBOUND, kListLength - 1);
  dialog.SetTextLimit(IDC_NET_ZONE, kZoneLength - 1);
  dialog.SetTextLimit(IDC_NET_NODELIST, kListLength - 1);
  dialog.SetFocus(IDC_NET_NAME);
  if (adding) return;
  const Network& n = (*networks_)[index_];
  std::vector<std::string> addresses;
  for (const NetAddress& a : n.addresses) addresses.push_back(FormatAddressWithPoint(a));
  dialog.SetText(IDC_NET_NAME, n.name);
  dialog.SetText(IDC_NET_ALIASES, Joined(n.aliases));
  dialog.SetText(IDC_NET_ADDRESSES, Joined(addresses));
  dialog.SetText(IDC_NET_OUTBOUND, n.outboundDir);
  // Zone 0 stands for "not set" and is shown as an empty field.
  dialog.SetText(IDC_NET_ZONE, n.defaultZone != 0 ? std::to_string(n.defaultZone) : std::string());
  dialog.SetText(IDC_NET_NODELIST, n.nodelistDir);
}

// Neither dismisses the dialog nor stops the caller: Ok has to return right after it.
void DialogNetwork::Refuse(Dialog& dialog, int message, const std::string& what, int field) {
  ShowMessageWith(program_, dialog.window(), StringResource(IDS_NETWORKS_TITLE), message,
                  MB_OK | MB_ERROR, {what});
  dialog.SetFocus(field);
}

void DialogNetwork::Ok(Dialog& dialog) {
  const bool adding = index_ >= networks_->size();
  // Starting from the stored network keeps what the dialog has no field for, such as shownDir;
  // `before` serves to see what changed.
  Network n = adding ? Network() : (*networks_)[index_];
  const Network before = n;
  n.name = Joined(Words(dialog.GetText(IDC_NET_NAME, kNameLength)));
  n.aliases = Words(dialog.GetText(IDC_NET_ALIASES, kListLength));
  n.addresses.clear();
  for (const std::string& word : Words(dialog.GetText(IDC_NET_ADDRESSES, kListLength))) {
    NetAddress a;
    std::string domain;
    // The colon is demanded so that the zone is really typed. A domain given with the address has
    // to be this network's name, ignoring case, which is why the name is read before the
    // addresses.
    if (!ParseNetworkAddress(word, &a, &domain) || word.find(':') == std::string::npos ||
        a.zone == 0 || (!domain.empty() && !EqualsNoCase(domain, n.name))) {
      Refuse(dialog, MSG_NETWORK_REFUSED, NetworkText(IDS_WHY_NOT_OWN_ADDRESS, {word}),
             IDC_NET_ADDRESSES);
      return;
    }
    // An address typed twice is kept at its first place, so the order, and with it the main
    // address, stays as typed.
    if (std::find(n.addresses.begin(), n.addresses.end(), a) == n.addresses.end())
      n.addresses.push_back(a);
  }
  n.outboundDir = TypedDirectory(dialog.GetText(IDC_NET_OUTBOUND, kListLength));
  // shownDir is kept only while it still belongs under the main outbound; with another outbound it
  // would point into the old one.
  if (BaseOutbound(before.shownDir) != n.outboundDir) n.shownDir.clear();
  const std::string zone = Joined(Words(dialog.GetText(IDC_NET_ZONE, kZoneLength)));
  if (zone.empty()) {
    // An empty field takes the zone of the main address, so the addresses have to be read by now.
    n.defaultZone = n.Main().zone;
  } else if (!ParseZone(zone, &n.defaultZone)) {
    Refuse(dialog, MSG_NETWORK_REFUSED, StringResource(IDS_WHY_ZONE), IDC_NET_ZONE);
    return;
  }
  n.nodelistDir = TypedDirectory(dialog.GetText(IDC_NET_NODELIST, kListLength));

  // The rules compare networks with each other, so they are tried on a full copy; a refusal just
  // drops it.
  std::vector<Network> all = *networks_;
  const size_t at = adding ? all.size() : index_;
  if (adding)
    all.push_back(n);
  else
    all[at] = n;
  // The network itself first, then every other beside it: a second
  // network needs the first to have a name too.
  for (size_t k = 0; k <= all.size(); ++k) {
    // With three networks and the second edited (at = 1), i runs 1, 0, 1, 2, and the repeated 1 is
    // skipped below.
    const size_t i = k == 0 ? at : k - 1;
    if (k > 0 && i == at) continue;
    const std::string wrong = NetworkProblem(all, i);
    if (wrong.empty()) continue;
    // The box has to say whose rule failed: the edited network needs no name, another is named,
    // and one that has no name yet gets a wording of its own.
    Refuse(dialog, MSG_NETWORK_REFUSED,
           i == at               ? wrong
           : all[i].name.empty() ? NetworkText(IDS_WHY_OF_FIRST, {wrong})
                                 : NetworkText(IDS_WHY_OF_NETWORK, {all[i].name, wrong}),
           IDC_NET_NAME);
    return;
  }
  FileSystem& fs = program_.fs;
  if (!fs.DirectoryExists(n.outboundDir)) {
    Refuse(dialog, MSG_NO_NETWORK_OUTBOUND, n.outboundDir, IDC_NET_OUTBOUND);
    return;
  }
  // Only the first network must have a nodelist directory; for the others an empty one passes and
  // the address check below is left out.
  if (at == 0 && n.nodelistDir.empty()) {
    ShowMessage(program_, dialog.window(), nullptr, MSG_NO_NODELIST_PATH, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_NET_NODELIST);
    return;
  }
  if (!n.nodelistDir.empty() && !fs.DirectoryExists(n.nodelistDir)) {
    Refuse(dialog, MSG_NO_NETWORK_NODELIST_DIR, n.nodelistDir, IDC_NET_NODELIST);
    return;
  }
  // A new main address is looked up in the network's own nodelist.
  if (!n.nodelistDir.empty() && !(n.Main() == before.Main())) {
    // Only the acceptance counts: the network keeps the address as typed, and `checked` is
    // dropped.
    NetAddress checked;
    if (!AcceptAddressIn(NodelistSessionFor(program_, n.nodelistDir), program_.ui, program_.config,
                         n.nodelistDir, n.Main().zone, FormatAddressWithPoint(n.Main()),
                         &checked)) {
      dialog.SetFocus(IDC_NET_ADDRESSES);
      return;
    }
  }
  *networks_ = std::move(all);
  dialog.Dismiss(DID_OK);
}

bool DialogBinkdImport::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      dialog.SetTextLimit(IDC_BINKD_FILE, kListLength - 1);
      dialog.SetText(IDC_BINKD_FILE, StringResource(IDS_BINKD_DEFAULT_FILE));
      dialog.SetFocus(IDC_BINKD_FILE);
      return true;
    case DialogMessage::WM_CONTROL:
      return true;
    case DialogMessage::WM_COMMAND:
      if (event.id == IDC_BINKD_READ) {
        Read(dialog);
        return true;
      }
      // Any command but Read is left to the handling of OK, Cancel and Help that WM_HELP shares.
      [[fallthrough]];
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

// Replaces the earlier findings even when the file can't be read, so found_.read is then false and
// the next OK tries again rather than taking old networks.
void DialogBinkdImport::Read(Dialog& dialog) {
  readPath_ = dialog.GetText(IDC_BINKD_FILE, kListLength);
  dialog.ListDeleteAll(IDC_BINKD_FOUND);
  found_ = ReadBinkdConfig(program_.fs, readPath_, AbsolutePath("."));
  if (!found_.read) {
    ShowMessageWith(program_, dialog.window(), StringResource(IDS_BINKD_TITLE),
                    MSG_BINKD_UNREADABLE, MB_OK | MB_ERROR, {readPath_, found_.failure});
    dialog.SetFocus(IDC_BINKD_FILE);
    return;
  }
  for (const std::string& line : BinkdFoundLines(found_)) dialog.ListInsert(IDC_BINKD_FOUND, line);
  dialog.SetFocus(IDC_BINKD_FOUND);
}

// After the name was edited, the first OK only reads and shows; a second OK with the same name
// takes the networks.
void DialogBinkdImport::Ok(Dialog& dialog) {
  // What OK takes has been shown first.
  if (!found_.read || dialog.GetText(IDC_BINKD_FILE, kListLength) != readPath_) {
    Read(dialog);
    return;
  }
  if (found_.networks.empty()) {
    ShowMessageWith(program_, dialog.window(), StringResource(IDS_BINKD_TITLE), MSG_BINKD_NOTHING,
                    MB_OK | MB_ERROR, {readPath_});
    return;
  }
  // result_ is set before the rules are checked, so it counts only once the dialog has ended with
  // DID_OK.
  result_ = ImportedNetworks(configured_, current_, found_);
  // What binkd takes may still break a rule of ours (two domains in one
  // outbound): named, nothing taken.
  for (size_t i = 0; i < result_.networks.size(); ++i) {
    // The whole combined set is checked, since an imported network can clash with one configured
    // before.
    const std::string wrong = NetworkProblem(result_.networks, i);
    if (wrong.empty()) continue;
    ShowMessageWith(program_, dialog.window(), StringResource(IDS_BINKD_TITLE), MSG_NETWORK_REFUSED,
                    MB_OK | MB_ERROR,
                    {NetworkText(IDS_WHY_OF_NETWORK, {result_.networks[i].name, wrong})});
    return;
  }
  dialog.Dismiss(DID_OK);
}

}  // namespace vnk
