#include "outbound/list_reader.h"

#include <cstring>
#include <memory>

#include "outbound/list_text.h"

namespace vnk {

namespace {

constexpr size_t kReadSize = 16 * 1024;  // on the stack: no allocation per list

// The line being put together from the blocks read.
class LineAssembler {
 public:
  explicit LineAssembler(const ListLineFn& line) : line_(line) { pending_.reserve(256); }

  // Takes bytes of text (no end-of-file mark among them).
  void Take(const char* p, size_t n) {
    while (n > 0) {
      const void* nl = memchr(p, '\n', n);
      const size_t part = nl != nullptr ? size_t(static_cast<const char*>(nl) - p) : n;
      Keep(p, part);
      if (nl == nullptr) return;
      Emit(true);
      p += part + 1;
      n -= part + 1;
    }
  }

  // The end of the text: a last line without LF counts unless nothing but a
  // CR (or nothing) is left of it.
  void Finish() {
    if (pending_.empty() && !cut_) return;
    if (!cut_ && pending_ == "\r") return;
    Emit(false);
  }

 private:
  void Keep(const char* p, size_t n) {
    if (n == 0) return;
    lastByte_ = p[n - 1];
    if (cut_) return;
    const size_t room = LIST_LINE_LIMIT + 1 - pending_.size();  // one byte more: a CR may end it
    if (n <= room) {
      pending_.append(p, n);
      return;
    }
    pending_.append(p, room);
    pending_.resize(LIST_LINE_LIMIT);
    cut_ = true;
  }

  void Emit(bool lf) {
    ListReadLine l;
    std::string_view content(pending_);
    const bool cr = cut_ ? lastByte_ == '\r' : (!content.empty() && content.back() == '\r');
    if (cr && !cut_) content.remove_suffix(1);
    if (content.size() > LIST_LINE_LIMIT) {  // one byte too many, and no CR to end it
      content = content.substr(0, LIST_LINE_LIMIT);
      cut_ = true;
    }
    l.content = content;
    l.lineEnd = lf ? (cr ? std::string_view("\r\n") : std::string_view("\n"))
                   : (cr ? std::string_view("\r") : std::string_view());
    l.cut = cut_;
    line_(l);
    pending_.clear();
    cut_ = false;
    lastByte_ = 0;
  }

  const ListLineFn& line_;
  std::string pending_;
  bool cut_ = false;
  char lastByte_ = 0;  // the last byte of the line read so far, kept or not
};

}  // namespace

FsStatus ReadListLines(FileSystem& fs, const std::string& path, const ListLineFn& line) {
  FsStatus st;
  std::unique_ptr<File> f = fs.Open(path, OpenMode::kRead, Sharing::kDenyNone, &st);
  if (!f) return st;
  LineAssembler lines(line);
  char buf[kReadSize];
  for (;;) {
    size_t got = 0;
    if (!f->Read(buf, kReadSize, &got)) return FsStatus();  // the partial line is dropped
    const void* end = memchr(buf, LIST_END_OF_TEXT, got);
    if (end != nullptr) {
      lines.Take(buf, size_t(static_cast<const char*>(end) - buf));
      break;
    }
    lines.Take(buf, got);
    if (got < kReadSize) break;  // a short read is the end of the file
  }
  lines.Finish();
  return FsStatus();
}

}  // namespace vnk
