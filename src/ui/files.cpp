#include "ui/files.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "ui/entry_files.h"
#include "ui/flavor_buttons.h"
#include "ui/node_lock.h"
#include "ui/poll.h"
#include "core/address.h"
#include "core/entry_types.h"
#include "ui/dialog_commands.h"
#include "ui/help.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "ui/address_check.h"
#include "outbound/list_text.h"
#include "outbound/outbound_entry.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "program/program.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr int kNodeFieldLimit = 20;
constexpr int kFileFieldLimit = 256;
constexpr int kPasswordFieldLimit = 11;

constexpr FlavorButton kPriorities[] = {
    {IDC_FILES_NORMAL, FlavorWord(FLAVOR_NORMAL)}, {IDC_FILES_CRASH, FlavorWord(FLAVOR_CRASH)},
    {IDC_FILES_DIRECT, FlavorWord(FLAVOR_DIRECT)}, {IDC_FILES_HOLD, FlavorWord(FLAVOR_HOLD)},
    {IDC_FILES_LEAVE, FlavorWord(FLAVOR_LEAVE)},
};

// Which controls each mode shows.
struct ModeControl {
  int id;
  bool send, request, update;
};

constexpr ModeControl kModeControls[] = {
    {IDC_FILES_PASSWORD_LABEL, false, true, true}, {IDC_FILES_PASSWORD, false, true, true},
    {IDC_FILES_BROWSE, true, false, false},        {IDC_FILES_PREFIX_LABEL, true, false, true},
    {IDC_FILES_HINT_TRUNC, true, false, false},    {IDC_FILES_HINT_KILL, true, false, false},
    {IDC_FILES_HINT_NEWER, false, false, true},    {IDC_FILES_HINT_OLDER, false, false, true},
};

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// True when `path` (absolute) names at least one ordinary file, not hidden,
// by exactly that name; wildcards in the last part match in the name's case.
bool LocalFileMatches(FileSystem& fs, const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  std::string base = path.substr(slash + 1);
  if (base.empty() || base.front() == '.') return false;
  FileInfo info;
  if (!HasWildcard(base)) return fs.GetInfo(path, &info).ok() && info.kind == FileKind::kRegular;
  std::unique_ptr<DirectorySearch> search = fs.Search(dir, base, SearchKind::kFiles);
  if (!search) return false;
  while (search->Next(&info))
    if (info.kind == FileKind::kRegular && WildcardMatchExactCase(base, info.name)) return true;
  return false;
}

// The last part of a path.
std::string_view BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string NodeTitle(const char* title, const std::string& node) {
  char buf[160];
  snprintf(buf, sizeof buf, StringResource(IDS_NODE_BOX_TITLE), title, node.c_str());
  return buf;
}

// Message `id` with the detail in lines after it.
void ShowWithDetail(Program& program, const char* title, int id, const std::string& detail,
                    uint32_t style) {
  const char* text = LoadMessageText(id);
  if (text == nullptr) {
    program.ui.Alarm();
    return;
  }
  program.ui.MessageBox(HWND_DESKTOP, title, std::string(text) + "\n" + detail, style, id);
}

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

// One request line without its line end.
std::string RequestLine(Program& program, const FileSelection& f, bool update) {
  std::string line = f.name;
  if (f.password.empty()) {
    line += ' ';
  } else {
    line += " !";
    line += f.password;
  }
  if (update) {
    FileInfo info;
    // The local file as it is now, by its own name; a name that no longer
    // names one file (a wildcard, a file removed since) gets no time stamp.
    if (!HasWildcard(BaseName(f.localPath)) && program.fs.GetInfo(f.localPath, &info).ok() &&
        info.kind == FileKind::kRegular) {
      line += ' ';
      line += f.prefix;
      line += std::to_string(info.lastWriteSeconds);
    }
  }
  return line;
}

// Appends `lines` to the list `fileName` (the name as Vornak would create
// it) of one node, under the node's busy flag.  *existed tells whether the
// list was there before.  False when nothing was written (already reported).
bool AppendToNodeList(Program& program, const std::string& title, const NodeSelection& node,
                      const std::string& fileName, const std::string& lines, bool* existed,
                      NodeLock* lock) {
  if (!lock->Take(node.directory, node.address)) return false;
  std::string onDisk;
  *existed = program.fs.FindNameNoCase(node.directory, fileName, &onDisk);
  const std::string path = JoinPath(node.directory, *existed ? onDisk : fileName);
  std::string bytes;
  ReadResult read = ReadWholeFile(program.fs, path, &bytes);
  if (read != ReadResult::kRead && read != ReadResult::kMissing) {
    ShowMessage(program, HWND_DESKTOP, title.c_str(), MSG_OPEN_FAILED, MB_OK | MB_ERROR);
    return false;
  }
  if (!program.fs.ReplaceContents(path, AppendToListText(bytes, lines))) {
    ShowMessage(program, HWND_DESKTOP, title.c_str(), MSG_WRITE_FAILED, MB_OK | MB_ERROR);
    return false;
  }
  return true;
}

