// A modal message box: the title, a headline naming the kind (question,
// warning, information, error), the text, and the buttons of the style.
// Escape answers Cancel, or No, or the only button; Enter presses the
// focused button (the first one to begin with); Left and Right move along
// the buttons.
#include <algorithm>

#include "platform/display_text.h"
#include "platform/terminal/session.h"

namespace vnk::terminal {

namespace {

using finalcut::FKey;
using finalcut::FPoint;
using finalcut::FSize;
using finalcut::FString;

// The "&" in `text` marks the shortcut letter and takes no column, which is why the width sums
// subtract 1.
struct ButtonSpec {
  const char* text;
  int id;
};

// The order is the order on screen. The first button gets the initial focus, and Enter falls back
// to it when no button has the focus. An unlisted style gives a lone OK.
std::vector<ButtonSpec> ButtonsOf(uint32_t style) {
  switch (style & MB_BUTTONS) {
    case MB_OKCANCEL:
      return {{"&OK", MBID_OK}, {"&Cancel", MBID_CANCEL}};
    case MB_RETRYCANCEL:
      return {{"&Retry", MBID_RETRY}, {"&Cancel", MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"&Abort", MBID_ABORT}, {"&Retry", MBID_RETRY}, {"&Ignore", MBID_IGNORE}};
    case MB_YESNO:
      return {{"&Yes", MBID_YES}, {"&No", MBID_NO}};
    case MB_YESNOCANCEL:
      return {{"&Yes", MBID_YES}, {"&No", MBID_NO}, {"&Cancel", MBID_CANCEL}};
    case MB_CANCEL:
      return {{"&Cancel", MBID_CANCEL}};
    case MB_ENTER:
      return {{"&Enter", MBID_ENTER}};
    default:
      return {{"&OK", MBID_OK}};
  }
}

// The kind of box, shown as a headline.
const char* HeadlineOf(uint32_t style) {
  switch (style & MB_ICONS) {
    case MB_ICONQUESTION:
      return "(?) Question";
    case MB_WARNING:
      return "(!) Warning";
    case MB_INFORMATION:
      return "(i) Information";
    case MB_ERROR:
      return "(X) Error";
    default:
      return nullptr;
  }
}

// The constructor works out the size and builds all widgets, Run shows the box until it is hidden,
// and Answer or Terminate sets the result and hides it. buttons_ and specs_ run in parallel: the
// same index means the same button.
class MessageBoxDialog final : public ModalDialog {
 public:
  MessageBoxDialog(const std::string& title, const std::string& text, uint32_t style)
      : ModalDialog(Session::Get().owner), specs_(ButtonsOf(style)) {
    setText(ToF(title));
    const int termW = int(ScreenArea().getWidth());
    const int termH = int(ScreenArea().getHeight());
    // Leaves 8 columns for frame and margins: 80 columns give 64, the upper limit, and 40 give 32.
    const int maxText = std::max(std::min(termW - 8, 64), 10);
    std::vector<std::string> lines = WrapText(text, size_t(maxText));
    // The text may hold names of outside origin: shown as DisplayText gives them.
    for (std::string& l : lines) l = DisplayText(l, /*markTrailingBlanks=*/false);
    const char* headline = HeadlineOf(style);

    int buttonsWidth = 0;
    // Label without "&", 4 columns of padding and a gap of 2: OK takes 2 + 4 + 2 = 8 and Cancel 6
    // + 4 + 2 = 12, so the pair needs 20.
    for (const ButtonSpec& b : specs_) buttonsWidth += int(std::string(b.text).size()) - 1 + 4 + 2;
    int textWidth = 0;
    for (const std::string& l : lines) textWidth = std::max(textWidth, int(TextWidth(l)));
    if (headline) textWidth = std::max(textWidth, int(TextWidth(headline)));
    int clientW = std::max({textWidth + 4, buttonsWidth + 2, int(TextWidth(title)) + 6, 24});
    clientW = std::min(clientW, std::max(termW - 2, 10));
    const int headRows = headline ? 2 : 0;
    // Lines that do not fit are dropped so that the buttons stay on the screen. On 24 rows with a
    // headline 24 - 3 - 2 - 3 = 16 lines remain.
    int maxLines = std::max(termH - 3 - headRows - 3, 1);
    if (int(lines.size()) > maxLines) lines.resize(size_t(maxLines));
    const int clientH = headRows + int(lines.size()) + 2;
    const int outerW = clientW + 2;
    const int outerH = std::min(clientH + 3, termH);
    setGeometry(FPoint{std::max((termW - outerW) / 2 + 1, 1), std::max((termH - outerH) / 2 + 1, 1)},
                FSize{std::size_t(outerW), std::size_t(outerH)});

    int y = 1;
    if (headline) {
      // The labels and buttons are children of the dialog, which deletes them with itself.
      auto head = new finalcut::FLabel(ToF(headline), this);
      head->setEmphasis();
      head->setGeometry(FPoint{3, y}, FSize{std::size_t(clientW - 4), 1});
      y += 2;
    }
    for (const std::string& l : lines) {
      auto label = new finalcut::FLabel(ToF(l), this);
      label->setGeometry(FPoint{3, y}, FSize{std::size_t(clientW - 4), 1});
      ++y;
    }
    ++y;
    // Centres the row of buttons: a client width of 24 and 20 columns of buttons start at (24 -
    // 20) / 2 + 2 = 4.
    int x = std::max((clientW - buttonsWidth) / 2, 0) + 2;
    for (size_t i = 0; i < specs_.size(); ++i) {
      int w = int(std::string(specs_[i].text).size()) - 1 + 4;
      auto button = new finalcut::FButton(ToF(specs_[i].text), this);
      button->setShadow(false);
      button->setGeometry(FPoint{x, y}, FSize{std::size_t(w), 1});
      // A copy for the callback, which runs long after this loop has ended.
      const int id = specs_[i].id;
      button->addCallback("clicked", [this, id] { Answer(id); });
      buttons_.push_back(button);
      x += w + 2;
    }
    buttons_.front()->setFocus();
  }

