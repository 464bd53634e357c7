/*
 * Serves reads, writes and seeks on the caller's string through one shared position, and hands out
 * a stored listing entry by entry. A seek may leave the position past the end; the string grows
 * only when a write comes.
 */
#include "platform/memory_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vnk {

FsStatus BytesFile::Read(void* buf, size_t n, size_t* got) {
  *got = 0;
  if (mode_ != OpenMode::kRead && mode_ != OpenMode::kReadWrite)
    return FsStatus(FsCode::kIoError, EBADF);
  // At or past the end *got stays 0 with success: of 10 bytes, a read of 5 from position 8 gets 2,
  // the next gets 0.
  if (pos_ < bytes_->size()) {
    *got = std::min(n, bytes_->size() - size_t(pos_));
    memcpy(buf, bytes_->data() + pos_, *got);
    pos_ += *got;
  }
  return FsStatus();
}

FsStatus BytesFile::Write(const void* buf, size_t n) {
  if (mode_ == OpenMode::kRead) return FsStatus(FsCode::kIoError, EBADF);
  if (mode_ == OpenMode::kAppend) pos_ = bytes_->size();
  if (bytes_->size() < pos_ + n) bytes_->resize(size_t(pos_ + n));
  if (n > 0) memcpy(bytes_->data() + pos_, buf, n);
  pos_ += n;
  return FsStatus();
}

FsStatus BytesFile::Seek(int64_t offset) {
  if (offset < 0) return FsStatus(FsCode::kIoError, EINVAL);
  pos_ = uint64_t(offset);
  return FsStatus();
}

FsStatus BytesFile::SeekFromEnd(int64_t offset) {
  // With 10 bytes, -3 gives position 7.
  if (offset > 0 || uint64_t(-offset) > bytes_->size()) return FsStatus(FsCode::kIoError, EINVAL);
  pos_ = bytes_->size() - uint64_t(-offset);
  return FsStatus();
}

FsStatus BytesFile::Tell(int64_t* pos) {
  *pos = int64_t(pos_);
  return FsStatus();
}

FsStatus BytesFile::Size(int64_t* size) {
  *size = int64_t(bytes_->size());
  return FsStatus();
}

bool ListedSearch::Next(FileInfo* info) {
  if (next_ >= found_.size()) return false;
  *info = found_[next_++];
  return true;
}

}  // namespace vnk
