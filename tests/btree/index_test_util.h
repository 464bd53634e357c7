// Helpers for the index engine's tests: empty index files, a fixture that
// runs the engine in a temporary directory, a file access that fails on
// demand, and an assertion on the engine's failure report.
#ifndef VNK_TESTS_BTREE_INDEX_TEST_UTIL_H_
#define VNK_TESTS_BTREE_INDEX_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "btree/checker.h"
#include "btree/error_codes.h"
#include "btree/file_access.h"
#include "support/temp_dir.h"

namespace vnk::test {

// The bytes of an empty index: the control block alone.
std::string EmptyIndexBytes(int blockSize);

// Expects `expr`, an operation of `engine`, to give -1 with the given error
// code and site, both in its result and in the engine's report.
#define EXPECT_INDEX_FAIL(engine, expr, wantCode, wantSite) \
  do {                                                      \
    const ::vnk::IndexResult result_ = (expr);              \
    EXPECT_EQ(result_.value, ::vnk::INDEX_FAIL);            \
    EXPECT_EQ(result_.code, (wantCode));                    \
    EXPECT_EQ(result_.site, (wantSite));                    \
    EXPECT_EQ((engine).IndexErrorCode(), (wantCode));       \
    EXPECT_EQ((engine).IndexErrorSite(), (wantSite));       \
  } while (0)

// Expects the index open under `h` in `engine` to pass every structure check.
#define EXPECT_INDEX_SOUND(engine, h)                                           \
  do {                                                                          \
    const ::vnk::IndexCheckReport report_ = (engine).IndexCheck(h);             \
    EXPECT_TRUE(report_.ok()) << "check " << report_.brokenCheck << " block "   \
                              << report_.block << " entry " << report_.entry    \
                              << ": " << report_.message;                       \
  } while (0)

// Runs an engine for one test: IndexInit in SetUp, IndexTerminate (which
// must succeed) in TearDown.
class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates an empty index file and opens it.
  IndexHandle* Create(const std::string& name, int blockSize = 512,
                      IndexCompare compare = nullptr);
  IndexHandle* Open(const std::string& name, IndexCompare compare = nullptr);
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  std::string FileBytes(const std::string& name) const { return dir_.Read(name); }
  void WriteFile(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }

  // Verbs over one handle.
  IndexResult Insert(IndexHandle* h, const std::string& key, int32_t ref, int16_t allowEqual = 1);
  IndexResult Delete(IndexHandle* h, const std::string& key, int32_t ref);
  IndexResult Find(IndexHandle* h, const std::string& key, int32_t* ref);
  std::string KeyAt(IndexHandle* h);  // the key under the cursor, "" off an entry
  // Every (key, reference) from the first entry on, by IndexNext.
  std::vector<std::pair<std::string, int32_t>> Walk(IndexHandle* h);

  int16_t initBuffers_ = 0;
  int16_t initBlockSize_ = 0;
  TempDir dir_;
  IndexEngine engine_;
};

// Fails the Nth seek, read or write (counted from 1 since Arm), or every one
// from the Nth on; passes everything else to a POSIX access of its own.
class FailingFileAccess : public IndexFileAccess {
 public:
  enum class Kind { kSeek, kRead, kWrite };
  void Arm(Kind kind, int nth, bool persistent) {
    kind_ = kind;
    nth_ = nth;
    persistent_ = persistent;
    seen_ = 0;
    fired_ = false;
  }
  void Disarm() { nth_ = 0; }
  bool fired() const { return fired_; }

  int32_t Open(const char* path, IndexFileMode mode) override { return inner_.Open(path, mode); }
  bool Identify(const char* path, IndexFileIdentity* identity) override {
    return inner_.Identify(path, identity);
  }
  bool Seek(int32_t h, uint64_t offset) override {
    return !Trip(Kind::kSeek) && inner_.Seek(h, offset);
  }
  int32_t Read(int32_t h, void* buffer, int32_t count) override {
    return Trip(Kind::kRead) ? -1 : inner_.Read(h, buffer, count);
  }
  int32_t Write(int32_t h, const void* buffer, int32_t count) override {
    return Trip(Kind::kWrite) ? -1 : inner_.Write(h, buffer, count);
  }
  // A sync hands written bytes to the file: it fails as a write does.
  bool Sync(int32_t h) override { return !Trip(Kind::kWrite) && inner_.Sync(h); }
  bool SyncRange(int32_t h, uint64_t offset, uint64_t count) override {
    return !Trip(Kind::kWrite) && inner_.SyncRange(h, offset, count);
  }
  void Close(int32_t h) override { inner_.Close(h); }

 private:
  bool Trip(Kind kind) {
    if (nth_ == 0 || kind != kind_) return false;
    ++seen_;
    if (seen_ == nth_ || (persistent_ && seen_ > nth_)) {
      fired_ = true;
      return true;
    }
    return false;
  }

  PosixIndexFileAccess inner_;
  Kind kind_ = Kind::kRead;
  int nth_ = 0;
  bool persistent_ = false;
  int seen_ = 0;
  bool fired_ = false;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_BTREE_INDEX_TEST_UTIL_H_
