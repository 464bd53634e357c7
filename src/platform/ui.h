// The user-interface services the program uses, as one abstract interface
// with two backends: the terminal (src/platform/terminal, FINAL CUT) and a
// scripted one for tests (tests/support/scripted_ui.h).
//
// Program logic (dialog procedures, the main window's dispatch, actions)
// talks only to this interface.  The backends draw and forward events; they
// decide nothing.
//
// The window-system vocabulary is kept where the program relies on it:
// message-box styles and button ids, window-position flags, dialog messages
// and notification codes have the values the program has always used.
#ifndef VNK_PLATFORM_UI_H_
#define VNK_PLATFORM_UI_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_types.h"
#include "platform/window_pos.h"

namespace vnk {

class DirectoryWatch;

// ---- Windows -------------------------------------------------------------

// A window as an owner of boxes and dialogs.  Dialogs are named by their
// template id while they run.
using Window = int;
inline constexpr Window HWND_DESKTOP = 1;
inline constexpr Window kFrameWindow = 2;      // the main frame
inline constexpr Window kClientWindow = 3;     // its client
inline constexpr Window kContainerWindow = 1001;  // the outbound list

// ---- Message boxes -------------------------------------------------------

enum : uint32_t {
  MB_OK = 0x0000,
  MB_OKCANCEL = 0x0001,
  MB_RETRYCANCEL = 0x0002,
  MB_ABORTRETRYIGNORE = 0x0003,
  MB_YESNO = 0x0004,
  MB_YESNOCANCEL = 0x0005,
  MB_CANCEL = 0x0006,
  MB_ENTER = 0x0007,
  MB_BUTTONS = 0x000F,  // mask of the button choice

  MB_NOICON = 0x0000,
  MB_ICONQUESTION = 0x0010,
  MB_WARNING = 0x0020,
  MB_INFORMATION = 0x0030,
  MB_ERROR = 0x0040,
  MB_ICONS = 0x00F0,  // mask of the icon choice
};

// Button ids a message box returns.
enum : int {
  MBID_OK = 1,
  MBID_CANCEL = 2,
  MBID_ABORT = 3,
  MBID_RETRY = 4,
  MBID_IGNORE = 5,
  MBID_YES = 6,
  MBID_NO = 7,
  MBID_ENTER = 9,
  MBID_ERROR = -1,
};

// ---- The outbound list view ------------------------------------------------

inline constexpr int kListColumnCount = 6;

enum class ColumnAlign : uint8_t { kLeft, kRight, kCenter };

struct ListColumn {
  const char* title;
  ColumnAlign align;
};

// Room for the text of one cell that a record makes only when it is asked
// for it (a date, a size, a name with what a counter says): the caller
// gives it, so that records keep no text of their own and any number of
// threads can ask at once.
struct CellBuffer {
  std::string text;
};

// One row.  The view asks the record for the text of a cell whenever it
// draws or measures it, so a row always shows what its owner holds now and
// never points into a text that was rewritten or freed.  An empty text is
// an empty cell.  The view never owns or frees records.
struct ListRecord {
  virtual ~ListRecord() = default;
  // The text of cell `column` (0..kListColumnCount-1), made from what the
  // owner holds now; it may lie in `room`.  Valid until `room` is used
  // again or the record or its owner changes.
  virtual std::string_view Cell(int column, CellBuffer& room) const = 0;
  // The same text as a string.
  std::string Text(int column) const;

