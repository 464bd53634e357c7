// The modal help viewer: a panel's title and its text laid out for the
// window's width, with its links.  Tab and Shift+Tab move along the links,
// Enter or a click follows one, Backspace (or "Back") returns to the page
// before, "Contents" and "Index" show those pages, Escape closes.  Only a
// link in view is followed: when scrolling takes the highlighted link out
// of view, the first link in view is highlighted instead (none when there
// is none).  The key hints beside the buttons are fitted to the room left.
//
// FINAL CUT's FTextView cannot mark parts of a line, so the text is drawn
// by a small view of its own that scrolls like it.
#include <algorithm>
#include <functional>

#include "platform/terminal/session.h"

namespace vnk::terminal {

namespace {

using finalcut::FKey;
using finalcut::FPoint;
using finalcut::FSize;
using finalcut::FString;

// Draws laid-out lines from top_ downwards and keeps one link highlighted. Scrolling goes through
// ScrollTo(), which keeps top_ in range, and is followed by KeepCurrentInView(), so that Enter
// acts on a link the reader can see.
class HelpTextView final : public finalcut::FWidget {
 public:
  explicit HelpTextView(finalcut::FWidget* parent) : finalcut::FWidget(parent) { setFocusable(true); }

  // This callback may call SetLines() on the same view, which replaces lines_ and links_.
  // References into either must not be used after it returns.
  std::function<void(int panel)> follow;
  std::function<void()> back;

  void SetLines(std::vector<HelpLine> lines) {
    lines_ = std::move(lines);
    links_.clear();
    for (size_t l = 0; l < lines_.size(); ++l)
      for (size_t k = 0; k < lines_[l].links.size(); ++k) links_.push_back({l, k});
    top_ = 0;
    current_ = -1;
    KeepCurrentInView();
    if (isShown()) redraw();
  }

 protected:
  // Paints the full width of each row, with blanks after the text and below the last line, so that
  // nothing of the previous page or scroll position remains.
  void draw() override {
    const auto& wc = getColorTheme();
    const std::size_t width = getWidth();
    for (int row = 0; row < int(getHeight()); ++row) {
      size_t l = size_t(top_ + row);
      print() << FPoint{1, row + 1};
      setColor(wc->dialog_fg, wc->dialog_bg);
      if (l >= lines_.size()) {
        print(FString(width, L' '));
        continue;
      }
      const HelpLine& line = lines_[l];
      FString text = ToF(line.text);
      std::size_t col = 0;  // 0-based character
      // Returns the link covering a column, or -1. The range is half open: column 4 with width 3
      // covers 4, 5 and 6.
      auto spanAt = [&](std::size_t c) -> long {
        for (size_t k = 0; k < line.links.size(); ++k)
          if (c >= line.links[k].column && c < line.links[k].column + line.links[k].width) return long(k);
        return -1;
      };
      for (; col < text.getLength() && col < width; ++col) {
        long k = spanAt(col);
        if (k < 0) {
          setColor(wc->dialog_fg, wc->dialog_bg);
        } else if (current_ >= 0 && links_[size_t(current_)].line == l && links_[size_t(current_)].span == size_t(k)) {
          setColor(wc->current_element_focus_fg, wc->current_element_focus_bg);
          if (Monochrome()) setReverse(true);
        } else {
          setColor(wc->label_emphasis_fg, wc->dialog_bg);
          if (Monochrome()) setUnderline(true);
        }
        print(text[col]);
        // Reverse and underline stand in for colour on a monochrome terminal. They are switched
        // off after each character so that they do not run on into plain text or padding.
        if (Monochrome()) {
          setReverse(false);
          setUnderline(false);
        }
      }
      setColor(wc->dialog_fg, wc->dialog_bg);
      if (col < width) print(FString(width - col, L' '));
    }
  }

  // Scrolling keys break out of the switch to the shared ending, which accepts the key, corrects
  // the highlight and redraws. The other cases return by themselves.
  void onKeyPress(finalcut::FKeyEvent* ev) override {
    const FKey key = ev->key();
    // Paging keeps one line of the old view: a height of 10 moves by 9. The minimum of 1 keeps a
    // one-row view moving.
    const int page = std::max(int(getHeight()) - 1, 1);
    switch (key) {
      case FKey::Up:
        ScrollTo(top_ - 1);
        break;
      case FKey::Down:
        ScrollTo(top_ + 1);
        break;
      case FKey::Page_up:
        ScrollTo(top_ - page);
        break;
      case FKey::Page_down:
        ScrollTo(top_ + page);
        break;
      case FKey::Home:
        ScrollTo(0);
        break;
      case FKey::End:
        // Deliberately too large; ScrollTo() cuts it back to the last full screen.
        ScrollTo(int(lines_.size()));
        break;
      case FKey::Tab:
      case FKey::Back_tab:
        if (!links_.empty()) {
          long n = long(links_.size());
          // Adding n before the second modulo handles the step back from the first link: with n =
          // 3, (-1 % 3 + 3) % 3 is 2, the last one. With no highlight, both directions start at
          // link 0.
          current_ = current_ < 0 ? 0 : ((current_ + (key == FKey::Tab ? 1 : -1)) % n + n) % n;
          ShowCurrent();
        }
        ev->accept();
        redraw();
        return;
      case FKey::Return:
      case FKey::Enter:
        if (current_ >= 0 && InView(links_[size_t(current_)]) && follow) {
          ev->accept();
          const Link& k = links_[size_t(current_)];
          // The panel number is read before the call, so it does not matter that following the
          // link replaces lines_.
          follow(lines_[k.line].links[k.span].panel);
          return;
        }
        break;
      case FKey::Backspace:
      case FKey::Erase:
        ev->accept();
        if (back) back();
        return;
      default:
        // The key is not accepted, so it can go on to the dialog, which closes on Escape.
        return;
    }
    ev->accept();
    KeepCurrentInView();
    redraw();
  }

