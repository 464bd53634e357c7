/*
 * Edits nodelist records through one dialog that holds two lists, the nodes of a net and the finds
 * of a search, of which one is shown at a time. ShowCurrentRecord is the centre: it turns the
 * shown list's selection into the current record, copies that into edit_ and resets the buttons.
 * Typing changes only edit_, and comparing it with the current record decides what is enabled; Upd
 * and Del then write to the nodelist. loaded_ is lowered while the code fills fields itself, and
 * modified_ and addMode_ keep the operator from leaving an unfinished change by selecting another
 * record.
 */
#include "ui/node_list_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/address.h"
#include "program/program.h"
#include "ui/dialog_commands.h"
#include "ui/help.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "nodelist/lookup.h"
#include "nodelist/node_update.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_problem.h"
#include "ui/nodelist_boxes.h"
#include "ui/operator_questions.h"
#include "nodelist/session.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The text limits set when the editor starts, by field.  The numbers that
// are unsigned in the record (zone, net, node, hub, baud rate) take five
// digits, up to 65535; the costs, signed, six characters ("-32768").
struct FieldLimit {
  int id;
  int limit;
};
constexpr int kUnsignedLimit = 5;
constexpr int kSignedLimit = 6;
constexpr FieldLimit kLimits[] = {
    {IDC_NL_ZONE, kUnsignedLimit}, {IDC_NL_NET, kUnsignedLimit},    {IDC_NL_NODE, kUnsignedLimit},
    {IDC_NL_HUB, kUnsignedLimit},  {IDC_NL_SYSOP_NAME, 25},         {IDC_NL_SYSTEM_NAME, 33},
    {IDC_NL_LOCATION, 29},         {IDC_NL_PHONE, 39},              {IDC_NL_PASSWORD, 8},
    {IDC_NL_MODEM_TYPE, 3},        {IDC_NL_BAUD, kUnsignedLimit},   {IDC_NL_USER_COST, kSignedLimit},
    {IDC_NL_CALL_COST, kSignedLimit},
};

// The check boxes and their flag bits.
struct FlagBox {
  int id;
  uint16_t bit;
};
constexpr FlagBox kFlags[] = {
    {IDC_NL_FLAG_ZONE, NODE_ZONE}, {IDC_NL_FLAG_REGION, NODE_REGION}, {IDC_NL_FLAG_HOST, NODE_HOST},
    {IDC_NL_FLAG_HUB, NODE_HUB},   {IDC_NL_FLAG_CM, NODE_CM},
};

constexpr int kSearchArgumentLimit = 60;

