// The nodelist editor: dialog 2000 ("Vornak Nodelist Editor",
// DialogNodeList), opened by Misc -> "~Nodelist Editor", and dialog 2200
// ("Enter Nodelist Search Argument", DialogSearchNodeList) that takes a
// search argument.
//
// The editor keeps two lists of records read through the session's cursors:
// the net list (every node of one zone:net, list box 2047) and the search
// list (the last search, list box 2048, on the same place); one is shown at
// a time and each keeps its own selection.  The record selected in the
// shown list is copied into the edit record, which the fields show and
// change; Upd stores it (UpdateNode, or AddNode while adding), Del deletes
// it (DeleteNode) after "ARE YOU SURE?" (4017, title "Delete current
// node...").  Three modes:
//
//   Browsing  Add, Del, List, Search on; Upd, Cancel off; Swap on when both
//             lists have entries; the list box on when the shown list has
//             entries, and its selection shows a record.
//   Changed   an edit made the edit record differ from the shown one (ASCII
//             letter case ignored): Upd and Cancel on, everything else off.
//   Adding    Add: a blank record with the Node field on; Upd adds it.
//
// Everything the fields show comes from the record as read (the names cut
// to their fields); numbers are shown and read as signed 16-bit numbers (a
// stored 40000 shows as -25536 and is read back as 40000), and a field that
// holds no number reads as 0.  A record other software wrote in a form this
// program does not write back exactly (a longer phone, packed text beyond
// the names, ...) is shown with its record fields disabled after a box
// that says so; it can be deleted, not changed.  Del is disabled while no
// record is shown.  The lookups' and the changes' failures are shown in the
// nodelist's boxes (ReportNodelistProblem).
#ifndef VNK_UI_NODE_LIST_DIALOG_H_
#define VNK_UI_NODE_LIST_DIALOG_H_

#include <cstdint>
#include <string>
#include <vector>

#include "nodelist/node_record.h"
#include "platform/ui.h"

namespace vnk {

struct Program;
class NodelistSession;

// One record of a list.
struct NodeListEntry {
  int index = -1;         // its item in the list box
  NodeRecord record;
  bool storable = true;   // written back as it was read (NodelistResult::storable)
};

// One of the two lists.
struct RecordList {
  std::vector<NodeListEntry> entries;
  int current = -1;   // the entry shown (an index into entries), or -1
  int selected = 0;   // the list-box item whose entry is to be shown
  int listBox = 0;    // 2047 or 2048
};

// Runs the search of dialog 2200 for `text`: an address that ParseAddress
// accepts walks that address (zone 0 when none was typed), anything else a
// sysop name (one word: a last name; 'First Last': 'Last, First' as a
// prefix).  Appends every record found to *out; a failure or nothing found
// is shown in the nodelist's box.
void SearchNodelist(Program& program, NodelistSession& session, const std::string& text,
                    std::vector<NodeListEntry>* out);

class DialogSearchNodeList : public DialogProcedure {
 public:
  // `result` receives the list found (possibly empty) when the dialog ends
  // with OK.
  DialogSearchNodeList(Program& program, NodelistSession& session,
                       std::vector<NodeListEntry>* result)
      : program_(program), session_(session), result_(result) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  Program& program_;
  NodelistSession& session_;
  std::vector<NodeListEntry>* result_;
};

class DialogNodeList : public DialogProcedure {
 public:
  DialogNodeList(Program& program, NodelistSession& session);
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  RecordList& Shown() { return searchShown_ ? search_ : net_; }
  RecordList& Other() { return searchShown_ ? net_ : search_; }
  bool BothListsHaveEntries() const { return !net_.entries.empty() && !search_.entries.empty(); }
  const NodeRecord* CurrentRecord();

  void Init(Dialog& dialog);
  void ShowCurrentRecord(Dialog& dialog);
  void SetFields(Dialog& dialog, const NodeRecord& record);
  void LoadNetList(uint16_t zone, uint16_t net);
  void FillListBox(Dialog& dialog, RecordList& list);
  void FieldChanged(Dialog& dialog, int id);
  void CheckClicked(Dialog& dialog, int id);
  void UpdateEditButtons(Dialog& dialog);
  void ListSelected(Dialog& dialog, int id);
  void EnableSwap(Dialog& dialog);
  void ShowList(Dialog& dialog, bool search);

  void List(Dialog& dialog);
  void Search(Dialog& dialog);
  void Swap(Dialog& dialog);
  void Add(Dialog& dialog);
  void Upd(Dialog& dialog);
  void Cancel(Dialog& dialog);
  void Del(Dialog& dialog);

  Program& program_;
  NodelistSession& session_;
  RecordList net_, search_;
  bool searchShown_ = false;
  NodeRecord edit_;
  bool addMode_ = false;
  bool modified_ = false;
  bool loaded_ = false;
};

// Runs dialog 2000 modally, owned by `owner`; its result.
int RunNodeListDialog(Program& program, NodelistSession& session, Window owner);

// Whether two records are the same but for ASCII letter case in their texts.
bool SameRecordIgnoringCase(const NodeRecord& a, const NodeRecord& b);

}  // namespace vnk

#endif  // VNK_UI_NODE_LIST_DIALOG_H_
