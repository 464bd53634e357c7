// A test-only program around the terminal backend: a main window with a
// menu, accelerators and list rows, a dialog with every kind of control, a
// message box, the help viewer and the file chooser.  Everything that
// reaches the program is written, one line per event, to the file named by
// VNK_EVENT_LOG, so an end-to-end test can check exactly what arrived.
//
// Environment:
//   VNK_EVENT_LOG    the event log (required)
//   VNK_E2E_ROWS     list rows to insert (default 30)
//   VNK_E2E_HELP     a help library to load
//   VNK_E2E_DIR      the file chooser's start directory
//   VNK_E2E_FIRSTRUN run the dialog from inside OnCreate; Cancel ends with 1
//   VNK_E2E_PANEL    the help panel Alt+V shows (default 100)
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/terminal_ui.h"
#include "platform/ui.h"

namespace {

using namespace vnk;

// Stays null until main opens the file, and Log does nothing while it is null.
FILE* g_log = nullptr;

// Flushes after every line, because a test waits on the file while this program is still running.
// It also means no line is lost when OnCreate leaves through std::exit.
void Log(const std::string& line) {
  if (!g_log) return;
  std::fputs((line + "\n").c_str(), g_log);
  std::fflush(g_log);
}

// The fallback counts only when the variable is unset. One that is set but empty is returned as it
// is, and std::atoi then makes 0 of it.
const char* Getenv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

// ---- Resources ---------------------------------------------------------------

constexpr MenuItem kMenuItems[] = {
    {MenuItemKind::kSubmenu, 600, "~Test"},
    {MenuItemKind::kItem, 601, "~Dialog\tALT+D"},
    {MenuItemKind::kItem, 602, "~Message box\tALT+M"},
    {MenuItemKind::kItem, 603, "Help ~viewer\tALT+V"},
    {MenuItemKind::kItem, 604, "File ~chooser\tALT+O"},
    {MenuItemKind::kItem, 605, "~Remove row\tALT+R"},
    {MenuItemKind::kItem, 606, "Dis~abled item\tALT+G"},
    {MenuItemKind::kSeparator, 0, ""},
    {MenuItemKind::kItem, 609, "E~xit\tALT+X"},
    {MenuItemKind::kEnd, 0, ""},
    {MenuItemKind::kSubmenu, 610, "M~isc"},
    {MenuItemKind::kSubmenu, 611, "~Cleanup\tALT+0"},
    {MenuItemKind::kItem, 612, "~One\tALT+1"},
    {MenuItemKind::kEnd, 0, ""},
    {MenuItemKind::kItem, 613, "Big dia~log\tALT+B"},
    {MenuItemKind::kEnd, 0, ""},
};
// Each kSubmenu in the items runs to its own kEnd, so 612 lies in 611, while 613, after the first
// inner kEnd, is again an item of 610.
constexpr MenuTemplate kMenu{100, kMenuItems, std::size(kMenuItems)};

// OnCommand has no case for 701 to 703, so choosing one only logs its "command" line.
constexpr MenuItem kPopupItems[] = {
    {MenuItemKind::kSubmenu, 700, "Actions"},
    {MenuItemKind::kItem, 701, "Re-Address"},
    {MenuItemKind::kItem, 702, "Crash"},
    {MenuItemKind::kItem, 703, "Erase"},
    {MenuItemKind::kEnd, 0, ""},
};
constexpr MenuTemplate kPopup{101, kPopupItems, std::size(kPopupItems)};

// Letters are listed in both cases because Alt+M and Alt+Shift+M arrive as different characters.
// 611 is the id of a submenu, so Alt+0 opens that submenu and logs no command.
constexpr Accelerator kKeys[] = {
    {'D', 601}, {'d', 601}, {'M', 602}, {'m', 602}, {'V', 603}, {'v', 603}, {'O', 604}, {'o', 604},
    {'R', 605}, {'r', 605}, {'G', 606}, {'g', 606}, {'X', 609}, {'x', 609}, {'B', 613}, {'b', 613},
    {'0', 611}, {'1', 612},
};
constexpr AcceleratorTable kAccelerators{100, kKeys, std::size(kKeys)};

// Every kind of control.
constexpr ControlTemplate kControls[] = {
    {9998, ControlKind::kStatic, "~Name:", 0, 1, 1, 9, 1, 0},
    {1001, ControlKind::kEntry, "", 10, 11, 1, 14, 1, 0},
    {9998, ControlKind::kStatic, "Address:", 0, 1, 2, 9, 1, 0},
    {1002, ControlKind::kEntry, "250/7", 0, 11, 2, 14, 1, 0},
    {1003, ControlKind::kGroupBox, "Flavor", 0, 1, 4, 20, 5, 0},
    {1004, ControlKind::kRadioButton, "~Crash", 0, 3, 5, 14, 1, CTL_GROUP},
    {1005, ControlKind::kRadioButton, "~Hold", 0, 3, 6, 14, 1, 0},
    {1006, ControlKind::kRadioButton, "No~rmal", 0, 3, 7, 14, 1, 0},
    {1007, ControlKind::kCheckBox, "~Busy files", 0, 1, 10, 18, 1, 0},
    {1008, ControlKind::kListBox, "", 0, 24, 1, 30, 6, 0},
    {1009, ControlKind::kListBox, "", 0, 24, 8, 30, 5, CTL_MULTISEL},
    {1012, ControlKind::kFrame, "", 0, 0, 12, 22, 3, 0},
    {1013, ControlKind::kIcon, "", 0, 2, 13, 3, 1, 0},
    {1014, ControlKind::kStatic, "Hidden text", 0, 6, 13, 14, 1, CTL_HIDDEN},
    {1015, ControlKind::kStatic, "A static text long enough to wrap", 0, 24, 13, 30, 2, CTL_CENTER},
    {1, ControlKind::kPushButton, "OK", 0, 1, 16, 8, 1, CTL_DEFAULT},
    {2, ControlKind::kPushButton, "Cancel", 0, 11, 16, 10, 1, 0},
    {1010, ControlKind::kPushButton, "Ne~sted", 0, 23, 16, 10, 1, 0},
    {1011, ControlKind::kPushButton, "Disabled", 0, 35, 16, 10, 1, CTL_DISABLED},
    {9999, ControlKind::kPushButton, "Help", 0, 47, 16, 8, 1, CTL_HELP},
};
constexpr DialogTemplate kDialog{1100, "Every Control", 56, 17, kControls, std::size(kControls)};

// Larger than an 80x24 terminal.
constexpr ControlTemplate kBigControls[] = {
    {2001, ControlKind::kEntry, "top", 0, 1, 1, 20, 1, 0},
    {2002, ControlKind::kEntry, "bottom", 0, 1, 34, 20, 1, 0},
    {1, ControlKind::kPushButton, "OK", 0, 1, 36, 8, 1, CTL_DEFAULT},
};
constexpr DialogTemplate kBigDialog{1200, "Big Dialog", 100, 38, kBigControls, std::size(kBigControls)};

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a new message. "?" is left for a value outside the enumeration.
const char* MessageName(DialogMessage m) {
  switch (m) {
    case DialogMessage::WM_INITDLG:
      return "WM_INITDLG";
    case DialogMessage::WM_COMMAND:
      return "WM_COMMAND";
    case DialogMessage::WM_CONTROL:
      return "WM_CONTROL";
    case DialogMessage::WM_HELP:
      return "WM_HELP";
  }
  return "?";
}

// The items 0 and 2 give "0,2". An empty selection gives "-", so that its field in the state line
// is never blank.
std::string Joined(const std::vector<int>& v) {
  std::string s;
  // Appended piece by piece: "," + std::string gives GCC 12 a false
  // -Wrestrict (GCC bug 105651).
  for (int i : v) {
    if (!s.empty()) s += ',';
    s += std::to_string(i);
  }
  return s.empty() ? "-" : s;
}

// Logs every event; OK logs the controls and ends with 1; "Nested" shows a
// box from inside the dialog.
class LoggingProcedure : public DialogProcedure {
 public:
  explicit LoggingProcedure(Ui& ui) : ui_(ui) {}