// A numeric field as its 16 bits: an unsigned field takes 0 to 65535, a
// signed one (`isSigned`) -32768 to 32767 with an optional sign; blanks
// around the number are allowed; anything else reads as 0.
uint16_t ReadNumber(const Dialog& dialog, int id, bool isSigned = false) {
  // The whole text has to be the number: " 12 " reads as 12, but "12a", a lone "-" and an empty
  // field read as 0. A signed "-5" comes back as the bits 65531, which the caller's cast to
  // int16_t turns into -5 again.
  const std::string text = dialog.GetText(id, 8);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // A "+" is stepped over too, leaving `negative` false. In an unsigned field a sign is not
  // consumed, so it fails the digit test and the field reads as 0.
  if (isSigned && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
    value = value * 10 + (text[i] - '0');
  while (i < text.size() && text[i] == ' ') ++i;
  // Leading zeros count as digits: "00012" is 12, while "000012" has six and reads as 0.
  if (digits == 0 || i != text.size() || digits > 5) return 0;
  if (negative) value = -value;
  // The range is checked after the sign is applied, so -32768 passes in a signed field and 32768
  // does not.
  if (isSigned ? value < -32768 || value > 32767 : value > 65535) return 0;
  return uint16_t(value & 0xFFFF);
}

// A number as the field shows it: unsigned, or signed for the costs.
void SetNumber(Dialog& dialog, int id, uint16_t bits) {
  dialog.SetText(id, std::to_string(bits));
}
void SetSignedNumber(Dialog& dialog, int id, int16_t value) {
  dialog.SetText(id, std::to_string(value));
}

// N is taken from the record's own array, so the copy can't outgrow the field. At most N - 1
// characters go in and the rest is zeroed, which keeps the text terminated and leaves nothing of a
// longer earlier one.
template <size_t N>
void ReadTextField(const Dialog& dialog, int id, char (&field)[N]) {
  std::memset(field, 0, N);
  const std::string text = dialog.GetText(id, int(N));
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Both texts must be terminated. The shorter one's end differs from the other's character there,
// so the loop stops before running past it.
bool SameTextIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = std::tolower(static_cast<unsigned char>(*a));
    const int y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// Appends the records a search found; a failure (nothing found included)
// is shown.
void Append(Program& program, const NodelistResult& result, const std::vector<FoundNode>& found,
            std::vector<NodeListEntry>* out) {
  // Records found before a problem are still appended after the box, so the caller can have
  // entries and a reported failure together.
  if (found.empty() || result.problem()) ReportNodelistProblem(program.ui, result);
  for (const FoundNode& f : found) {
    // The entry's index is not set here: FillListBox gives it once the line is in a list box, and
    // ShowCurrentRecord finds nothing to select before that.
    NodeListEntry entry;
    entry.record = f.record;
    entry.storable = f.storable;
    out->push_back(entry);
  }
}

// The record fields, their labels and both list boxes: what ShowCurrentRecord
// enables when the shown list has entries.
bool IsRecordControl(int id) {
  // Works on ranges of control ids, so it depends on the order in which the resource header
  // numbers them; a control added in between is enabled and disabled along with the record.
  return (id >= IDC_NL_HUB && id <= IDC_NL_FLAG_CM) ||
         (id >= IDC_NL_HUB_LABEL && id <= IDC_NL_SEARCH_LIST);
}

}  // namespace

// Decides whether edit_ counts as changed. Texts that differ only in case are equal here, so such
// an edit alone does not enable Upd. datOffset is compared too: equal contents at different
// offsets are different records.
bool SameRecordIgnoringCase(const NodeRecord& a, const NodeRecord& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.userCost == b.userCost &&
         SameTextIgnoringCase(a.sysopName, b.sysopName) &&
         SameTextIgnoringCase(a.systemName, b.systemName) && SameTextIgnoringCase(a.phone, b.phone) &&
         SameTextIgnoringCase(a.location, b.location) &&
         SameTextIgnoringCase(a.password, b.password) && a.callCost == b.callCost &&
         a.hub == b.hub && a.baudRate == b.baudRate && a.modemType == b.modemType &&
         a.flags == b.flags && a.datOffset == b.datOffset;
}

// ---- The search ----------------------------------------------------------------------

void SearchNodelist(Program& program, NodelistSession& session, const std::string& text,
                    std::vector<NodeListEntry>* out) {
  // Text that parses as an address is looked up by address; everything else is taken as a sysop's
  // name.
  const std::string dir = program.NodelistDir();
  NetAddress address;
  std::vector<FoundNode> found;
  // No zone typed: zone 0, as typed.
  const NodelistResult result = ParseAddress(std::string(text), &address)
                                    ? FindNodes(session, dir, address, &found)
                                    : FindSysop(session, dir, text, &found);
  Append(program, result, found, out);
}

// OK ends the dialog even when nothing was found, after Append has shown the reason; the caller
// has to look at the result for emptiness as well as at DID_OK.
bool DialogSearchNodeList::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      dialog.SetTextLimit(IDC_NS_ARGUMENT, kSearchArgumentLimit);
      dialog.SetFocus(IDC_NS_ARGUMENT);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        std::vector<NodeListEntry> found;
        SearchNodelist(program_, session_, dialog.GetText(IDC_NS_ARGUMENT, kSearchArgumentLimit),
                       &found);
        *result_ = std::move(found);
        dialog.Dismiss(DID_OK);
      });
    case DialogMessage::WM_CONTROL:
      return false;
  }
  return false;
}