  void onMouseDown(finalcut::FMouseEvent* ev) override {
    if (ev->getButton() != finalcut::MouseButton::Left) return;
    setFocus();
    size_t l = size_t(top_ + ev->getY() - 1);
    size_t c = size_t(ev->getX() - 1);
    if (l >= lines_.size()) return;
    for (size_t k = 0; k < lines_[l].links.size(); ++k) {
      const HelpLinkSpan& s = lines_[l].links[k];
      if (c >= s.column && c < s.column + s.width) {
        for (size_t i = 0; i < links_.size(); ++i)
          if (links_[i].line == l && links_[i].span == k) current_ = long(i);
        // The highlight is drawn before following, and the function returns straight after it,
        // since s may then refer to a replaced line. If the panel does not exist, the page stays
        // with the clicked link highlighted.
        redraw();
        if (follow) follow(s.panel);
        return;
      }
    }
  }

  void onWheel(finalcut::FWheelEvent* ev) override {
    ScrollTo(top_ + (ev->getWheel() == finalcut::MouseWheel::Up ? -3 : 3));
    KeepCurrentInView();
    redraw();
  }

 private:
  // Holds indexes into lines_ and into that line's links, so it is valid only together with the
  // lines it was built from.
  struct Link {
    size_t line;
    size_t span;
  };

  // Keeps the last screen full: 50 lines in a view of 20 allow top_ up to 30. Text shorter than
  // the view stays at 0.
  void ScrollTo(int top) {
    int maxTop = std::max(int(lines_.size()) - int(getHeight()), 0);
    top_ = std::clamp(top, 0, maxTop);
  }

  bool InView(const Link& k) const {
    return int(k.line) >= top_ && int(k.line) < top_ + int(getHeight());
  }

  // The highlighted link is one in view, or none.
  void KeepCurrentInView() {
    if (current_ >= 0 && InView(links_[size_t(current_)])) return;
    current_ = -1;
    for (size_t i = 0; i < links_.size(); ++i) {
      if (InView(links_[i])) {
        current_ = long(i);
        return;
      }
    }
  }

  void ShowCurrent() {
    int line = int(links_[size_t(current_)].line);
    if (line < top_) ScrollTo(line);
    if (line >= top_ + int(getHeight())) ScrollTo(line - int(getHeight()) + 1);
  }

  std::vector<HelpLine> lines_;
  std::vector<Link> links_;
  int top_ = 0;
  // Index into links_, or -1 for no highlight.
  long current_ = -1;
};

// One page of the viewer: a panel, the index or the contents.
struct Page {
  // Holds kPanel, kIndex or kContents here; RunHelpViewer() turns the other requests into a panel
  // number first. For the index and the contents, panel is not used.
  HelpRequest kind;
  int panel;
};

class HelpViewer final : public ModalDialog {
 public:
  HelpViewer(const HelpLibrary& library, const std::string& title)
      : ModalDialog(Session::Get().owner), library_(library) {
    setText(ToF(title));
    const int termW = int(ScreenArea().getWidth());
    const int termH = int(ScreenArea().getHeight());
    // An 80x24 terminal gives 78x22, with clientW 76 and clientH 19: the text takes rows 3 to 17
    // and the buttons row 19.
    const int outerW = std::max(std::min(termW - 2, 100), 20);
    const int outerH = std::max(termH - 2, 8);
    setGeometry(FPoint{std::max((termW - outerW) / 2 + 1, 1), std::max((termH - outerH) / 2 + 1, 1)},
                FSize{std::size_t(outerW), std::size_t(outerH)});
    const int clientW = outerW - 2;
    const int clientH = outerH - 3;

    heading_ = new finalcut::FLabel(this);
    heading_->setEmphasis();
    heading_->setGeometry(FPoint{2, 1}, FSize{std::size_t(clientW - 2), 1});
    text_ = new HelpTextView(this);
    text_->setGeometry(FPoint{2, 3}, FSize{std::size_t(clientW - 2), std::size_t(std::max(clientH - 4, 1))});
    text_->follow = [this](int panel) { Follow(panel); };
    text_->back = [this] { Back(); };

    int x = 2;
    const int y = clientH;
    auto addButton = [&](const char* label, std::function<void()> action) {
      // The ampersand marks the shortcut and takes no column, hence the -1: "&Back" gets 5 - 1 + 4
      // = 8 columns.
      int w = int(std::string(label).size()) - 1 + 4;
      auto b = new finalcut::FButton(ToF(label), this);
      b->setShadow(false);
      b->setGeometry(FPoint{x, y}, FSize{std::size_t(w), 1});
      // Focus goes back to the text after a button's action, so that the scrolling and link keys
      // work again at once.
      b->addCallback("clicked", [this, action] {
        action();
        text_->setFocus();
        redraw();
      });
      x += w + 1;
    };
    addButton("&Back", [this] { Back(); });
    addButton("&Contents", [this] { Go({HelpRequest::kContents, 0}); });
    addButton("&Index", [this] { Go({HelpRequest::kIndex, 0}); });
    addButton("Clos&e", [this] { Close(); });
    const int room = clientW - x - 2;
    const std::string hints = room > 0 ? FitKeyHints(Session::Get().helpHints, std::size_t(room)) : "";
    auto hint = new finalcut::FLabel(ToF(hints), this);
    if (!hints.empty()) hint->setGeometry(FPoint{x + 1, y}, FSize{std::size_t(room + 1), 1});
    else hint->hide();
    text_->setFocus();
  }