  void* owner = nullptr;  // the object this row shows
  int32_t viewSlot = -1;  // the view's own bookkeeping; -1 while not in the view
  // The operator marked the row (to act on every marked row at once): the
  // view draws it marked, in colour and with a mark character.
  bool marked = false;
};

// Notification codes the list sends to the main window.
enum : int {
  CN_ENTER = 106,  // Enter or a double click on a row (or on empty space)
  CN_HELP = 118,   // F1 while the list has the focus
  CN_TOGGLE_MARK = 0x100,  // Ctrl with a click on a row: mark it, or unmark it
};

// Rows made ready to go into a view in one piece (ListView::InsertPrepared):
// the records in order, none of them in a view, and what the view measured
// of them beforehand (ListView::MeasurePrepared).  A display pass can make
// them away from the view, on another thread, while the view is in use.
struct PreparedRows {
  std::vector<ListRecord*> records;
  // Set by MeasurePrepared, for that view's own use: the widest cell of each
  // column over the records it could measure there, and the records it left
  // to measure when they go in.
  bool measured = false;
  std::array<int, kListColumnCount> widest{};
  std::vector<ListRecord*> unmeasured;
};

class ListView {
 public:
  virtual ~ListView() = default;
  // The six detail columns, once.
  virtual void SetColumns(const ListColumn* columns, int count) = 0;
  // The two-line title ("line 1\nline 2").
  virtual void SetTitle(const std::string& text) = 0;
  // The line the view shows in place of its rows while it holds none, under
  // the title and the column titles (empty: none).  By default none.
  virtual void SetEmptyText(const std::string& /*text*/) {}
  // Appends a record behind the last one, without repainting.
  virtual void InsertAtEnd(ListRecord* record) = 0;
  // Measures what the view needs to know of the rows before they go in.
  // Touches only the records, never the view: may run on any thread while
  // the view is used, as long as nothing changes the records meanwhile.
  // By default nothing is measured.
  virtual void MeasurePrepared(PreparedRows* /*rows*/) const {}
  // Appends the rows behind the last one, in order, and repaints.  By
  // default one InsertAtEnd each, then Invalidate.
  virtual void InsertPrepared(PreparedRows&& rows) {
    for (ListRecord* r : rows.records) InsertAtEnd(r);
    rows.records.clear();
    Invalidate();
  }
  // Takes one record out of the view.  The caller frees it.
  virtual void Remove(ListRecord* record) = 0;
  // Takes every record out of the view; none is freed.
  virtual void RemoveAll() = 0;
  // Repaints every row once (texts may have changed in place).
  virtual void Invalidate() = 0;
  // Repaints the rows without measuring their texts again: only what marks
  // them (or the selection) changed.  By default Invalidate.
  virtual void Refresh() { Invalidate(); }
  // The same records in another order (`records` holds every record of the
  // view once); the selection stays on its record.  By default every
  // record is taken out and put back in the new order.
  virtual void Reorder(std::vector<ListRecord*> records);
  // Takes every record out of the view, in order, with what the view
  // measured of them, so that InsertPrepared can put them back later as
  // they stand without measuring them again.  By default nothing measured.
  virtual PreparedRows TakeRows();
  // Moves the selection `rows` rows down (up when negative), staying inside
  // the list, and scrolls it into view.
  virtual void MoveSelection(long rows);
  virtual void Focus() = 0;
  // Makes the view visible.  It starts hidden.
  virtual void Show() = 0;
  virtual bool IsVisible() const = 0;
  // The record picked for a node after a scan: selected and scrolled into view.
  virtual void Pick(ListRecord* record) = 0;
  // The selected record, or null.
  virtual ListRecord* Selected() const = 0;
  // The records in the view, in order.
  virtual size_t Count() const = 0;
  virtual ListRecord* At(size_t index) const = 0;
};

// ---- Key hints -------------------------------------------------------------

// One hint of a key-hint line ("F1 Help"): the key and what it does, and
// the shorter words used when the line is narrow ("Bksp", "back").
struct KeyHint {
  std::string key;
  std::string label;
  std::string shortKey;
  std::string shortLabel;
};

// The lines of key hints a backend draws.
enum class KeyHintLine : uint8_t {
  kMainWindow,  // the bottom row of the main window
  kHelpViewer,  // the bottom row of the help window
};

// The hint line fitted to `columns`: every hint with its full words,
// separated by two blanks, when that fits; else the shorter words; else as
// many of the first hints (in short words, one blank apart) as fit.  A hint
// is never cut.  Empty when not even the first fits.
std::string FitKeyHints(const std::vector<KeyHint>& hints, size_t columns);

// ---- Dialogs -------------------------------------------------------------

enum class DialogMessage : uint8_t {
  WM_INITDLG,  // once, before the dialog is shown
  WM_COMMAND,  // a push button (id) or Escape (DID_CANCEL) or Enter (the default button)
  WM_CONTROL,  // a control notification: id and notify code
  WM_HELP,     // F1 or a help button; id = the control that has the focus
};

inline constexpr int DID_OK = 1;
inline constexpr int DID_CANCEL = 2;
inline constexpr int DID_ERROR = 0xFFFF;
inline constexpr int kHelpButtonId = 9999;
inline constexpr int kUnnamedStaticId = 9998;

// Notification codes (WM_CONTROL).
enum : int {
  EN_SETFOCUS = 0x0001,
  EN_KILLFOCUS = 0x0002,
  EN_CHANGE = 0x0004,
  BN_CLICKED = 1,
  BN_DBLCLICKED = 2,
  LN_SELECT = 1,
  LN_ENTER = 5,
};

struct DialogEvent {
  DialogMessage message;
  int id = 0;      // command id, control id, or for WM_HELP the focus control
  int notify = 0;  // WM_CONTROL only
};

// A running dialog: its controls, by id.  Every call with an id that names
// no control of the template does nothing (or returns an empty result).
class Dialog {
 public:
  virtual ~Dialog() = default;
  virtual int id() const = 0;  // the template id
  // The window to own message boxes and nested dialogs started from here.
  virtual Window window() const = 0;

  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetText(int id, const std::string& text) = 0;
  // The control's text, at most bufferSize - 1 characters (a read into a
  // buffer of that size).
  virtual std::string GetText(int id, int bufferSize) const = 0;
  // Entry fields: the most characters the operator can type.  A longer text
  // already in the field is cut.
  virtual void SetTextLimit(int id, int limit) = 0;
  // Entry fields: selects characters first..last (0, 0x7FFF: all).
  virtual void SelectText(int id, int first, int last) = 0;
  virtual void SetCheck(int id, bool checked) = 0;
  virtual bool GetCheck(int id) const = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual bool IsEnabled(int id) const = 0;
  virtual void Show(int id, bool visible) = 0;
  virtual bool IsShown(int id) const = 0;
  // Puts the focus on a control.  An entry field then has its whole text
  // selected, so that typing replaces it, as when the operator enters it
  // from the keyboard (the terminal backend; a click places the cursor).
  virtual void SetFocus(int id) = 0;
  // The control that has the focus, or 0.
  virtual int FocusId() const = 0;

