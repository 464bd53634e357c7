// What the parts of the terminal backend share: the application object, the
// window that owns every dialog, the modal depth, the termination state,
// and the helpers that convert texts between the program and FINAL CUT.
// Internal to src/platform/terminal.
#ifndef VNK_PLATFORM_TERMINAL_SESSION_H_
#define VNK_PLATFORM_TERMINAL_SESSION_H_

#include <final/final.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/help_library.h"
#include "platform/ui.h"

namespace vnk::terminal {

class Session {
 public:
  static Session& Get();

  finalcut::FApplication* app = nullptr;
  // The main window: the parent of every dialog and box.
  finalcut::FWidget* owner = nullptr;
  // Called when the first modal window opens and after the last one closed
  // (true: a modal window is open), to lock the main window's menu bar.
  std::function<void(bool)> modalChanged;
  // Called after the last modal window went away, to give the main window
  // its focus back.
  std::function<void()> mainReactivated;

  int modalDepth = 0;
  // A hangup, a termination signal or the end of the terminal: the modal
  // windows end, the innermost first, and none opens again.
  bool terminating = false;
  // The terminal the program runs in is gone: nothing can be shown.
  bool terminalGone = false;
  // The key hints of the help window (FitKeyHints).
  std::vector<KeyHint> helpHints;
};

// Counts a modal window open for its lifetime.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

// A modal dialog of the backend that ends when the session terminates.
//
// Modal loops nest, and the toolkit ends only the innermost one: a loop
// asked to end while a loop inside it runs would go on once the inner one
// ends.  So the session ends them one at a time, the innermost first
// (Terminate), each from its own loop.
class ModalDialog : public finalcut::FDialog {
 public:
  explicit ModalDialog(finalcut::FWidget* parent);
  ~ModalDialog() override;
  // Ends the modal loop.
  void Close();
  // Called when the session terminates while this dialog is the innermost.
  virtual void Terminate() { Close(); }
  // The window is active again after a modal window over it went away:
  // it takes the keys, its title shows it active, its focus control has
  // the focus (and the cursor when it shows one).
  virtual void Reactivate();
  // The open modal dialogs, innermost last.
  static std::vector<ModalDialog*>& Open();

 protected:
  void onClose(finalcut::FCloseEvent* ev) override;
};

// After a modal window was deleted: the window under it (the next open
// dialog, or the main window) is made active again.
void AfterModal();

// The cells a dialog can use: the terminal below the menu bar.  Dialog
// positions count from its top left (1, 1).
finalcut::FSize ScreenArea();

// Keys typed ahead of a focus change are read in one batch and all arrive
// at the widget that had the focus before.  A widget's key handler calls
// this first: true when the key went on to the widget of the same window
// that has the focus now.
bool FollowFocus(finalcut::FWidget* self, finalcut::FKeyEvent* ev);

// UTF-8 <-> FString.
finalcut::FString ToF(const std::string& s);
// A text of outside origin as the screen shows it (platform/display_text.h);
// `markTrailingBlanks` false for lines the program pads itself.
finalcut::FString ToShown(std::string_view s, bool markTrailingBlanks = true);
std::string FromF(const finalcut::FString& s);
// A resource text for a FINAL CUT widget: "~" marks the mnemonic ("&").
finalcut::FString MnemonicText(const std::string& s);
// Characters (terminal columns) of UTF-8 text.
size_t TextWidth(const std::string& s);
// Splits text into lines of at most `width` characters at spaces.
std::vector<std::string> WrapText(const std::string& text, size_t width);

// The boxes and windows, each modal.  Return values as in vnk::Ui.
int RunMessageBox(const std::string& title, const std::string& text, uint32_t style);
int RunTemplateDialog(const DialogTemplate& dialog, DialogProcedure& procedure);
bool RunFileChooser(const FileChooserOptions& options, std::vector<std::string>* paths);
// 0 when shown, 1 when the request names no panel of the library.
int RunHelpViewer(const HelpLibrary& library, const std::string& title, HelpRequest request, int panel);

// True when the output shows no colours (TERM=vt100, dumb): selections are
// drawn in reverse video then.
bool Monochrome();
// True when the terminal has reverse video (TERM=dumb has none: the list
// marks its selected row with ">" then).
bool HasReverseVideo();

}  // namespace vnk::terminal

#endif  // VNK_PLATFORM_TERMINAL_SESSION_H_
