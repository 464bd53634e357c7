#include "support/faulty_file_system.h"

namespace vnk::test {

namespace {

class FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> real, FaultyFileSystem* fs, std::string path)
      : real_(std::move(real)), fs_(fs), path_(std::move(path)) {}
  bool Read(void* buf, size_t n, size_t* got) override {
    if (fs_->ShouldFail(FsOp::kRead, path_)) {
      *got = 0;
      return false;
    }
    return real_->Read(buf, n, got);
  }
  bool Write(const void* buf, size_t n) override {
    if (fs_->ShouldFail(FsOp::kWrite, path_)) return false;
    return real_->Write(buf, n);
  }
  bool Seek(int64_t offset) override {
    if (fs_->ShouldFail(FsOp::kSeek, path_)) return false;
    return real_->Seek(offset);
  }
  bool SeekFromEnd(int64_t offset) override {
    if (fs_->ShouldFail(FsOp::kSeek, path_)) return false;
    return real_->SeekFromEnd(offset);
  }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    if (fs_->ShouldFail(FsOp::kRead, path_)) {
      *got = 0;
      return false;
    }
    return real_->ReadAt(offset, buf, n, got);
  }
  bool WriteAt(uint64_t offset, const void* buf, size_t n) override {
    if (fs_->ShouldFail(FsOp::kWrite, path_)) return false;
    return real_->WriteAt(offset, buf, n);
  }
  bool Tell(int64_t* pos) override { return real_->Tell(pos); }
  bool Size(int64_t* size) override { return real_->Size(size); }
  bool Flush() override { return real_->Flush(); }
  bool Close() override { return real_->Close(); }

 private:
  std::unique_ptr<File> real_;
  FaultyFileSystem* fs_;
  std::string path_;
};

}  // namespace

void FaultyFileSystem::Fail(FsOp op, std::string pathPart) {
  rules_.push_back({op, std::move(pathPart), false});
}

void FaultyFileSystem::FailOnce(FsOp op, std::string pathPart) {
  rules_.push_back({op, std::move(pathPart), true});
}

int FaultyFileSystem::Calls(FsOp op) const { return calls_[int(op)]; }

bool FaultyFileSystem::ShouldFail(FsOp op, const std::string& path) {
  ++calls_[int(op)];
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->op == op && path.find(it->pathPart) != std::string::npos) {
      if (it->once) rules_.erase(it);
      return true;
    }
  }
  return false;
}

std::unique_ptr<DirectorySearch> FaultyFileSystem::Search(const std::string& dir,
                                                          std::string_view pattern,
                                                          SearchKind kind) {
  if (ShouldFail(FsOp::kSearch, dir)) return nullptr;
  return real_.Search(dir, pattern, kind);
}

bool FaultyFileSystem::GetInfo(const std::string& path, FileInfo* info) {
  if (ShouldFail(FsOp::kGetInfo, path)) return false;
  return real_.GetInfo(path, info);
}

bool FaultyFileSystem::DirectoryExists(const std::string& path) {
  if (ShouldFail(FsOp::kDirectoryExists, path)) return false;
  return real_.DirectoryExists(path);
}

bool FaultyFileSystem::FileExists(const std::string& path) {
  if (ShouldFail(FsOp::kFileExists, path)) return false;
  return real_.FileExists(path);
}

bool FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (ShouldFail(FsOp::kRename, from)) return false;
  return real_.Rename(from, to);
}

bool FaultyFileSystem::Remove(const std::string& path) {
  if (ShouldFail(FsOp::kRemove, path)) return false;
  return real_.Remove(path);
}

bool FaultyFileSystem::ReplaceContents(const std::string& path, std::string_view bytes) {
  if (ShouldFail(FsOp::kReplaceContents, path)) return false;
  return real_.ReplaceContents(path, bytes);
}

std::unique_ptr<File> FaultyFileSystem::Open(const std::string& path, OpenMode mode,
                                             Sharing sharing) {
  if (ShouldFail(mode == OpenMode::kRead ? FsOp::kOpenRead : FsOp::kOpenWrite, path)) return nullptr;
  auto f = real_.Open(path, mode, sharing);
  if (!f) return nullptr;
  return std::make_unique<FaultyFile>(std::move(f), this, path);
}

std::unique_ptr<File> FaultyFileSystem::OpenLocked(const std::string& path, OpenMode mode,
                                                   FileLock lock, LockedOpenResult* result) {
  if (ShouldFail(mode == OpenMode::kRead ? FsOp::kOpenRead : FsOp::kOpenWrite, path)) {
    *result = LockedOpenResult::kFailed;
    return nullptr;
  }
  auto f = real_.OpenLocked(path, mode, lock, result);
  if (!f) return nullptr;
  return std::make_unique<FaultyFile>(std::move(f), this, path);
}

}  // namespace vnk::test
