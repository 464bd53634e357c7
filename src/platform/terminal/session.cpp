/*
 * Keeps the state the terminal dialogs share and moves activation between nested modal windows.
 * ModalScope counts the depth and reports only its first and last step, while each ModalDialog
 * enters itself in a list whose last entry is the innermost. After a dialog is deleted, AfterModal
 * activates the new last entry or, with none left, the main window. The rest converts, measures
 * and wraps text for the widgets.
 */
#include "platform/terminal/session.h"

#include <algorithm>

#include "platform/display_text.h"

namespace vnk::terminal {

Session& Session::Get() {
  static Session session;
  return session;
}

ModalScope::ModalScope() {
  Session& s = Session::Get();
  // Only the step from 0 to 1 is reported; a box opened over a dialog goes from 1 to 2 silently.
  if (s.modalDepth++ == 0 && s.modalChanged) s.modalChanged(true);
}

ModalScope::~ModalScope() {
  Session& s = Session::Get();
  if (--s.modalDepth == 0 && s.modalChanged) s.modalChanged(false);
}

ModalDialog::ModalDialog(finalcut::FWidget* parent) : finalcut::FDialog(parent) {
  setModal();
  setTitlebarButtonVisibility(false);
  setResizeable(false);
  setMinimizable(false);
  // Entered on construction, so a dialog created while another is open stands after it.
  Open().push_back(this);
}

ModalDialog::~ModalDialog() {
  auto& open = Open();
  // Removed by value, so the list stays right even if this is not the last entry.
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void ModalDialog::Close() {
  if (isShown()) hide();  // ends the modal loop
}

void ModalDialog::Reactivate() {
  if (!isShown()) return;
  // Deleting a dialog hands the activation to the window the toolkit deems
  // the previous one, which can be the main frame: a dialog that opened
  // another (the files dialog its file handling) would then run on, modal
  // but hidden behind it.  It comes back on top.
  raiseWindow();
  finalcut::FWidget* focus = getWindowFocusWidget();
  finalcut::FWindow::setActiveWindow(this);
  // Three choices in turn: the control that had the focus, if it can still take it, then the first
  // child that accepts it, then the dialog itself.
  if (focus != nullptr && focus->isShown() && focus->isEnabled()) {
    // The toolkit thinks the widget still has the focus and would skip it.
    if (focus->hasFocus()) focus->unsetFocus();
    focus->setFocus();
  } else if (!focusFirstChild()) {
    setFocus();
  }
  redraw();
}

void AfterModal() {
  Session& s = Session::Get();
  auto& open = ModalDialog::Open();
  if (!open.empty()) {
    open.back()->Reactivate();
  } else if (s.mainReactivated) {
    s.mainReactivated();
  }
}

std::vector<ModalDialog*>& ModalDialog::Open() {
  static std::vector<ModalDialog*> open;
  return open;
}

void ModalDialog::onClose(finalcut::FCloseEvent* ev) {
  // Only the backend ends its dialogs.
  ev->ignore();
}

finalcut::FSize ScreenArea() {
  finalcut::FApplication* app = Session::Get().app;
  // Before the application object exists a common terminal size stands in, so that layout code has
  // something to work with.
  if (app == nullptr) return finalcut::FSize{80, 24};
  return finalcut::FSize{std::max<std::size_t>(app->getClientWidth(), 1),
                         std::max<std::size_t>(app->getClientHeight(), 1)};
}

bool FollowFocus(finalcut::FWidget* self, finalcut::FKeyEvent* ev) {
  finalcut::FWidget* focus = finalcut::FWidget::getFocusWidget();
  // The test against self also stops endless recursion: the event would come straight back to the
  // handler that called this. A false result leaves the key to the caller.
  if (focus == nullptr || focus == self || focus->isWindowWidget()) return false;
  if (finalcut::FWindow::getWindowWidget(focus) != finalcut::FWindow::getWindowWidget(self)) return false;
  finalcut::FApplication::sendEvent(focus, ev);
  ev->accept();
  return true;
}

finalcut::FString ToF(const std::string& s) { return finalcut::FString(s); }

finalcut::FString ToShown(std::string_view s, bool markTrailingBlanks) {
  if (IsPlainDisplayText(s, markTrailingBlanks)) return finalcut::FString(std::string(s));
  return finalcut::FString(DisplayText(s, markTrailingBlanks));
}

bool Monochrome() { return finalcut::FVTerm::getFOutput()->isMonochron(); }

bool HasReverseVideo() {
  const char* rev = finalcut::FTermcap::strings[int(finalcut::Termcap::t_enter_reverse_mode)].string;
  const char* so = finalcut::FTermcap::strings[int(finalcut::Termcap::t_enter_standout_mode)].string;
  // Either capability is enough, since standout mode also sets a text apart. An absent one may be
  // null or empty.
  return (rev != nullptr && *rev != '\0') || (so != nullptr && *so != '\0');
}

std::string FromF(const finalcut::FString& s) { return s.toString(); }

finalcut::FString MnemonicText(const std::string& s) {
  std::string r;
  for (char c : s) r += c == '~' ? '&' : c;
  return ToF(r);
}

// Counts columns, not bytes: a two-byte accented letter counts as 1.
size_t TextWidth(const std::string& s) {
  return finalcut::getColumnWidth(ToF(s));
}

// Newlines are kept and runs of spaces shrink to one. With width 5, "aa bbb c" gives "aa" and "bbb
// c": joining the first two words would take 6, the last two exactly 5.
std::vector<std::string> WrapText(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  // With a width of 0 the loop that splits long words would never end.
  if (width == 0) width = 1;
  size_t start = 0;
  // The `<=` gives an empty text one empty line, and a text ending in a newline an empty last one.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() + 1 : nl + 1;
    std::string line;
    size_t i = 0;
    if (para.empty()) lines.emplace_back();
    while (i < para.size()) {
      size_t j = para.find(' ', i);
      std::string word = para.substr(i, j == std::string::npos ? std::string::npos : j - i);
      i = j == std::string::npos ? para.size() : j + 1;
      if (word.empty()) continue;
      if (!line.empty() && TextWidth(line) + 1 + TextWidth(word) > width) {
        lines.push_back(line);
        line.clear();
      }
      // A word too long for a line is cut into pieces; `line` is empty by now, as the test above
      // flushed it. With width 3, "abcdefgh" yields "abc" and "def", and "gh" goes on to be joined
      // with the next word.
      while (TextWidth(word) > width) {
        finalcut::FString w = ToF(word);
        lines.push_back(FromF(w.left(width)));
        word = FromF(w.mid(width + 1, w.getLength() - width));
      }
      if (!line.empty()) line += ' ';
      line += word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace vnk::terminal
