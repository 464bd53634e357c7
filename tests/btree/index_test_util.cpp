/*
 * Builds index files that hold just a control block and wraps the engine's calls for tests that
 * pass keys as std::string. A test runs between IndexInit and IndexTerminate; Create writes an
 * empty file and opens it, and the handle it returns is what the other helpers work on. Key
 * lengths go to the engine as 16-bit numbers.
 */
#include "index_test_util.h"

#include "btree/format.h"

namespace vnk::test {

std::string EmptyIndexBytes(int blockSize) {
  std::string bytes(size_t(blockSize), '\0');
  btree::ControlFields c;
  c.blockSize = int16_t(blockSize);
  btree::EncodeControl(c, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

void IndexTest::SetUp() { ASSERT_EQ(engine_.IndexInit(initBuffers_, initBlockSize_), 1); }

void IndexTest::TearDown() { EXPECT_EQ(engine_.IndexTerminate(), 1); }

IndexHandle* IndexTest::Create(const std::string& name, int blockSize, IndexCompare compare) {
  dir_.Write(name, EmptyIndexBytes(blockSize));
  return Open(name, compare);
}

IndexHandle* IndexTest::Open(const std::string& name, IndexCompare compare) {
  return engine_.IndexOpen(Path(name).c_str(), compare);
}

IndexResult IndexTest::Insert(IndexHandle* h, const std::string& key, int32_t ref, int16_t allowEqual) {
  return engine_.IndexInsert(h, key.data(), int16_t(key.size()), ref, allowEqual);
}

IndexResult IndexTest::Delete(IndexHandle* h, const std::string& key, int32_t ref) {
  return engine_.IndexDelete(h, key.data(), int16_t(key.size()), ref);
}

IndexResult IndexTest::Find(IndexHandle* h, const std::string& key, int32_t* ref) {
  return engine_.IndexFind(h, key.data(), int16_t(key.size()), ref);
}

std::string IndexTest::KeyAt(IndexHandle* h) {
  int16_t length = 0;
  if (engine_.IndexGetKeyLength(h, &length) != 1) return "";
  // The buffer is one byte longer than the key, and the resize below drops that byte again.
  std::string key(size_t(length) + 1, '\0');
  if (engine_.IndexGetKey(h, key.data(), int16_t(key.size())) != 1) return "";
  key.resize(size_t(length));
  return key;
}

std::vector<std::pair<std::string, int32_t>> IndexTest::Walk(IndexHandle* h) {
  std::vector<std::pair<std::string, int32_t>> all;
  int32_t ref = 0;
  if (Find(h, "", &ref) < 0) return all;  // before every non-empty key
  // An empty key with a negative reference may lie before the place found, so the walk backs up
  // until IndexPrev gives no entry.
  while (engine_.IndexPrev(h, &ref) == 1) {
  }
  while (engine_.IndexNext(h, &ref) == 1) all.emplace_back(KeyAt(h), ref);
  return all;
}

}  // namespace vnk::test