  // Logs the event before acting on it, so lines caused by the action, such as a nested box's
  // result, come after it. True is returned only for the three cases handled here. The rest,
  // Cancel among them, goes back to the backend as unhandled, and Escape still ends the dialog
  // with 2.
  bool Handle(Dialog& d, const DialogEvent& e) override {
    std::string line = "event " + std::to_string(d.id()) + " " + MessageName(e.message) + " " + std::to_string(e.id);
    if (e.message == DialogMessage::WM_CONTROL) {
      line += ' ';  // not " " + std::string: a false GCC 12 -Wrestrict (GCC bug 105651)
      line += std::to_string(e.notify);
    }
    Log(line);
    // The id is checked because kBigDialog uses this procedure too and has none of these controls.
    if (e.message == DialogMessage::WM_INITDLG && d.id() == 1100) {
      for (const char* item : {"1:1/1", "2:2/2", "3:3/3"}) d.ListInsert(1008, item);
      for (const char* item : {"alpha", "beta", "gamma", "delta"}) d.ListInsert(1009, item);
      d.SetCheck(1006, true);
      return true;
    }
    if (e.message == DialogMessage::WM_COMMAND && e.id == 1) {
      if (d.id() == 1100) {
        // Read before Dismiss, while the dialog still holds its state. The radio digits stand for
        // Crash, Hold and Normal in that order, so Hold gives "radio=010". Field 1001 takes at
        // most 10 characters, so typing 0123456789AB is logged as 0123456789.
        Log("state 1001='" + d.GetText(1001, 11) + "' 1002='" + d.GetText(1002, 33) + "' radio=" +
            std::to_string(d.GetCheck(1004)) + std::to_string(d.GetCheck(1005)) + std::to_string(d.GetCheck(1006)) +
            " check=" + std::to_string(d.GetCheck(1007)) + " single=" + Joined(d.ListSelection(1008)) +
            " multi=" + Joined(d.ListSelection(1009)) + " focus=" + std::to_string(d.FocusId()));
      }
      d.Dismiss(1);
      return true;
    }
    if (e.message == DialogMessage::WM_COMMAND && e.id == 1010) {
      // The box runs while the argument is being built, so this line is written only once it has
      // closed. Escape logs "nested box 2".
      Log("nested box " + std::to_string(ui_.MessageBox(d.window(), "Nested", "From inside the dialog",
                                                        MB_OKCANCEL | MB_WARNING, 0)));
      return true;
    }
    return false;
  }

