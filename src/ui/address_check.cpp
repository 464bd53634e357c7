/*
 * Turns typed address text into an address the caller may use, asking the operator where the
 * nodelist or the zones leave a doubt. With several networks the work has two steps.
 * FindAddressNetwork parses the text and settles the network, then CheckInNetwork looks the
 * address up through AcceptAddressIn, using the network index the first step stored.
 * AcceptOperatorAddress enters AcceptAddressIn directly with the configured directory and zone.
 * Answers about a shared zone are kept in program.zoneChoices as network indexes, so they hold
 * only while the order of the networks does.
 */
#include "ui/address_check.h"

#include <algorithm>
#include <cstdio>

#include "core/network.h"
#include "nodelist/lookup.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/networks.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/dialog_commands.h"
#include "ui/nodelist_boxes.h"
#include "ui/run_dialog.h"

namespace vnk {

bool AcceptAddressIn(NodelistSession& session, Ui& ui, const ConfigRecord& config,
                     std::string_view nodelistDir, uint16_t ownZone, std::string_view text,
                     NetAddress* address) {
  const AddressCheck check = CheckOperatorAddress(session, nodelistDir, ownZone, text);
  if (check.found == AddressFound::kRefused) {
    (void)ShowMessage(ui, config, HWND_DESKTOP, nullptr, MSG_INVALID_NODE, MB_ERROR);  // OK only
    return false;
  }
  *address = check.address;
  // *address is already written here, so a caller whose operator answers No still finds its
  // variable changed and must go by the return value.
  if (check.listed()) return true;
  int question = MSG_NODE_NOT_FOUND_KEEP;
  if (check.found == AddressFound::kProblem) {
    ReportNodelistProblem(ui, check.lookup);
    question = MSG_KEEP_NODE;
  }
  return ShowMessage(ui, config, HWND_DESKTOP, nullptr, question, MB_YESNO | MB_ICONQUESTION) ==
         MBID_YES;
}

bool AcceptOperatorAddress(NodelistSession& session, Ui& ui, const ConfigRecord& config,
                           std::string_view text, NetAddress* address) {
  return AcceptAddressIn(session, ui, config, ConfigText(config.nodelistDir),
                         config.ownAddress.zone, text, address);
}

bool FindAddressNetwork(Program& program, std::string_view text, TypedAddress* typed,
                        size_t preferred) {
  NetAddress address;
  std::string domain;
  if (!ParseNetworkAddress(text, &address, &domain)) {
    (void)ShowMessage(program, HWND_DESKTOP, nullptr, MSG_INVALID_NODE, MB_ERROR);
    return false;
  }
  const std::vector<Network> all = program.Networks();
  const NetworkMatch match =
      MatchNetwork(program.fs, all, address, domain, program.networks.current, preferred);
  size_t network = match.network;
  switch (match.kind) {
    case NetworkMatch::Kind::kFound:
      break;
    case NetworkMatch::Kind::kUnknownDomain:
      ShowMessageWith(program, HWND_DESKTOP, nullptr, MSG_UNKNOWN_NETWORK, MB_OK | MB_ERROR,
                      {domain});
      return false;
    case NetworkMatch::Kind::kAmbiguous: {
      // A remembered answer counts only while that network is among the candidates for this
      // address. Otherwise the operator is asked again and the new answer replaces the old one.
      auto known = program.zoneChoices.find(address.zone);
      if (known != program.zoneChoices.end() &&
          std::find(match.candidates.begin(), match.candidates.end(), known->second) !=
              match.candidates.end()) {
        network = known->second;
        break;
      }
      // Without an '@' find gives npos and substr keeps the whole text, so the dialog gets the
      // address with or without a typed domain.
      DialogNetworkChoice choice(program, std::string(text.substr(0, text.find('@'))),
                                 address.zone, match.candidates);
      // chosen() starts as SIZE_MAX; the size test turns that away before it could index `all`
      // below.
      if (RunDialog(program, HWND_DESKTOP, DLG_NETWORK_CHOICE, choice) != DID_OK ||
          choice.chosen() >= all.size())
        return false;
      network = choice.chosen();
      program.zoneChoices[address.zone] = network;
      break;
    }
  }
  // Typed without a zone: the zone of the network's main address.
  if (address.zone == 0) address.zone = all[network].Main().zone;
  // `typed` is written only at this point, so a refused or cancelled address leaves the caller's
  // value as it was.
  typed->network = network;
  typed->address = address;
  return true;
}

bool CheckInNetwork(Program& program, std::string_view text, TypedAddress* typed) {
  const std::vector<Network> all = program.Networks();
  // An index past the end falls back to network 0, so the list must hold at least one network.
  const Network& n = all[typed->network < all.size() ? typed->network : 0];
  // No nodelist to ask: the address is taken as typed.
  if (n.nodelistDir.empty()) return true;
  // The domain has done its work in choosing the network and is cut off. The rest is parsed a
  // second time, and typed->address is written again from that.
  return AcceptAddressIn(NodelistOf(program, typed->network), program.ui, program.config,
                         n.nodelistDir, n.Main().zone, text.substr(0, text.find('@')),
                         &typed->address);
}

bool AcceptNetworkAddress(Program& program, std::string_view text, TypedAddress* typed,
                          size_t preferred) {
  return FindAddressNetwork(program, text, typed, preferred) &&
         CheckInNetwork(program, text, typed);
}

bool DialogNetworkChoice::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG: {
      // snprintf cuts a longer text to 159 characters and the terminator, so a long directory name
      // is shortened in its row.
      char text[160];
      snprintf(text, sizeof text, StringResource(IDS_CHOICE_TEXT), unsigned(zone_),
               address_.c_str());
      dialog.SetText(IDC_CHOICE_TEXT, text);
      const std::vector<Network> all = program_.Networks();
      // Ok reads a row number as an index into candidates_, so the rows must stay in this order,
      // one for each candidate.
      for (size_t index : candidates_) {
        snprintf(text, sizeof text, StringResource(IDS_CHOICE_ROW), all[index].name.c_str(),
                 all[index].outboundDir.c_str());
        dialog.ListInsert(IDC_CHOICE_LIST, text);
      }
      dialog.ListSelect(IDC_CHOICE_LIST, 0, true);
      dialog.SetFocus(IDC_CHOICE_LIST);
      return true;
    }
    case DialogMessage::WM_CONTROL:
      if (event.id == IDC_CHOICE_LIST && event.notify == LN_ENTER) Ok(dialog);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

void DialogNetworkChoice::Ok(Dialog& dialog) {
  const std::vector<int> selected = dialog.ListSelection(IDC_CHOICE_LIST);
  if (selected.empty() || size_t(selected.front()) >= candidates_.size()) return;
  // With candidates_ {0, 2}, row 1 gives network 2. With no row selected the return above leaves
  // the dialog open.
  chosen_ = candidates_[size_t(selected.front())];
  dialog.Dismiss(DID_OK);
}

}  // namespace vnk