  // List boxes.
  virtual int ListInsert(int id, const std::string& text) = 0;  // at the end; returns its index
  virtual void ListDelete(int id, int index) = 0;
  virtual void ListDeleteAll(int id) = 0;
  virtual int ListCount(int id) const = 0;
  virtual std::string ListItemText(int id, int index) const = 0;
  virtual void ListSelect(int id, int index, bool selected) = 0;
  // The selected indexes in ascending order; empty when none.
  virtual std::vector<int> ListSelection(int id) const = 0;

  // Ends the dialog; RunDialog returns `result` once the current event has
  // been handled.
  virtual void Dismiss(int result) = 0;
};

// A dialog procedure: plain logic over control ids.  Returns true when it
// handled the event; otherwise the default handling applies
// (DefaultDialogHandling).
class DialogProcedure {
 public:
  virtual ~DialogProcedure() = default;
  virtual bool Handle(Dialog& dialog, const DialogEvent& event) = 0;
};

// What a dialog does with an event its procedure left alone: a command ends
// the dialog with the command's id; everything else is ignored.
void DefaultDialogHandling(Dialog& dialog, const DialogEvent& event);

// ---- Help ------------------------------------------------------------------

enum class HelpRequest : uint8_t {
  kPanel,       // the panel given
  kIndex,       // the library's index
  kContents,    // its table of contents
  kKeys,        // the keys help panel
  kUsingHelp,   // help on using help
};

// ---- The file chooser --------------------------------------------------------

struct FileChooserOptions {
  std::string title;
  std::string okText;
  bool helpButton = false;
  bool multipleSelection = true;
  std::string startDirectory;  // empty: the working directory
};

// ---- The main window ---------------------------------------------------------

class MainWindowHandler {
 public:
  virtual ~MainWindowHandler() = default;
  // The client is being created: nothing is shown yet.  Returning false
  // makes the creation fail.
  virtual bool OnCreate() = 0;
  // A menu item, an accelerator or a pop-up menu item.
  virtual void OnCommand(int id) = 0;
  // A notification from the list (CN_ENTER with the record under the
  // pointer or cursor, null on empty space; CN_HELP; CN_TOGGLE_MARK with
  // the record clicked).
  virtual void OnControl(int notify, ListRecord* record) = 0;
  // A click on the title of column `column` (0..kListColumnCount-1).
  virtual void OnColumnClick(int /*column*/) {}
  // The window is asked to close (the system's close, a hangup): the
  // handler decides; it normally ends the message loop.
  virtual void OnClose() = 0;
  // F1 in the main window outside the list: `menuItem` is the id of the
  // highlighted menu item, 0 when no menu is open.
  virtual void OnHelp(int menuItem) = 0;
  // The directory given to Ui::SetDirectoryWatch has something to report.
  virtual void OnDirectoryChanged() {}
  // A timer started with Ui::StartTimer ran out.
  virtual void OnTimer(int /*id*/) {}
};

class Ui {
 public:
  virtual ~Ui() = default;