enum class WriteKind { kAttach, kRequest, kUpdate };

Reaction WriteForNodes(Program& program, const DialogFiles& dialog, WriteKind kind) {
  const char* title = dialog.title();
  std::vector<const NodeSelection*> nodes = ListedNodes(dialog);
  if (nodes.empty()) {
    ShowMessage(program, HWND_DESKTOP, title, MSG_NO_NODES, MB_OK | MB_ERROR);
    return Reaction::None();
  }
  std::vector<const FileSelection*> files = ListedFiles(dialog);
  if (files.empty()) {
    ShowMessage(program, HWND_DESKTOP, title, MSG_NO_FILES, MB_OK | MB_ERROR);
    return Reaction::None();
  }
  // The same lines for every node, in list order.
  std::string lines;
  for (const FileSelection* f : files) {
    if (kind == WriteKind::kAttach) {
      if (f->prefix != ' ') lines += f->prefix;
      lines += f->name;
    } else {
      lines += RequestLine(program, *f, kind == WriteKind::kUpdate);
    }
    lines += LIST_LINE_END;
  }
  const uint32_t listWord =
      (kind == WriteKind::kAttach ? TYPE_ATTACH_LIST : TYPE_PACKET) | dialog.priority();
  const char* extension = kind == WriteKind::kAttach ? ExtensionForType(listWord) : ".REQ";
  bool written = false;
  std::string gotNothing;
  for (const NodeSelection* node : nodes) {
    const std::string nodeTitle = NodeTitle(title, node->text);
    NodeLock lock(program, nodeTitle.c_str());
    bool existed = false;
    // A point's files go into its point directory, made when missing
    // (outbound/point_dirs.h), named by the point.
    NodeSelection at = *node;
    const std::string fileName =
        AddressFileName(node->address, extension != nullptr ? extension : ".flo");
    if (!MakeAddressDirectory(program.fs, node->directory, node->address, &at.directory)) {
      ShowMessage(program, HWND_DESKTOP, nodeTitle.c_str(), MSG_WRITE_FAILED, MB_OK | MB_ERROR);
      if (!gotNothing.empty()) gotNothing += ", ";
      gotNothing += node->text;
      continue;
    }
    if (!AppendToNodeList(program, nodeTitle, at, fileName, lines, &existed, &lock)) {
      if (!gotNothing.empty()) gotNothing += ", ";
      gotNothing += node->text;
      continue;
    }
    written = true;
    // A new request file needs a poll to make the mailer call; a poll that
    // exists already does the same.
    if (kind != WriteKind::kAttach && !existed &&
        WritePollPacket(program.fs, program.clock, program.config.ownAddress, listWord,
                        node->address, at.directory) == PollResult::kFailed)
      ShowMessage(program, HWND_DESKTOP, nodeTitle.c_str(), MSG_POLL_CREATE_FAILED,
                  MB_OK | MB_ERROR);
  }
  if (!gotNothing.empty())
    ShowWithDetail(program, title, MSG_NODES_GOT_NOTHING, gotNothing, MB_OK | MB_WARNING);
  return written ? Reaction::Rescan(nodes.front()->address) : Reaction::None();
}

Reaction RunFilesCommand(Program& program, Window owner, int mode) {
  DialogFiles dialog(program, mode);
  Reaction reaction;
  if (RunDialog(program, owner, DLG_FILES, dialog) == DID_OK) {
    reaction = mode == DLG_FILES ? WriteAttachLists(program, dialog) : WriteRequests(program, dialog);
  }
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
    bool shown = mode_ == DLG_FILES_REQUEST ? c.request : mode_ == DLG_FILES_UPDATE ? c.update : c.send;
    dialog.Show(c.id, shown);
  }
  dialog.SetTextLimit(IDC_FILES_NODE, kNodeFieldLimit);
  dialog.SetTextLimit(IDC_FILES_FILE, kFileFieldLimit);
  dialog.SetTextLimit(IDC_FILES_PASSWORD, kPasswordFieldLimit);
  dialog.SetCheck(IDC_FILES_NORMAL, true);
  priority_ = FlavorWord(FLAVOR_NORMAL);
  FreeSelections();
  dialog.SetFocus(IDC_FILES_NODE);
}