  // False when the page does not exist.
  bool Open(const Page& page) {
    if (!Exists(page)) return false;
    history_.clear();
    Render(page);
    history_.push_back(page);
    return true;
  }

  void Run() {
    ModalScope scope;
    exec();
  }

 protected:
  void onKeyPress(finalcut::FKeyEvent* ev) override {
    if (finalcut::isEscapeKey(ev->key())) {
      ev->accept();
      Close();
    }
  }

 private:
  bool Exists(const Page& page) const {
    return page.kind == HelpRequest::kIndex || page.kind == HelpRequest::kContents ||
           library_.Find(page.panel) != nullptr;
  }

  // A page that does not exist gives a beep and changes neither the display nor the history, so
  // history_ holds only pages that Render() can show.
  void Go(const Page& page) {
    if (!Exists(page)) {
      finalcut::FVTerm::getFOutput()->beep();
      return;
    }
    Render(page);
    history_.push_back(page);
  }

  void Follow(int panel) {
    Go({HelpRequest::kPanel, panel});
    redraw();
  }

  // The last history entry is the page on display, so going back needs two: [A, B] becomes [A] and
  // A is rendered. B is dropped, and there is no way forward again.
  void Back() {
    if (history_.size() < 2) return;
    history_.pop_back();
    Render(history_.back());
    redraw();
  }

  // The page must have passed Exists(), because the result of Find() is used unchecked. History is
  // left to the callers, which lets Back() render without adding an entry.
  void Render(const Page& page) {
    std::string heading;
    std::vector<std::string> source;
    if (page.kind == HelpRequest::kIndex) {
      heading = "Index";
      source = library_.IndexText();
    } else if (page.kind == HelpRequest::kContents) {
      heading = library_.title().empty() ? "Contents" : library_.title() + " - Contents";
      source = library_.ContentsText();
      if (source.empty()) {
        // No table of contents: every panel, in the library's order.
        for (const HelpIndexEntry& e : library_.Index())
          source.push_back(" [[" + std::to_string(e.panel) + "|" + e.title + "]]");
      }
    } else {
      const HelpPanel* p = library_.Find(page.panel);
      heading = p->title;
      source = p->lines;
    }
    heading_->setText(ToF(heading));
    // The width is known because the constructor sets the geometry first. Each rendering starts at
    // the top, including a return through Back().
    text_->SetLines(LayoutHelpText(source, std::max<std::size_t>(text_->getWidth() - 1, 1)));
    if (isShown()) redraw();
  }

  // A reference, so the library must outlive the viewer; RunHelpViewer() deletes the viewer before
  // it returns.
  const HelpLibrary& library_;
  finalcut::FLabel* heading_ = nullptr;
  HelpTextView* text_ = nullptr;
  std::vector<Page> history_;
};

}  // namespace

// Returns 0 once the viewer has been shown and closed, and 1 when there is no owner window or the
// page does not exist. The panel argument matters for kPanel alone; the keys and using-help pages
// take their numbers from the library.
int RunHelpViewer(const HelpLibrary& library, const std::string& title, HelpRequest request, int panel) {
  if (Session::Get().owner == nullptr) return 1;
  Page page{HelpRequest::kPanel, panel};
  switch (request) {
    case HelpRequest::kPanel:
      break;
    case HelpRequest::kIndex:
    case HelpRequest::kContents:
      page = {request, 0};
      break;
    case HelpRequest::kKeys:
      page.panel = library.keysPanel();
      break;
    case HelpRequest::kUsingHelp:
      page.panel = library.usingPanel();
      break;
  }
  auto viewer = new HelpViewer(library, title);
  // Opening comes before Run(), so a missing page ends the call without a dialog appearing.
  bool shown = viewer->Open(page);
  if (shown) viewer->Run();
  delete viewer;
  AfterModal();
  return shown ? 0 : 1;
}

}  // namespace vnk::terminal
