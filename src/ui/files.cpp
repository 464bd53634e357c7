/*
 * Runs one dialog in three modes to collect nodes and files, then queues the files for the nodes.
 * Accepted entries become records in nodes_ and files_, tied to their list box lines by listIndex;
 * deleting a line changes the record's state and keeps the record. After OK, RunFilesCommand reads
 * the records, builds one request per network and joins the outcomes into a single Reaction. The
 * records must therefore outlive the dialog on screen, and RunFilesCommand frees them once the
 * operation has run.
 */
#include "ui/files.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "core/address.h"
#include "core/entry_types.h"
#include "core/network.h"
#include "operations/network_context.h"
#include "outbound/outbound_entry.h"
#include "platform/display_text.h"
#include "platform/file_system.h"
#include "program/messages.h"
#include "program/networks.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/address_check.h"
#include "ui/dialog_commands.h"
#include "ui/flavor_buttons.h"
#include "ui/help.h"
#include "ui/outcome_shown.h"
#include "ui/run_dialog.h"

namespace vnk {

namespace {

constexpr int kNodeFieldLimit = int(NETWORK_ADDRESS_TEXT_MAX);
constexpr int kFileFieldLimit = 256;
constexpr int kPasswordFieldLimit = 11;

constexpr FlavorButton kPriorities[] = {
    {IDC_FILES_NORMAL, FlavorWord(FLAVOR_NORMAL)}, {IDC_FILES_CRASH, FlavorWord(FLAVOR_CRASH)},
    {IDC_FILES_DIRECT, FlavorWord(FLAVOR_DIRECT)}, {IDC_FILES_HOLD, FlavorWord(FLAVOR_HOLD)},
    {IDC_FILES_LEAVE, FlavorWord(FLAVOR_LEAVE)}, {IDC_FILES_IMMEDIATE, FlavorWord(FLAVOR_IMMEDIATE)},
};

// Which controls each mode shows.
struct ModeControl {
  int id;
  bool send, request, update;
};

// Init shows or hides these controls by the column of its mode: the browse button, with true,
// false, false, appears in send mode only. Controls that are not in the table are left as they
// are.
constexpr ModeControl kModeControls[] = {
    {IDC_FILES_PASSWORD_LABEL, false, true, true}, {IDC_FILES_PASSWORD, false, true, true},
    {IDC_FILES_BROWSE, true, false, false},        {IDC_FILES_PREFIX_LABEL, true, false, true},
    {IDC_FILES_HINT_TRUNC, true, false, false},    {IDC_FILES_HINT_KILL, true, false, false},
    {IDC_FILES_HINT_NEWER, false, false, true},    {IDC_FILES_HINT_OLDER, false, false, true},
};

// True when `path` (absolute) names at least one ordinary file, not hidden,
// by exactly that name; wildcards in the last part match in the name's case.
bool LocalFileMatches(FileSystem& fs, const std::string& path) {
  return !FilesMatching(fs, path).empty();
}

// The last part of a path.
std::string_view BaseName(std::string_view path) {
  // "/out/a.zip" gives "a.zip", and a path without a slash is returned whole. The result is a view
  // into the caller's text, so that text must outlive it.
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The pointers lead into the dialog's own vector: use them before a node is added or
// FreeSelections runs. Removed records are skipped here, which is why they can stay in the vector.
std::vector<const NodeSelection*> ListedNodes(const DialogFiles& dialog) {
  std::vector<const NodeSelection*> listed;
  for (const NodeSelection& n : dialog.nodes())
    if (n.state == SELECTION_LISTED) listed.push_back(&n);
  return listed;
}

std::vector<const FileSelection*> ListedFiles(const DialogFiles& dialog) {
  std::vector<const FileSelection*> listed;
  for (const FileSelection& f : dialog.files())
    if (f.state == SELECTION_LISTED) listed.push_back(&f);
  return listed;
}

// The request run network by network, each in its own outbound; only the
// network shown is read again.
Outcome RunInNetworks(Program& program, const DialogFiles& dialog) {
  // Collects each network once, in the order its first listed node appears: nodes in networks 0,
  // 2, 0 give 0, 2. Every network then gets a request with its own nodes and the full list of
  // files.
  std::vector<size_t> networks;
  for (const NodeSelection* n : ListedNodes(dialog))
    if (std::find(networks.begin(), networks.end(), n->network) == networks.end())
      networks.push_back(n->network);
  // No node at all is the operation's to tell.
  if (networks.empty()) networks.push_back(program.networks.current);
  std::vector<Outcome> outcomes;
  for (size_t network : networks) {
    const OperationContext context = OperationsFor(program, network);
    Outcome o = dialog.mode() == DLG_FILES
                    ? WriteAttachLists(context, SendRequestOf(dialog, network))
                    : WriteRequests(context, FileRequestOf(dialog, network));
    if (network != program.networks.current) o.followUp = FollowUp();
    outcomes.push_back(std::move(o));
  }
  return JoinOutcomes(std::move(outcomes));
}

Reaction RunFilesCommand(Program& program, Window owner, int mode) {
  DialogFiles dialog(program, mode);
  Reaction reaction;
  // The three modes share the dialog resource DLG_FILES; the mode itself travels in the
  // DialogFiles object. When the dialog ends without OK, nothing is written and the default
  // Reaction is returned.
  if (RunDialog(program, owner, DLG_FILES, dialog) == DID_OK)
    reaction = Conclude(program, {}, RunInNetworks(program, dialog));
  dialog.FreeSelections();
  return reaction;
}

}  // namespace

const char* DialogFiles::title() const {
  switch (mode_) {
    case DLG_FILES_REQUEST:
      return StringResource(IDS_REQUEST_FILES_TITLE);
    case DLG_FILES_UPDATE:
      return StringResource(IDS_UPDATE_REQUEST_TITLE);
    default:
      return StringResource(IDS_SEND_FILES_TITLE);
  }
}

void DialogFiles::FreeSelections() {
  nodes_.clear();
  files_.clear();
}

void DialogFiles::Init(Dialog& dialog) {
  dialog.SetTitle(title());
  for (const ModeControl& c : kModeControls) {
    // Picks the column of kModeControls for the mode; anything but the two request modes counts as
    // send.
    bool shown = mode_ == DLG_FILES_REQUEST ? c.request : mode_ == DLG_FILES_UPDATE ? c.update : c.send;
    dialog.Show(c.id, shown);
  }
  dialog.SetTextLimit(IDC_FILES_NODE, kNodeFieldLimit);
  dialog.SetTextLimit(IDC_FILES_FILE, kFileFieldLimit);
  dialog.SetTextLimit(IDC_FILES_PASSWORD, kPasswordFieldLimit);
  // The checked button and priority_ must be set together: an operator who clicks no priority gets
  // the value stored here, whatever the button shows.
  dialog.SetCheck(IDC_FILES_NORMAL, true);
  priority_ = FlavorWord(FLAVOR_NORMAL);
  FreeSelections();
  dialog.SetFocus(IDC_FILES_NODE);
}

void DialogFiles::AcceptNode(Dialog& dialog) {
  std::string text = dialog.GetText(IDC_FILES_NODE, kNodeFieldLimit);
  if (text.empty()) return;
  TypedAddress typed;
  // A refused address stays in the field, with the focus on it, so that it can be corrected; the
  // field is emptied only after a node was added.
  if (!AcceptNetworkAddress(program_, text, &typed)) {
    dialog.SetFocus(IDC_FILES_NODE);
    return;
  }
  const NetAddress& address = typed.address;
  for (const NodeSelection& n : nodes_) {
    // The network is part of the comparison, so the same address can be listed once in each of two
    // networks.
    if (n.address == address && n.network == typed.network) {  // a point is not its node
      ShowMessage(program_, dialog.window(), title(), MSG_NODE_SELECTED, MB_OK | MB_ERROR);
      dialog.SetFocus(IDC_FILES_NODE);
      return;
    }
  }
  // A zone whose outbound does not exist yet is fine: the writers make it.
  NodeSelection n;
  n.address = address;
  n.network = typed.network;
  n.text = NetworkAddressText(program_, address, typed.network);
  // The line number returned here is the only link between the record and its line;
  // DeleteSelectedItems relies on it and keeps it current.
  n.listIndex = dialog.ListInsert(IDC_FILES_NODE_LIST, n.text);
  nodes_.push_back(std::move(n));
  dialog.SetText(IDC_FILES_NODE, "");
  dialog.SetFocus(IDC_FILES_NODE);
}

// Send mode compares absolute paths with their letter case, so two spellings of one relative path
// meet as the same file. The request modes compare names without case, and an update request looks
// at the last part alone: /a/X.ZIP and /b/x.zip count as the same file.
bool DialogFiles::IsSelected(const std::string& typed) const {
  if (mode_ == DLG_FILES) {
    const std::string path = AbsolutePath(typed);
    for (const FileSelection& f : files_)
      if (f.localPath == path) return true;
    return false;
  }
  std::string_view name = mode_ == DLG_FILES_UPDATE ? BaseName(typed) : std::string_view(typed);
  for (const FileSelection& f : files_)
    if (EqualsNoCase(f.name, name)) return true;
  return false;
}

// The marker is stripped first, because the checks for blanks, duplicates and existence, and the
// record itself, need the bare name. Each failed check returns before AddFileToList, so a refused
// file leaves no record.
void DialogFiles::AcceptFile(Dialog& dialog) {
  char prefix = ' ';
  std::string name = dialog.GetText(IDC_FILES_FILE, kFileFieldLimit);
  std::string password =
      mode_ == DLG_FILES ? std::string() : dialog.GetText(IDC_FILES_PASSWORD, kPasswordFieldLimit);
  if (name.empty()) return;
  // An update request asks for a newer copy unless "<" asks for an older one.
  if (mode_ == DLG_FILES_UPDATE) prefix = '+';
  // In an update request "<A.ZIP" gives '-' and "A.ZIP", while ">A.ZIP" and plain "A.ZIP" both
  // give '+'. In send mode '#' or '^' is kept as the prefix itself. A plain request strips
  // nothing, so such a character stays part of the name.
  if (mode_ == DLG_FILES_UPDATE && (name.front() == '>' || name.front() == '<')) {
    prefix = name.front() == '>' ? '+' : '-';
    name.erase(0, 1);
  } else if (mode_ == DLG_FILES && (name.front() == '#' || name.front() == '^')) {
    prefix = name.front();
    name.erase(0, 1);
  }
  // The name can be empty only now, when nothing but a marker such as "<" was typed.
  if (name.empty()) return;
  // A blank ends a field of a request line: such a name or password cannot
  // be requested.
  if (mode_ != DLG_FILES) {
    // An update request sends only the last part of the path, so a blank in a local directory name
    // does no harm and is not tested.
    const std::string requested(mode_ == DLG_FILES_UPDATE ? BaseName(name) : name);
    if (int fault = RequestFieldFault(requested, password); fault != 0) {
      ShowMessage(program_, dialog.window(), title(), fault, MB_OK | MB_ERROR);
      dialog.SetFocus(fault == MSG_REQUEST_NAME_BLANK ? IDC_FILES_FILE : IDC_FILES_PASSWORD);
      return;
    }
  }
  if (IsSelected(name)) {
    ShowMessage(program_, dialog.window(), title(), MSG_FILE_SELECTED, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_FILES_FILE);
    return;
  }
  // A plain request names a file on the other system, so there is nothing local to look for; send
  // and update requests need a local file that matches.
  if (mode_ != DLG_FILES_REQUEST && !LocalFileMatches(program_.fs, AbsolutePath(name))) {
    ShowMessage(program_, dialog.window(), title(), MSG_FILE_NOT_FOUND, MB_OK | MB_ERROR);
    dialog.SetText(IDC_FILES_FILE, "");
    dialog.SetFocus(IDC_FILES_FILE);
    return;
  }
  AddFileToList(dialog, name, password, prefix);
  dialog.SetText(IDC_FILES_FILE, "");
  dialog.SetText(IDC_FILES_PASSWORD, "");
  dialog.SetFocus(IDC_FILES_FILE);
}

// Builds the record and its list line from a name whose marker is already stripped. Callers test
// IsSelected first, since duplicates are not looked for here.
void DialogFiles::AddFileToList(Dialog& dialog, const std::string& typed,
                                const std::string& password, char prefix) {
  FileSelection f;
  f.prefix = prefix;
  switch (mode_) {
    case DLG_FILES:
      // The mailer opens the file by this path: it keeps its letter case.
      f.localPath = AbsolutePath(typed);
      f.name = f.localPath;
      break;
    case DLG_FILES_UPDATE:
      // The local path keeps its letter case so that the file can still be found on disk, while
      // the requested name is put in upper case.
      f.localPath = AbsolutePath(typed);
      f.name = ToUpperAscii(BaseName(typed));
      f.password = ToUpperAscii(password);
      break;
    default:
      f.name = ToUpperAscii(typed);
      f.password = ToUpperAscii(password);
      break;
  }
  if (f.password.empty()) {
    f.text = f.name;
  } else {
    // The buffer takes a full name and password plus 16 bytes for the wording, 283 in all;
    // snprintf cuts a longer text. Only the displayed line passes through it, the stored name and
    // password stay whole.
    char buf[kFileFieldLimit + kPasswordFieldLimit + 16];
    snprintf(buf, sizeof buf, StringResource(IDS_FILE_ITEM_PASSWORD), f.name.c_str(),
             f.password.c_str());
    f.text = buf;
  }
  f.listIndex = dialog.ListInsert(IDC_FILES_FILE_LIST, f.text);
  files_.push_back(std::move(f));
}

void DialogFiles::BrowseFiles(Dialog& dialog) {
  FileChooserOptions options;
  options.title = StringResource(IDS_FILE_CHOOSER_TITLE);
  options.okText = StringResource(IDS_FILE_CHOOSER_OK);
  options.helpButton = true;
  options.multipleSelection = true;
  std::vector<std::string> paths;
  if (!program_.ui.ChooseFiles(dialog.window(), options, &paths) || paths.empty()) return;
  // One prefix serves all the files chosen in this round. The handling dialog writes it through
  // the pointer on OK; after Cancel it is still a blank and the files are added unmarked.
  char prefix = ' ';
  DialogFileHandling handling(program_, &prefix);
  RunDialog(program_, dialog.window(), DLG_FILE_HANDLING, handling);
  for (const std::string& path : paths) {
    // The test runs against files_ as it grows, so a path that occurs twice in the chooser's
    // result is added once, without a message.
    if (IsSelected(path)) continue;
    AddFileToList(dialog, path, std::string(), prefix);
  }
}

bool DialogFiles::SendConfirmed(Dialog& dialog) {
  // No network is given, so the request holds the nodes of all networks and the warning below
  // counts them together.
  const SendRequest request = SendRequestOf(*this);
  if (request.nodes.empty() || request.files.empty()) return true;  // the operation tells
  std::vector<SentFile> files;
  std::string unmatched;
  // AcceptFile tested the name when it was typed, but files can vanish while the dialog is open,
  // so the match is made again at OK.
  if (!ExpandSentFiles(program_.fs, request.files, &files, &unmatched)) {
    ShowMessageDetail(program_, dialog.window(), title(), MSG_FILE_NOT_FOUND, MB_OK | MB_ERROR,
                      DisplayText(unmatched));
    dialog.SetFocus(IDC_FILES_FILE);
    return false;
  }
  std::vector<std::string> marked;
  for (const SentFile& f : request.files)
    if (f.prefix == '^' || f.prefix == '#') marked.push_back(f.prefix + f.path);
  // A file killed or truncated after the first node has received it is no longer whole for the
  // second. One node, or only unmarked files, therefore needs no question.
  if (request.nodes.size() < 2 || marked.empty()) return true;
  const std::string detail =
      FillText(StringResource(IDS_MARKED_FILES),
               {std::to_string(request.nodes.size()), FirstNames(marked)});
  if (ShowMessageDetail(program_, dialog.window(), title(), MSG_MARKED_FOR_SEVERAL,
                        MB_YESNO | MB_WARNING, detail) == MBID_YES)
    return true;
  dialog.SetFocus(IDC_FILES_FILE_LIST);
  return false;
}

void DialogFiles::DeleteSelectedItems(Dialog& dialog, int listBox) {
  const bool nodeList = listBox == IDC_FILES_NODE_LIST;
  const char* boxTitle = StringResource(nodeList ? IDS_DELETE_NODES_TITLE : IDS_DELETE_FILES_TITLE);
  if (ShowMessage(program_, dialog.window(), boxTitle, MSG_ARE_YOU_SURE,
                  MB_YESNO | MB_ICONQUESTION) != MBID_YES)
    return;
  // The same bookkeeping for both lists: index and state of each record.
  auto run = [&](auto& records) {
    // All selected lines are marked before the first one is deleted, because a deletion shifts the
    // numbers that the selection refers to. Removed records are passed over, as their old number
    // may now belong to a live line.
    for (int item : dialog.ListSelection(listBox)) {
      for (auto& r : records) {
        if (r.state != SELECTION_REMOVED && r.listIndex == item) {
          r.state = SELECTION_MARKED;
          break;
        }
      }
    }
    for (auto& r : records) {
      if (r.state != SELECTION_MARKED) continue;
      dialog.ListDelete(listBox, r.listIndex);
      r.state = SELECTION_REMOVED;
      for (auto& other : records)
        if (other.state != SELECTION_REMOVED && other.listIndex > r.listIndex) --other.listIndex;
    }
  };
  if (nodeList) {
    run(nodes_);
  } else {
    run(files_);
  }
}

bool DialogFiles::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      Init(dialog);
      return true;
    case DialogMessage::WM_CONTROL:
      if (event.notify == BN_CLICKED) {
        priority_ = ClickedFlavor(kPriorities, event.id, priority_);
      } else if (event.notify == LN_ENTER &&
                 (event.id == IDC_FILES_NODE_LIST || event.id == IDC_FILES_FILE_LIST)) {
        DeleteSelectedItems(dialog, event.id);
      }
      return true;
    case DialogMessage::WM_COMMAND:
      switch (event.id) {
        case IDC_FILES_ACCEPT_NODE:
          AcceptNode(dialog);
          break;
        case IDC_FILES_ACCEPT_FILE:
          AcceptFile(dialog);
          break;
        case IDC_FILES_BROWSE:
          if (mode_ == DLG_FILES) BrowseFiles(dialog);
          break;
        case DID_OK:
          // Send mode stays open when SendConfirmed says no. The records are left filled on OK,
          // since RunFilesCommand reads them after the dialog has ended.
          if (mode_ != DLG_FILES || SendConfirmed(dialog)) dialog.Dismiss(DID_OK);
          break;
        case DID_CANCEL:
          FreeSelections();
          dialog.Dismiss(DID_CANCEL);
          break;
        default:
          break;
      }
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(program_, dialog);
      return true;
  }
  return false;
}