// ---- The editor ------------------------------------------------------------------------

DialogNodeList::DialogNodeList(Program& program, NodelistSession& session)
    : program_(program), session_(session) {
  // Each list is tied to its own list box for good; Init sets the same ids again after clearing
  // the lists.
  net_.listBox = IDC_NL_NET_LIST;
  search_.listBox = IDC_NL_SEARCH_LIST;
}

// Null when the shown list has no current record. The pointer leads into the list's entries, so it
// must not be kept across anything that refills or erases them.
const NodeRecord* DialogNodeList::CurrentRecord() {
  RecordList& list = Shown();
  if (list.current < 0 || size_t(list.current) >= list.entries.size()) return nullptr;
  return &list.entries[size_t(list.current)].record;
}

bool DialogNodeList::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      Init(dialog);
      return true;
    case DialogMessage::WM_COMMAND:
      switch (event.id) {
        case IDC_NL_QUIT:
          // The lists are emptied before the dialog goes; changes not yet stored by Upd are
          // dropped without a question.
          net_.entries.clear();
          search_.entries.clear();
          dialog.Dismiss(DID_CANCEL);
          return true;
        case IDC_NL_ADD: Add(dialog); return true;
        case IDC_NL_UPD: Upd(dialog); return true;
        case IDC_NL_CANCEL: Cancel(dialog); return true;
        case IDC_NL_SEARCH: Search(dialog); return true;
        case IDC_NL_LIST: List(dialog); return true;
        case IDC_NL_SWAP: Swap(dialog); return true;
        case IDC_NL_DEL: Del(dialog); return true;
        default: return false;
      }
    case DialogMessage::WM_CONTROL:
      if (event.id == IDC_NL_NET_LIST || event.id == IDC_NL_SEARCH_LIST) {
        // Other notifications of the list boxes are taken as handled and do nothing.
        if (event.notify == LN_SELECT) ListSelected(dialog, event.id);
        return true;
      }
      // The id range covers controls other than entry fields; FieldChanged sorts out by id what it
      // reads.
      if (event.notify == EN_CHANGE && event.id >= IDC_NL_ZONE && event.id <= IDC_NL_CALL_COST) {
        FieldChanged(dialog, event.id);
        return true;
      }
      if (event.notify == BN_CLICKED && event.id >= IDC_NL_FLAG_ZONE && event.id <= IDC_NL_FLAG_CM) {
        CheckClicked(dialog, event.id);
        return true;
      }
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(program_, dialog);
      return true;
  }
  return false;
}

// Starts on the net of the current network's main address, with the search list empty and hidden.
void DialogNodeList::Init(Dialog& dialog) {
  net_ = RecordList{};
  net_.listBox = IDC_NL_NET_LIST;
  search_ = RecordList{};
  search_.listBox = IDC_NL_SEARCH_LIST;
  dialog.Show(IDC_NL_NET_LIST, true);
  dialog.Show(IDC_NL_SEARCH_LIST, false);
  for (const FieldLimit& f : kLimits) dialog.SetTextLimit(f.id, f.limit);
  // The nodelist of the network shown: the title names a named one.
  const Network network = program_.CurrentNetwork();
  if (!network.name.empty()) {
    char title[120];
    snprintf(title, sizeof title, StringResource(IDS_EDITOR_TITLE_NETWORK), network.name.c_str());
    dialog.SetTitle(title);
  }
  const NetAddress own = network.Main();
  SetNumber(dialog, IDC_NL_ZONE, own.zone);
  SetNumber(dialog, IDC_NL_NET, own.net);
  LoadNetList(own.zone, own.net);
  // With nothing found there is nothing to fill, and ShowCurrentRecord below empties the box and
  // disables the record fields.
  if (!net_.entries.empty()) FillListBox(dialog, net_);
  searchShown_ = false;
  ShowCurrentRecord(dialog);
  // From here on, changes in the fields are the operator's. ShowCurrentRecord sets this only when
  // it has a record to show, so it is set here for an empty list too.
  loaded_ = true;
}