 private:
  Ui& ui_;
};

// Owns the rows and hands the list plain pointers to them, so it has to live as long as the list
// uses them. In main the window is destroyed while the handler still exists.
class Handler : public MainWindowHandler {
 public:
  explicit Handler(TerminalUi& ui) : ui_(ui) {}

  // Called from within CreateMainWindow. The first-run dialog comes before the columns and title
  // are set, so it is tested with no main window behind it.
  bool OnCreate() override {
    Log("create");
    if (std::getenv("VNK_E2E_FIRSTRUN")) {
      LoggingProcedure proc(ui_);
      WindowPos max = ui_.MaxFramePosition();
      Log("max " + std::to_string(max.cx) + "x" + std::to_string(max.cy));
      int r = ui_.RunDialog(kClientWindow, kDialog, proc);
      Log("firstrun result " + std::to_string(r));
      // std::exit does not unwind the stack, so the rest of main is skipped and the log has no
      // "exit" line. The process ends with 1.
      if (r == DID_CANCEL) std::exit(1);
    }
    // The order must match the cells that Fill stores, and column 5, the file name, is the one the
    // log lines quote.
    static constexpr ListColumn kColumns[] = {
        {"Address", ColumnAlign::kRight}, {"Type", ColumnAlign::kLeft},     {"Date", ColumnAlign::kCenter},
        {"Time", ColumnAlign::kCenter},   {"ObjSize", ColumnAlign::kRight}, {"File Name/Path", ColumnAlign::kLeft},
    };
    ui_.List().SetColumns(kColumns, kListColumnCount);
    ui_.List().SetTitle("Local Address: 2:250/7\nOutbound Zone: 2  Dir: /tmp/out");
    ui_.SetCommandEnabled(606, false);
    return true;
  }

  // Meant to be called once, with a count that is not negative. A second call would free records
  // already given to the list.
  void Fill(int rows) {
    // Sized once before the loop, since each record keeps a pointer into texts_ that later growth
    // would invalidate.
    texts_.resize(size_t(rows));
    records_.resize(size_t(rows));
    for (int i = 0; i < rows; ++i) {
      // Row 1 becomes "1/1", "Packet", "Dec 22", "0212", "10", "row1.pkt"; even rows are "Attach
      // List".
      texts_[size_t(i)] = {std::to_string(i) + "/1", i % 2 ? "Packet" : "Attach List", "Dec 22", "0212",
                           std::to_string(i * 10), "row" + std::to_string(i) + ".pkt"};
      auto& r = records_[size_t(i)];
      r = std::make_unique<TextRecord>();
      r->texts = &texts_[size_t(i)];
      // The row number stored as a pointer value, not an address to follow.
      r->owner = reinterpret_cast<void*>(intptr_t(i));
      ui_.List().InsertAtEnd(r.get());
    }
    // Asked for once after all the inserts, not per row, as a test fills 100,000 rows.
    ui_.List().Invalidate();
    ui_.List().Focus();
    ui_.List().Show();
  }