void DialogFiles::AcceptNode(Dialog& dialog) {
  std::string text = dialog.GetText(IDC_FILES_NODE, kNodeFieldLimit);
  if (text.empty()) return;
  NetAddress address;
  if (!AcceptOperatorAddress(program_.nodelist, program_.ui, program_.config, text, &address)) {
    dialog.SetFocus(IDC_FILES_NODE);
    return;
  }
  for (const NodeSelection& n : nodes_) {
    if (n.address == address) {  // a point is not its node
      ShowMessage(program_, dialog.window(), title(), MSG_NODE_SELECTED, MB_OK | MB_ERROR);
      dialog.SetFocus(IDC_FILES_NODE);
      return;
    }
  }
  std::string dir = program_.OutboundDir();
  if (!ZoneOutboundDir(program_.fs, &dir, address.zone, program_.config.ownAddress.zone)) {
    ShowMessage(program_, dialog.window(), title(), MSG_NO_OUTBOUND, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_FILES_NODE);
    return;
  }
  NodeSelection n;
  n.address = address;
  n.directory = dir;
  n.text = FormatAddressWithPoint(address);
  n.listIndex = dialog.ListInsert(IDC_FILES_NODE_LIST, n.text);
  nodes_.push_back(std::move(n));
  dialog.SetText(IDC_FILES_NODE, "");
  dialog.SetFocus(IDC_FILES_NODE);
}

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

void DialogFiles::AcceptFile(Dialog& dialog) {
  char prefix = ' ';
  std::string name = dialog.GetText(IDC_FILES_FILE, kFileFieldLimit);
  std::string password =
      mode_ == DLG_FILES ? std::string() : dialog.GetText(IDC_FILES_PASSWORD, kPasswordFieldLimit);
  if (name.empty()) return;
  if (mode_ == DLG_FILES_UPDATE && (name.front() == '>' || name.front() == '<')) {
    prefix = name.front() == '>' ? '+' : '-';
    name.erase(0, 1);
  } else if (mode_ == DLG_FILES && (name.front() == '#' || name.front() == '^')) {
    prefix = name.front();
    name.erase(0, 1);
  }
  if (name.empty()) return;
  if (IsSelected(name)) {
    ShowMessage(program_, dialog.window(), title(), MSG_FILE_SELECTED, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_FILES_FILE);
    return;
  }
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
  char prefix = ' ';
  DialogFileHandling handling(program_, &prefix);
  RunDialog(program_, dialog.window(), DLG_FILE_HANDLING, handling);
  for (const std::string& path : paths) {
    if (IsSelected(path)) continue;
    AddFileToList(dialog, path, std::string(), prefix);
  }
}

void DialogFiles::DeleteSelectedItems(Dialog& dialog, int listBox) {
  const bool nodeList = listBox == IDC_FILES_NODE_LIST;
  const char* boxTitle = StringResource(nodeList ? IDS_DELETE_NODES_TITLE : IDS_DELETE_FILES_TITLE);
  if (ShowMessage(program_, dialog.window(), boxTitle, MSG_ARE_YOU_SURE,
                  MB_YESNO | MB_ICONQUESTION) != MBID_YES)
    return;
  // The same bookkeeping for both lists: index and state of each record.
  auto run = [&](auto& records) {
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
          dialog.Dismiss(DID_OK);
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
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        *prefix_ = dialog.GetCheck(IDC_HANDLING_KILL)    ? '^'
                   : dialog.GetCheck(IDC_HANDLING_TRUNC) ? '#'
                                                         : ' ';
        dialog.Dismiss(DID_OK);
      });
  }
  return false;
}

Reaction WriteAttachLists(Program& program, const DialogFiles& dialog) {
  return WriteForNodes(program, dialog, WriteKind::kAttach);
}

Reaction WriteRequests(Program& program, const DialogFiles& dialog) {
  return WriteForNodes(program, dialog,
                       dialog.mode() == DLG_FILES_UPDATE ? WriteKind::kUpdate : WriteKind::kRequest);
}

Reaction SendFiles(Program& program, Window owner) {
  return RunFilesCommand(program, owner, DLG_FILES);
}

Reaction RequestFiles(Program& program, Window owner, bool update) {
  return RunFilesCommand(program, owner, update ? DLG_FILES_UPDATE : DLG_FILES_REQUEST);
}

}  // namespace vnk