void DialogNodeList::LoadNetList(uint16_t zone, uint16_t net) {
  net_.entries.clear();
  net_.current = -1;
  net_.selected = 0;
  std::vector<FoundNode> found;
  const NodelistResult result = FindNet(session_, program_.NodelistDir(), zone, net, &found);
  Append(program_, result, found, &net_.entries);
}

void DialogNodeList::FillListBox(Dialog& dialog, RecordList& list) {
  dialog.ListDeleteAll(list.listBox);
  for (NodeListEntry& e : list.entries) {
    // The longest text, "65535:65535/65535", takes 18 bytes with its end.
    char text[24];
    std::snprintf(text, sizeof text, "%u:%u/%u", unsigned(e.record.zone), unsigned(e.record.net),
                  unsigned(e.record.node));
    // The line number the list box returns is kept, because a selection is matched with its entry
    // by this number and not by the position in `entries`.
    e.index = dialog.ListInsert(list.listBox, text);
  }
}

// Callers lower loaded_ around this; otherwise a change notification from a field just set would
// be taken for typing and read back into edit_.
void DialogNodeList::SetFields(Dialog& dialog, const NodeRecord& r) {
  SetNumber(dialog, IDC_NL_ZONE, r.zone);
  SetNumber(dialog, IDC_NL_NET, r.net);
  SetNumber(dialog, IDC_NL_NODE, r.node);
  SetNumber(dialog, IDC_NL_HUB, r.hub);
  dialog.SetText(IDC_NL_SYSOP_NAME, r.sysopName);
  dialog.SetText(IDC_NL_SYSTEM_NAME, r.systemName);
  dialog.SetText(IDC_NL_LOCATION, r.location);
  dialog.SetText(IDC_NL_PHONE, r.phone);
  dialog.SetText(IDC_NL_PASSWORD, r.password);
  SetNumber(dialog, IDC_NL_MODEM_TYPE, r.modemType);
  SetNumber(dialog, IDC_NL_BAUD, r.baudRate);
  SetSignedNumber(dialog, IDC_NL_USER_COST, r.userCost);
  SetSignedNumber(dialog, IDC_NL_CALL_COST, r.callCost);
  for (const FlagBox& f : kFlags) dialog.SetCheck(f.id, (r.flags & f.bit) != 0);
}

// Drops any edit in progress and starts again from the shown list's selection. Whoever changes a
// list, its selection or which list is shown calls this last, after the entries have their line
// numbers.
void DialogNodeList::ShowCurrentRecord(Dialog& dialog) {
  RecordList& list = Shown();
  edit_ = NodeRecord{};
  dialog.Enable(IDC_NL_UPD, false);
  dialog.Enable(IDC_NL_CANCEL, false);
  dialog.Enable(IDC_NL_ADD, true);
  modified_ = false;
  addMode_ = false;
  const bool hasEntries = !list.entries.empty();
  for (int id = IDC_NL_HUB; id <= IDC_NL_DEL; ++id)
    if (IsRecordControl(id)) dialog.Enable(id, hasEntries);
  // Only the shown list's items go: the other list keeps its box for Swap.
  if (!hasEntries) dialog.ListDeleteAll(list.listBox);
  // `selected` is a line of the list box and `current` a position in `entries`; the loop turns the
  // first into the second, and -1 stays when no entry has that line.
  list.current = -1;
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (list.entries[i].index == list.selected) list.current = int(i);
  // Del has nothing to delete while no record is shown.
  dialog.Enable(IDC_NL_DEL, list.current >= 0);
  if (list.current < 0) return;
  const NodeListEntry& shown = list.entries[size_t(list.current)];
  // edit_ is a working copy: the entry stays as stored until Upd succeeds, which is what lets
  // Cancel go back to it.
  edit_ = shown.record;
  loaded_ = false;
  SetFields(dialog, edit_);
  dialog.ListSelect(list.listBox, list.selected, true);
  loaded_ = true;
  if (!shown.storable) {
    // Shown as read, not to be changed: storing it would change it.
    for (int id = IDC_NL_HUB; id <= IDC_NL_CALL_COST_LABEL; ++id)
      if (id != IDC_NL_NET_LIST && id != IDC_NL_SEARCH_LIST && IsRecordControl(id))
        dialog.Enable(id, false);
    ReportNodelistProblem(program_.ui, StringResource(IDS_NLU_FOREIGN_RECORD));
  }
}