  // Logs the id first, so a command without a case below still leaves its line.
  void OnCommand(int id) override {
    Log("command " + std::to_string(id));
    switch (id) {
      case 601:
      case 613: {
        LoggingProcedure proc(ui_);
        // RunDialog returns only when the dialog is over, so all of its event lines precede the
        // result.
        Log("dialog result " + std::to_string(ui_.RunDialog(kClientWindow, id == 601 ? kDialog : kBigDialog, proc)));
        break;
      }
      case 602:
        Log("box " + std::to_string(ui_.MessageBox(kClientWindow, "Box Title", "Is the text shown?",
                                                   MB_YESNO | MB_ICONQUESTION, 4017)));
        break;
      case 603:
        // The tests' help library has no panel 4242: the call returns 1 at once and no viewer
        // opens. The next line is logged only after the viewer is closed.
        Log("help missing " + std::to_string(ui_.ShowHelp(HelpRequest::kPanel, 4242)));
        Log("help " + std::to_string(ui_.ShowHelp(HelpRequest::kPanel, std::atoi(Getenv("VNK_E2E_PANEL", "100")))));
        break;
      case 604: {
        FileChooserOptions options;
        options.title = "Send Files";
        options.okText = "~Send";
        options.helpButton = true;
        options.startDirectory = Getenv("VNK_E2E_DIR", "");
        std::vector<std::string> paths;
        bool ok = ui_.ChooseFiles(kClientWindow, options, &paths);
        Log("files " + std::to_string(ok) + " " + std::to_string(paths.size()));
        for (const std::string& p : paths) Log("file " + p);
        break;
      }
      case 605:
        // Null when no row is selected, and then nothing is logged.
        if (ListRecord* r = ui_.List().Selected()) {
          ui_.List().Remove(r);
          ui_.List().Invalidate();
          // The record can still be read after its removal, because records_ owns it and the list
          // only let go of it.
          Log("removed " + r->Text(5) + " count " + std::to_string(ui_.List().Count()));
        }
        break;
      case 609:
        ui_.PostQuit();
        break;
      default:
        break;
    }
  }

  // The record is null when the double click falls below the rows, which logs "enter empty" and
  // opens no menu. Otherwise the pop-up starts on 702, and the choice arrives through OnCommand.
  void OnControl(int notify, ListRecord* record) override {
    if (notify == CN_HELP) {
      Log("list help");
      return;
    }
    Log(std::string("enter ") + (record ? record->Text(5) : std::string("empty")));
    if (record) ui_.ShowPopupMenu(kPopup, 702);
  }

  // Without PostQuit the message loop would go on. SIGTERM takes this path, which logs "close" and
  // then "loop ended".
  void OnClose() override {
    Log("close");
    ui_.PostQuit();
  }

  void OnHelp(int menuItem) override { Log("menu help " + std::to_string(menuItem)); }

 private:
  TerminalUi& ui_;
  // Declared before records_, so it is destroyed after the records that point into it.
  std::vector<std::array<std::string, kListColumnCount>> texts_;
  // A row over six texts of the driver's.
  struct TextRecord : ListRecord {
    // Returns a view straight into texts_, so the buffer is not needed. The view holds as long as
    // that string is unchanged.
    std::string_view Cell(int column, CellBuffer&) const override {
      return (*texts)[size_t(column)];
    }
    const std::array<std::string, kListColumnCount>* texts = nullptr;
  };
  std::vector<std::unique_ptr<TextRecord>> records_;
};

}  // namespace

// Ends with 2 when there is no log to write to, 1 when the window cannot be created and 0 after a
// normal run.
int main() {
  const char* logPath = std::getenv("VNK_EVENT_LOG");
  if (logPath == nullptr) {
    std::fprintf(stderr, "VNK_EVENT_LOG is not set\n");
    return 2;
  }
  g_log = std::fopen(logPath, "a");
  if (g_log == nullptr) return 2;
  // The first line in a fresh log; the tests count on "help loaded" and "create" following it in
  // that order.
  Log("pid " + std::to_string(getpid()));
  int code = 0;
  {
    // The inner block destroys the handler and the terminal before the log is closed, so anything
    // logged during teardown still has an open file.
    TerminalUi ui;
    Handler handler(ui);
    if (const char* help = std::getenv("VNK_E2E_HELP")) Log("help loaded " + std::to_string(ui.CreateHelp(help, "Test Help")));
    if (!ui.CreateMainWindow(kMenu, kAccelerators, handler)) {
      Log("create failed");
      code = 1;
    } else {
      ui.SetFrameTitle("Driver Frame 1.0");
      handler.Fill(std::atoi(Getenv("VNK_E2E_ROWS", "30")));
      ui.RunMessageLoop();
      Log("loop ended");
      WindowPos pos;
      // Asked after the loop but before the window is destroyed, so a resize made during the run
      // shows, as in "frame 100x30".
      if (ui.QueryFramePosition(&pos))
        Log("frame " + std::to_string(pos.cx) + "x" + std::to_string(pos.cy) + " fl " + std::to_string(pos.fl));
      ui.DestroyHelp();
      ui.DestroyMainWindow();
    }
  }
  Log("exit " + std::to_string(code));
  std::fclose(g_log);
  return code;
}