  // A modal message box.  `messageId` names the message-table text shown,
  // 0 for a text of another origin; it is not displayed.  Returns the
  // MBID_* of the button pressed, or MBID_ERROR when no box could be shown.
  virtual int MessageBox(Window owner, const std::string& title,
                         const std::string& text, uint32_t style,
                         int messageId) = 0;
  // The error alarm.
  virtual void Alarm() = 0;
  // A tone (the terminal can only ring its bell).
  virtual void Beep(int hertz, int milliseconds) = 0;

  // Progress of a long piece of work (a scan of a large outbound), called
  // now and then while it runs, with a text saying how far it is.  The
  // backend shows the text once the work has lasted half a second, keeps
  // the screen alive meanwhile, and returns false when the work should stop:
  // the operator asked to leave (Alt+X, which also ends the message loop)
  // or the terminal went away.  EndProgress takes the display away.
  virtual bool ShowProgress(const std::string& /*text*/) { return true; }
  // True when the backend holds work at its first progress until the
  // operator answers (a testing aid of the terminal backend): work done on
  // another thread then waits for its first ShowProgress to return.
  virtual bool HoldsProgress() const { return false; }
  virtual void EndProgress() {}

  // The outbound list view.  It exists from main window creation on.
  virtual ListView& List() = 0;

  // Runs a dialog modally: WM_INITDLG, then events until Dismiss.  Returns
  // the dismiss result, or DID_ERROR when the dialog could not be shown.
  // Dialogs may nest.
  virtual int RunDialog(Window owner, const DialogTemplate& dialog,
                        DialogProcedure& procedure) = 0;

  // Lets the operator pick existing files.  True with *paths filled (fully
  // qualified names) when the operator chose at least one.
  virtual bool ChooseFiles(Window owner, const FileChooserOptions& options,
                           std::vector<std::string>* paths) = 0;

  // Help.  CreateHelp loads the library at `libraryPath` (already found);
  // false when it cannot be read.  ShowHelp returns 0 when shown, non-zero
  // when the panel or request cannot be shown.  The help window is modal on
  // the terminal.
  virtual bool CreateHelp(const std::string& libraryPath,
                          const std::string& title) = 0;
  virtual int ShowHelp(HelpRequest request, int panel) = 0;
  virtual void DestroyHelp() = 0;

  // The main window: frame and client with the menu bar and accelerators;
  // calls handler.OnCreate inside.  False when the window could not be made
  // or OnCreate refused.
  virtual bool CreateMainWindow(const MenuTemplate& menu,
                                const AcceleratorTable& accelerators,
                                MainWindowHandler& handler) = 0;
  virtual bool MainWindowExists() const = 0;
  virtual void SetFrameTitle(const std::string& title) = 0;
  // The frame's maximised position (the whole screen on the terminal).
  virtual WindowPos MaxFramePosition() = 0;
  virtual void PlaceFrame(const WindowPos& pos) = 0;
  // False when there is no frame.
  virtual bool QueryFramePosition(WindowPos* pos) = 0;
  virtual void SetCommandEnabled(int command, bool enabled) = 0;
  // Shows a pop-up menu at the mouse pointer (from the keyboard: at the
  // selected row) with `selectItem` selected; the choice reaches the
  // handler's OnCommand after this returns.
  virtual void ShowPopupMenu(const MenuTemplate& menu, int selectItem) = 0;
  // More keys of the main window (accelerators of every kind), bound while
  // no menu or dialog is open; the list's own keys (arrows, Enter, F1) win.
  virtual void AddAccelerators(const AcceleratorTable& accelerators) = 0;
  // The line of key hints the backend shows (the main window's at its
  // bottom, the help window's in it); each is fitted to the width with
  // FitKeyHints whenever it is drawn.
  virtual void SetKeyHints(KeyHintLine line, const std::vector<KeyHint>& hints) = 0;
  // The status line the main window shows above its key hints (empty: a
  // blank line).  By default not shown.
  virtual void SetStatusLine(const std::string& /*text*/) {}
  // While `watch` is set (null: none), the message loop looks at it between
  // events and, when it has something to report, calls the handler's
  // OnDirectoryChanged once; reading what changed is the handler's.  The
  // watch is not owned.
  virtual void SetDirectoryWatch(DirectoryWatch* watch) = 0;
  // A one-shot timer: after `milliseconds` the message loop calls the
  // handler's OnTimer(id), at most once, between events.  Starting a
  // running timer starts it again.
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void StopTimer(int id) = 0;
  // True while a dialog, message box, help window or file chooser is open.
  virtual bool ModalOpen() const = 0;
  // Runs events until PostQuit; returns then.
  virtual void RunMessageLoop() = 0;
  virtual void PostQuit() = 0;
  virtual void DestroyMainWindow() = 0;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_UI_H_