// Keeps edit_ in step with the fields at each change, so Upd needs to read only the address
// itself.
void DialogNodeList::FieldChanged(Dialog& dialog, int id) {
  if (!loaded_) return;
  switch (id) {
    case IDC_NL_HUB: edit_.hub = ReadNumber(dialog, id); break;
    case IDC_NL_SYSOP_NAME: ReadTextField(dialog, id, edit_.sysopName); break;
    case IDC_NL_SYSTEM_NAME: ReadTextField(dialog, id, edit_.systemName); break;
    case IDC_NL_LOCATION: ReadTextField(dialog, id, edit_.location); break;
    case IDC_NL_PHONE: ReadTextField(dialog, id, edit_.phone); break;
    case IDC_NL_PASSWORD: ReadTextField(dialog, id, edit_.password); break;
    case IDC_NL_MODEM_TYPE: edit_.modemType = uint8_t(ReadNumber(dialog, id) & 0xFF); break;
    case IDC_NL_BAUD: edit_.baudRate = ReadNumber(dialog, id); break;
    case IDC_NL_USER_COST: edit_.userCost = int16_t(ReadNumber(dialog, id, true)); break;
    case IDC_NL_CALL_COST: edit_.callCost = int16_t(ReadNumber(dialog, id, true)); break;
    default: return;  // Zone, Net and Node are read when they are used
  }
  // While adding, Upd and Cancel stay enabled whatever is typed, so the comparison with the
  // current record is left out.
  if (!addMode_) UpdateEditButtons(dialog);
}

void DialogNodeList::CheckClicked(Dialog& dialog, int id) {
  if (!loaded_) return;
  // The bit is flipped rather than read from the box. That holds because SetFields sets box and
  // bit from the same record and each click turns both.
  for (const FlagBox& f : kFlags)
    if (f.id == id) edit_.flags ^= f.bit;
  if (!addMode_) UpdateEditButtons(dialog);
}

// Runs after each edit, in both directions: typing the old value back makes the record unmodified
// again and frees the lists and the other buttons.
void DialogNodeList::UpdateEditButtons(Dialog& dialog) {
  const NodeRecord* current = CurrentRecord();
  // With no current record the comparison is with a blank one, the state ShowCurrentRecord leaves
  // edit_ in.
  modified_ = current == nullptr ? !SameRecordIgnoringCase(edit_, NodeRecord{})
                                 : !SameRecordIgnoringCase(edit_, *current);
  dialog.Enable(IDC_NL_UPD, modified_);
  dialog.Enable(IDC_NL_CANCEL, modified_);
  for (int id : {IDC_NL_ADD, IDC_NL_LIST, IDC_NL_SEARCH}) dialog.Enable(id, !modified_);
  dialog.Enable(IDC_NL_DEL, !modified_ && current != nullptr);
  // The list is locked while there is a change, since selecting another record would overwrite
  // edit_.
  dialog.Enable(Shown().listBox, !modified_);
  dialog.Enable(IDC_NL_SWAP, !modified_ && BothListsHaveEntries());
}

