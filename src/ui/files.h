// File send, file request and update request for any number of nodes at
// once: Misc -> Send File (Alt+S), Request File (Alt+R), Update Request
// (Alt+U).  All three run DialogFiles (dialog 1500) in one of three modes:
//
//   mode 1500 "VNK Send Files"              appends to attach lists
//   mode 1600 "VNK Request Files"           appends to request files
//   mode 1601 "VNK - Update Files Request"  the same, with time stamps
//
// The operator builds a list of nodes (entry field 1501, Accept 1512, list
// box 1502) and a list of files (1503, Accept 1513, list box 1504; the file
// chooser 1510 in send mode; a password 1511 in the request modes) and
// picks a priority (1505..1509, 2701 Immediate).  Enter or a double click
// on a list item removes the selected items after 4017.  On OK every
// listed file is written for every listed node, in list order, each node
// getting its own list in the outbound of its zone, in its own network (a
// node of another network than the one shown, typed with its domain or in
// a zone of that network, gets its lines in that network's outbound); in
// send mode a file marked to be killed or truncated after sending is
// queued for several nodes only after a warning.  In the request modes a
// name or password with a blank is refused when it is accepted.
//
// What is written for each node, and how a busy node or a failure is
// told, is the operation's (WriteAttachLists, WriteRequests:
// operations/files.h); the commands show its notices.
#ifndef VNK_UI_FILES_H_
#define VNK_UI_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net_address.h"
#include "operations/files.h"
#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct Program;

// States of a selection.
enum : char {
  SELECTION_LISTED = 0,
  SELECTION_MARKED = 'q',   // marked for removal
  SELECTION_REMOVED = 'd',  // its line is gone from the list box; the record stays
};

// One node of the node list box.
struct NodeSelection {
  int listIndex = 0;  // its line in list box 1502
  char state = SELECTION_LISTED;
  NetAddress address;     // zone filled in; a point's files are its own
  size_t network = 0;     // the network it is in: its files go into that network's outbound
  std::string text;       // "%d:%d/%d", ".%d" of a point behind it, "@<network>" of a named one
};

// One file of the file list box.
struct FileSelection {
  int listIndex = 0;  // its line in list box 1504
  char state = SELECTION_LISTED;
  // Send and update request: the local file, absolute, in its own letter
  // case.  Request: empty.
  std::string localPath;
  // What is written: send, the local path; request modes, the requested
  // name in upper case (update request: the local file's name alone).
  std::string name;
  char prefix = ' ';     // ' ', '#', '^', '+', '-'
  std::string password;  // upper case; empty when none
  std::string text;      // the list box line
};

class DialogFiles : public DialogProcedure {
 public:
  // `mode`: DLG_FILES, DLG_FILES_REQUEST or DLG_FILES_UPDATE.
  DialogFiles(Program& program, int mode) : program_(program), mode_(mode) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

  int mode() const { return mode_; }
  const char* title() const;
  uint32_t priority() const { return priority_; }  // a flavor word
  const std::vector<NodeSelection>& nodes() const { return nodes_; }
  const std::vector<FileSelection>& files() const { return files_; }
  // Frees both lists.
  void FreeSelections();

 private:
  void Init(Dialog& dialog);
  void AcceptNode(Dialog& dialog);
  void AcceptFile(Dialog& dialog);
  void AddFileToList(Dialog& dialog, const std::string& typed, const std::string& password,
                     char prefix);
  void BrowseFiles(Dialog& dialog);
  void DeleteSelectedItems(Dialog& dialog, int listBox);
  // OK in send mode: true when the files may be queued.  Every wildcard
  // must match a file now (4025 names the one that does not); a file
  // marked "^" or "#" goes to more than one node only when the operator
  // answers Yes to 4212 (No goes back to the dialog).
  bool SendConfirmed(Dialog& dialog);
  // A file selection (removed ones included) that names the same file.
  bool IsSelected(const std::string& typed) const;

  Program& program_;
  int mode_;
  uint32_t priority_ = 0;
  std::vector<NodeSelection> nodes_;
  std::vector<FileSelection> files_;
};

// Dialog 1900 "File Handling": what the mailer does with chosen files after
// sending them.  OK sets *prefix to ' ' (None), '^' (Kill Sent) or '#'
// (Trunc Sent); Cancel leaves it.
class DialogFileHandling : public DialogProcedure {
 public:
  explicit DialogFileHandling(Program& program, char* prefix)
      : program_(program), prefix_(prefix) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  Program& program_;
  char* prefix_;
};

// The commands, owned by `owner` (the list).  A rescan at the first listed
// node follows when anything was written.
Reaction SendFiles(Program& program, Window owner);
Reaction RequestFiles(Program& program, Window owner, bool update);

// What OK asks for: every listed file of `dialog` for every listed node
// (of network `network` only, when it is given).
SendRequest SendRequestOf(const DialogFiles& dialog, size_t network = SIZE_MAX);
FileRequest FileRequestOf(const DialogFiles& dialog, size_t network = SIZE_MAX);

}  // namespace vnk

#endif  // VNK_UI_FILES_H_