bool DialogFileHandling::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      dialog.SetCheck(IDC_HANDLING_NONE, true);
      return true;
    case DialogMessage::WM_CONTROL:
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      // The prefix is written only in the OK callback, before the dialog is dismissed; Cancel goes
      // through the helper and leaves the caller's character untouched. With neither Kill nor
      // Trunc checked, a blank is stored.
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        *prefix_ = dialog.GetCheck(IDC_HANDLING_KILL)    ? '^'
                   : dialog.GetCheck(IDC_HANDLING_TRUNC) ? '#'
                                                         : ' ';
        dialog.Dismiss(DID_OK);
      });
  }
  return false;
}

// SIZE_MAX stands for all networks. The filter applies to nodes alone, so a request for one
// network still carries every listed file; the name sent is the absolute path that AddFileToList
// stored.
SendRequest SendRequestOf(const DialogFiles& dialog, size_t network) {
  SendRequest request;
  request.flavor = FlavorOf(dialog.priority());
  for (const NodeSelection* n : ListedNodes(dialog))
    if (network == SIZE_MAX || n->network == network) request.nodes.push_back(n->address);
  for (const FileSelection* f : ListedFiles(dialog))
    request.files.push_back(SentFile{f->name, f->prefix});
  return request;
}

FileRequest FileRequestOf(const DialogFiles& dialog, size_t network) {
  FileRequest request;
  request.flavor = FlavorOf(dialog.priority());
  request.update = dialog.mode() == DLG_FILES_UPDATE;
  for (const NodeSelection* n : ListedNodes(dialog))
    if (network == SIZE_MAX || n->network == network) request.nodes.push_back(n->address);
  // Both the upper case name and the local path are passed on; localPath is empty for a plain
  // request and filled for an update request.
  for (const FileSelection* f : ListedFiles(dialog))
    request.files.push_back(RequestedFile{f->name, f->password, f->localPath, f->prefix});
  return request;
}

Reaction SendFiles(Program& program, Window owner) {
  return RunFilesCommand(program, owner, DLG_FILES);
}

Reaction RequestFiles(Program& program, Window owner, bool update) {
  return RunFilesCommand(program, owner, update ? DLG_FILES_UPDATE : DLG_FILES_REQUEST);
}

}  // namespace vnk