// The hidden list's notifications are ignored, and so are selections during a change or an add,
// both of which have modified_ set.
void DialogNodeList::ListSelected(Dialog& dialog, int id) {
  if (modified_ || id != Shown().listBox) return;
  const std::vector<int> selection = dialog.ListSelection(id);
  if (selection.empty()) return;
  Shown().selected = selection.front();
  ShowCurrentRecord(dialog);
}

void DialogNodeList::EnableSwap(Dialog& dialog) {
  dialog.Enable(IDC_NL_SWAP, BothListsHaveEntries());
}

void DialogNodeList::ShowList(Dialog& dialog, bool search) {
  // Shown() follows searchShown_, so the old box has to be hidden before the flag changes and the
  // new one shown after it.
  dialog.Show(Shown().listBox, false);
  searchShown_ = search;
  dialog.Show(Shown().listBox, true);
}

// Takes zone and net from the fields as they stand now. A net that isn't found leaves the net list
// empty, and the search list is kept for Swap.
void DialogNodeList::List(Dialog& dialog) {
  const uint16_t zone = ReadNumber(dialog, IDC_NL_ZONE);
  const uint16_t net = ReadNumber(dialog, IDC_NL_NET);
  LoadNetList(zone, net);
  if (!net_.entries.empty()) FillListBox(dialog, net_);
  ShowList(dialog, false);
  ShowCurrentRecord(dialog);
  EnableSwap(dialog);
}

void DialogNodeList::Search(Dialog& dialog) {
  std::vector<NodeListEntry> found;
  DialogSearchNodeList procedure(program_, session_, &found);
  // A cancelled or fruitless search returns before anything is replaced, so the earlier search
  // list and the list shown both stay.
  if (RunDialog(program_, dialog.window(), DLG_NODE_SEARCH, procedure) != DID_OK || found.empty())
    return;
  search_.entries = std::move(found);
  search_.current = -1;
  search_.selected = 0;
  FillListBox(dialog, search_);
  ShowList(dialog, true);
  ShowCurrentRecord(dialog);
  EnableSwap(dialog);
}

// Each list keeps its own `selected`, so swapping there and back returns to the same record.
void DialogNodeList::Swap(Dialog& dialog) {
  ShowList(dialog, !searchShown_);
  ShowCurrentRecord(dialog);
}

// Begins a new record without touching the nodelist or either list; Upd stores it and Cancel drops
// it. Zone, Net and Node start at 0 like the other numbers, since SetFields writes the blank
// record into all fields.
void DialogNodeList::Add(Dialog& dialog) {
  addMode_ = true;
  edit_ = NodeRecord{};
  dialog.Enable(IDC_NL_UPD, true);
  dialog.Enable(IDC_NL_CANCEL, true);
  dialog.Enable(IDC_NL_NODE, true);
  dialog.Enable(IDC_NL_NODE_LABEL, true);
  for (int id : {IDC_NL_ADD, IDC_NL_SEARCH, IDC_NL_LIST, IDC_NL_SWAP, IDC_NL_DEL})
    dialog.Enable(id, false);
  // The record fields take the new node even where no list is shown.
  for (int id = IDC_NL_HUB; id <= IDC_NL_CALL_COST_LABEL; ++id)
    if (id != IDC_NL_NET_LIST && id != IDC_NL_SEARCH_LIST && IsRecordControl(id))
      dialog.Enable(id, true);
  // Set although nothing is typed yet, so that ListSelected refuses to replace the new record.
  modified_ = true;
  loaded_ = false;
  SetFields(dialog, edit_);
  loaded_ = true;
}

