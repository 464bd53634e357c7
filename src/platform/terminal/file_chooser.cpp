// The file chooser: the files of one directory that match a wildcard
// filter, several of which can be selected, with navigation into other
// directories.  Space (or a click) selects a file, Enter opens a directory
// (or, on a file, takes the selection), Enter in the filter field applies
// it; the OK button returns the selected files as full paths.  A directory
// that cannot be read shows the system's reason beside its name.
#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/terminal/session.h"

namespace vnk::terminal {

namespace {

namespace fs = std::filesystem;
using finalcut::FKey;
using finalcut::FPoint;
using finalcut::FSize;
using finalcut::FString;

// Fill() adds a row with this name and Enter() tests for it, taking the parent path instead of
// appending the name to the directory.
constexpr const char* kUpDirectory = "..";

// Turns keys and clicks on the list into two callbacks that FileChooser fills in. Both are tested
// before the call, so an unset one does nothing.
class ChooserList final : public finalcut::FListBox {
 public:
  explicit ChooserList(finalcut::FWidget* parent) : finalcut::FListBox(parent) {}
  std::function<void()> enter;
  std::function<void()> toggleCurrent;

  void onKeyPress(finalcut::FKeyEvent* ev) override {
    if (FollowFocus(this, ev)) return;
    if (finalcut::isEnterKey(ev->key())) {
      ev->accept();
      if (enter) enter();
      return;
    }
    finalcut::FListBox::onKeyPress(ev);
  }
  void onMouseDown(finalcut::FMouseEvent* ev) override {
    // The base class goes first, because toggleCurrent acts on whichever row is current once the
    // click has been handled.
    finalcut::FListBox::onMouseDown(ev);
    if (ev->getButton() == finalcut::MouseButton::Left && isMultiSelection() && toggleCurrent) toggleCurrent();
  }
  void onMouseDoubleClick(finalcut::FMouseEvent* ev) override {
    if (ev->getButton() == finalcut::MouseButton::Left && enter) enter();
  }
};

class FilterEdit final : public finalcut::FLineEdit {
 public:
  explicit FilterEdit(finalcut::FWidget* parent) : finalcut::FLineEdit(parent) {}
  std::function<void()> apply;
  void onKeyPress(finalcut::FKeyEvent* ev) override {
    if (FollowFocus(this, ev)) return;
    if (finalcut::isEnterKey(ev->key())) {
      ev->accept();
      if (apply) apply();
      return;
    }
    if (finalcut::isEscapeKey(ev->key())) return;  // the dialog's
    finalcut::FLineEdit::onKeyPress(ev);
  }
};

struct Entry {
  std::string name;
  bool directory;
};

// True when the name fits at least one of the patterns, which are separated by semicolons or
// spaces: "*.pkt;*.txt" accepts "a.txt" on the second pass. A filter with no pattern in it, empty
// or separators alone, accepts every name.
bool Matches(const std::string& name, const std::string& filter) {
  size_t start = 0;
  bool any = false;
  while (start <= filter.size()) {
    size_t end = filter.find_first_of("; ", start);
    std::string pattern = filter.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // After the last pattern, start moves past size() to end the loop. For "*.c" (size 3) it
    // becomes 4; for "a;" (size 2) it becomes 2, which allows one more pass with an empty pattern
    // that is skipped.
    start = end == std::string::npos ? filter.size() + 1 : end + 1;
    if (pattern.empty()) continue;
    any = true;
    // Case is ignored. Without FNM_PERIOD, "*" also matches names that begin with a dot.
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return !any;
}

class FileChooser final : public ModalDialog {
 public:
  explicit FileChooser(const FileChooserOptions& options) : ModalDialog(Session::Get().owner), options_(options) {
    setText(ToF(options.title));
    const int termW = int(ScreenArea().getWidth());
    const int termH = int(ScreenArea().getHeight());
    // The lower bounds win over the terminal's size, so a very small terminal gets a dialog larger
    // than itself. On 80x24 this gives 72x22 at column 5, row 2, with clientW 70 and clientH 19;
    // the list is then 14 rows high, the hint is on row 18 and the buttons are on row 19.
    const int outerW = std::max(std::min(termW - 2, 72), 30);
    const int outerH = std::max(std::min(termH - 2, 22), 12);
    setGeometry(FPoint{std::max((termW - outerW) / 2 + 1, 1), std::max((termH - outerH) / 2 + 1, 1)},
                FSize{std::size_t(outerW), std::size_t(outerH)});
    const int clientW = outerW - 2;
    const int clientH = outerH - 3;

    directoryLabel_ = new finalcut::FLabel(this);
    directoryLabel_->setGeometry(FPoint{2, 1}, FSize{std::size_t(clientW - 2), 1});
    // The field before its label: deleted first, it tells the label.
    filter_ = new FilterEdit(this);
    filter_->setShadow(false);
    filter_->setGeometry(FPoint{11, 2}, FSize{std::size_t(std::max(clientW - 12, 8)), 1});
    filter_->setText("*");
    // The list is refilled on Enter, not while the pattern is being typed.
    filter_->apply = [this] { Fill(); };
    auto filterLabel = new finalcut::FLabel(ToF("&Filter:"), this);
    filterLabel->setGeometry(FPoint{2, 2}, FSize{8, 1});
    filterLabel->setAccelWidget(filter_);

    list_ = new ChooserList(this);
    list_->setGeometry(FPoint{2, 3}, FSize{std::size_t(clientW - 2), std::size_t(std::max(clientH - 5, 3))});
    if (options.multipleSelection) list_->setMultiSelection();
    list_->enter = [this] { Enter(); };
    list_->toggleCurrent = [this] { ToggleCurrent(); };

    auto hint = new finalcut::FLabel(
        ToF(options.multipleSelection ? "Space selects a file, Enter opens a directory" : "Enter opens a directory"),
        this);
    hint->setGeometry(FPoint{2, clientH - 1}, FSize{std::size_t(clientW - 2), 1});

    int x = 2;
    // Places buttons from left to right by advancing the captured x. A label two columns wide gets
    // a button of 6 and moves x from 2 to 9, leaving one free column.
    auto addButton = [&](const std::string& label, std::function<void()> action) {
      int w = int(TextWidth(label)) + 4;
      auto b = new finalcut::FButton(MnemonicText(label), this);
      b->setShadow(false);
      b->setGeometry(FPoint{x, clientH}, FSize{std::size_t(w), 1});
      b->addCallback("clicked", std::move(action));
      x += w + 1;
    };
    addButton(options.okText.empty() ? "OK" : options.okText, [this] { Accept(); });
    addButton("Cancel", [this] { Close(); });
    if (options.helpButton) addButton("Help", [this] { Help(); });

    // The error_code overloads keep a bad start directory from throwing; Fill() then tries to read
    // the resulting path and shows its own error.
    std::error_code ec;
    directory_ = options.startDirectory.empty() ? fs::current_path(ec) : fs::absolute(options.startDirectory, ec);
    directory_ = directory_.lexically_normal();
    Fill();
    list_->setFocus();
  }

  // Returns false and leaves *paths untouched when the dialog was closed without a choice, which
  // shows as an empty chosen_.
  bool Run(std::vector<std::string>* paths) {
    ModalScope scope;
    exec();
    if (chosen_.empty()) return false;
    *paths = chosen_;
    return true;
  }

 protected:
  void onKeyPress(finalcut::FKeyEvent* ev) override {
    if (finalcut::isEscapeKey(ev->key())) {
      ev->accept();
      Close();
    }
  }

 private:
  // Rebuilds entries_ and the list rows together and in the same order, so that row i is
  // entries_[i - 1]; Current() and Accept() depend on this. The filter applies to files, not to
  // directories.
  void Fill() {
    entries_.clear();
    const std::string filter = FromF(filter_->getText());
    std::vector<Entry> dirs;
    std::vector<Entry> files;
    std::error_code ec;
    // A failed open or increment sets ec and ends the loop. Entries read before that are kept, and
    // ec is still set when the label is built below.
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      const std::string name = it->path().filename().string();
      // The separate error code keeps one entry of unknown type from ending the loop; such an
      // entry is treated as a file. Symbolic links are followed, so a link to a directory counts
      // as a directory.
      if (it->is_directory(typeError)) dirs.push_back({name, true});
      else if (Matches(name, filter)) files.push_back({name, false});
    }
    // Compares bytes, so "Zoo" sorts before "apple".
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    if (directory_.has_parent_path() && directory_ != directory_.root_path()) entries_.push_back({kUpDirectory, true});
    entries_.insert(entries_.end(), dirs.begin(), dirs.end());
    entries_.insert(entries_.end(), files.begin(), files.end());

    // Clearing the rows drops their selection too, so marks do not survive a new filter or another
    // directory.
    list_->clear();
    for (const Entry& e : entries_) list_->insert(ToF(e.directory ? e.name + "/" : e.name));
    // A directory that could not be read (wholly or in part) is not an
    // empty one: the line above the list says why it shows nothing more.
    std::string where = directory_.string();
    if (ec) where += "  (" + std::generic_category().message(ec.value()) + ")";
    directoryLabel_->setText(ToF(where));
    if (isShown()) redraw();
  }

  // List rows count from 1, and an empty list yields nullptr. The pointer refers into entries_ and
  // is invalid after the next Fill().
  const Entry* Current() const {
    std::size_t cur = list_->currentItem();
    if (cur < 1 || cur > entries_.size()) return nullptr;
    return &entries_[cur - 1];
  }

  void Enter() {
    const Entry* e = Current();
    if (e == nullptr) return;
    if (e->directory) {
      // The new path is complete before Fill() clears entries_, after which e must not be used.
      directory_ = e->name == kUpDirectory ? directory_.parent_path() : directory_ / e->name;
      directory_ = directory_.lexically_normal();
      Fill();
      return;
    }
    Accept();
  }

  void ToggleCurrent() {
    std::size_t cur = list_->currentItem();
    const Entry* e = Current();
    if (e == nullptr || e->directory) return;
    if (list_->isSelected(cur)) list_->unselectItem(cur);
    else list_->selectItem(cur);
    list_->redraw();
  }

  // Marked files take precedence over the current row: with a and b marked, Enter on c returns a
  // and b. With no marks the current file is taken; if that row is a directory, the dialog beeps
  // and stays open.
  void Accept() {
    chosen_.clear();
    if (list_->isMultiSelection()) {
      // Directories are checked again here, since the list's own key handling can mark a row
      // without passing through ToggleCurrent().
      for (std::size_t i = 1; i <= entries_.size(); ++i)
        if (list_->isSelected(i) && !entries_[i - 1].directory) chosen_.push_back((directory_ / entries_[i - 1].name).string());
    }
    if (chosen_.empty()) {
      const Entry* e = Current();
      if (e && !e->directory) chosen_.push_back((directory_ / e->name).string());
    }
    if (chosen_.empty()) {
      finalcut::FVTerm::getFOutput()->beep();
      return;
    }
    Close();
  }

  void Help() {
    RunMessageBox(options_.title,
                  "Space or a click selects or clears a file; Enter opens a directory. "
                  "Type wildcards such as *.pkt;*.txt in the filter field and press Enter to apply them.",
                  MB_OK | MB_INFORMATION);
  }

  FileChooserOptions options_;
  fs::path directory_;
  std::vector<Entry> entries_;
  std::vector<std::string> chosen_;
  // The widgets are children of this dialog, which deletes them; these pointers do not own them.
  finalcut::FLabel* directoryLabel_ = nullptr;
  FilterEdit* filter_ = nullptr;
  ChooserList* list_ = nullptr;
};

}  // namespace

// False means cancelled, no owner window or a null paths. The call blocks until the dialog closes.
bool RunFileChooser(const FileChooserOptions& options, std::vector<std::string>* paths) {
  if (Session::Get().owner == nullptr || paths == nullptr) return false;
  auto chooser = new FileChooser(options);
  bool chosen = chooser->Run(paths);
  delete chooser;
  AfterModal();
  return chosen;
}

}  // namespace vnk::terminal