  // The scope spans the modal loop only, so the modal depth has dropped again before the caller
  // deletes the box.
  int Run() {
    ModalScope scope;
    exec();
    return answer_;
  }

  void Terminate() override {
    // Set explicitly, so that a box ended by the session is not taken for one the user answered.
    answer_ = MBID_ERROR;
    Close();
  }

 protected:
  void onKeyPress(finalcut::FKeyEvent* ev) override {
    const FKey key = ev->key();
    if (finalcut::isEscapeKey(key)) {
      ev->accept();
      // Cancel is looked for first, so a Yes/No/Cancel box answers Cancel and a Yes/No box answers
      // No. Abort/Retry/Ignore has neither: the key is consumed and the box stays open.
      for (int id : {MBID_CANCEL, MBID_NO}) {
        for (const ButtonSpec& b : specs_)
          if (b.id == id) return Answer(id);
      }
      if (specs_.size() == 1) Answer(specs_.front().id);
      return;
    }
    if (key == FKey::Left || key == FKey::Right || key == FKey::Up || key == FKey::Down) {
      ev->accept();
      int at = 0;
      for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->hasFocus()) at = int(i);
      int n = int(buttons_.size());
      // Wraps round at both ends. The extra + n is needed because -1 % n is negative in C++: with
      // 3 buttons, Left from the first gives (-1 + 3) % 3 = 2, the last.
      int next = ((at + ((key == FKey::Left || key == FKey::Up) ? -1 : 1)) % n + n) % n;
      buttons_[size_t(at)]->unsetFocus();
      buttons_[size_t(next)]->setFocus();
      buttons_[size_t(at)]->redraw();
      buttons_[size_t(next)]->redraw();
      return;
    }
    if (finalcut::isEnterKey(key)) {
      ev->accept();
      for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->hasFocus()) return Answer(specs_[i].id);
      return Answer(specs_.front().id);
    }
  }

 private:
  void Answer(int id) {
    answer_ = id;
    Close();
  }

  std::vector<ButtonSpec> specs_;
  std::vector<finalcut::FButton*> buttons_;
  // Holds unless a button, a key or Terminate sets another value before the loop ends.
  int answer_ = MBID_ERROR;
};

}  // namespace

int RunMessageBox(const std::string& title, const std::string& text, uint32_t style) {
  // Without a main window there is no parent for the box, so the caller gets the error value at
  // once.
  if (Session::Get().owner == nullptr) return MBID_ERROR;
  if ((style & MB_ICONS) == MB_ERROR) finalcut::FVTerm::getFOutput()->beep();
  auto box = new MessageBoxDialog(title, text, style);
  int answer = box->Run();
  // The delete has to precede AfterModal: the destructor takes the box off the list of open
  // dialogs, whose last entry AfterModal then activates.
  delete box;
  AfterModal();
  return answer;
}

}  // namespace vnk::terminal