void DialogNodeList::Upd(Dialog& dialog) {
  if (addMode_) {
    // FieldChanged leaves these three out, so edit_ has no address for the new node until it is
    // read here.
    edit_.zone = ReadNumber(dialog, IDC_NL_ZONE);
    edit_.net = ReadNumber(dialog, IDC_NL_NET);
    edit_.node = ReadNumber(dialog, IDC_NL_NODE);
    // AddNode gets a copy by pointer, so edit_ still holds what was typed if the add is refused
    // and the operator goes on.
    NodeRecord adding = edit_;
    OperatorQuestions questions(program_);
    if (!ReportNodelistUpdate(program_.ui, AddNode(session_, program_.NodelistDir(),
                                                   program_.CurrentNetwork().Main(), &adding,
                                                   questions)))
      return;  // still adding
    dialog.Enable(IDC_NL_NODE, false);
    dialog.Enable(IDC_NL_NODE_LABEL, false);
    dialog.Enable(IDC_NL_SEARCH, true);
    dialog.Enable(IDC_NL_LIST, true);
    EnableSwap(dialog);
    // Has to come after the failure return above: while addMode_ is set, another Upd tries the add
    // again.
    addMode_ = false;
    // The new node is not put into either list; the record shown before the add comes back.
    ShowCurrentRecord(dialog);
    return;
  }
  RecordList& list = Shown();
  if (list.current < 0) return;
  // As with an add, the call works on a copy, and a failure leaves edit_, the fields and the
  // buttons as they were.
  NodeRecord changed = edit_;
  OperatorQuestions questions(program_);
  if (!ReportNodelistUpdate(program_.ui,
                            UpdateNode(session_, program_.NodelistDir(), &changed, questions)))
    return;  // still changed
  // The entry takes the record as UpdateNode left it, before ShowCurrentRecord copies the entry
  // back into edit_; in the other order the old values would reappear.
  list.entries[size_t(list.current)].record = changed;
  dialog.Enable(IDC_NL_SEARCH, true);
  dialog.Enable(IDC_NL_LIST, true);
  EnableSwap(dialog);
  ShowCurrentRecord(dialog);
}

// Serves both an add and a change: edit_ is not undone field by field but overwritten from the
// shown list's entry.
void DialogNodeList::Cancel(Dialog& dialog) {
  addMode_ = false;
  dialog.Enable(IDC_NL_NODE, false);
  dialog.Enable(IDC_NL_NODE_LABEL, false);
  dialog.Enable(IDC_NL_SEARCH, true);
  dialog.Enable(IDC_NL_LIST, true);
  EnableSwap(dialog);
  ShowCurrentRecord(dialog);
}

void DialogNodeList::Del(Dialog& dialog) {
  RecordList& list = Shown();
  if (list.current < 0) return;  // no record shown: nothing is deleted
  if (ShowMessage(program_, HWND_DESKTOP, StringResource(IDS_NLE_DELETE_TITLE), MSG_ARE_YOU_SURE,
                  MB_YESNO | MB_ICONQUESTION) != MBID_YES)
    return;
  // edit_ equals the shown record here, because UpdateEditButtons disables Del while there is a
  // change and Add disables it too.
  const NodelistUpdateResult r = DeleteNode(session_, program_.NodelistDir(), edit_);
  ReportNodelistUpdate(program_.ui, r);
  // A delete that failed keeps the node in the list; one already gone
  // leaves it too.
  if (!r.done() && r.status != NodelistUpdateStatus::kNotListed) return;
  list.entries.erase(list.entries.begin() + list.current);
  list.current = -1;
  list.selected = 0;
  FillListBox(dialog, list);
  ShowCurrentRecord(dialog);
  EnableSwap(dialog);
}

int RunNodeListDialog(Program& program, NodelistSession& session, Window owner) {
  // A further network without a nodelist directory has nothing to edit
  // (the first network's is the configuration's, which always has one).
  if (program.networks.current != 0 && program.NodelistDir().empty()) {
    ShowMessageWith(program, HWND_DESKTOP, nullptr, MSG_NO_NETWORK_NODELIST, MB_OK | MB_ERROR,
                    {program.CurrentNetwork().name});
    // The same value as leaving by Quit, so the caller can't tell the two apart by it.
    return DID_CANCEL;
  }
  DialogNodeList procedure(program, session);
  return RunDialog(program, owner, DLG_NODELIST, procedure);
}

}  // namespace vnk
