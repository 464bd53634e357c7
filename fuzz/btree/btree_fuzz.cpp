// Fuzz target: arbitrary bytes opened as an index file, then a script of
// finds, steps, key reads, insertions, deletions and replacements over two
// handles.  Input layout:
//
//   0      1  pool: bits 0-1 add to 4 buffers, bit 2 picks 1024-byte buffers
//   1      2  script length n (little-endian, cut to what follows)
//   3      n  script
//   3+n    .. the index file
//
// Findings: any crash or sanitizer report; IndexTerminate failing at the
// end; an index that passed the structure checker before the script (with
// its runs of equal keys in order) failing it afterwards; and a second
// engine taking a handle of the first for one of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "btree/btree.h"
#include "btree/checker.h"
#include "btree/error_codes.h"

namespace {

class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string Key() {
    const int length = Byte() % 24;
    std::string key;
    for (int i = 0; i < length; ++i) key += char("abcdeABCDE \x01\xff"[Byte() % 13]);
    return key;
  }
  int32_t Ref() { return int32_t(Byte()) - 64; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::string FilePath() {
  return "/tmp/vnk-btree-fuzz-" + std::to_string(getpid()) + ".ndx";
}

void Run(vnk::IndexEngine& engine, Script& script, vnk::IndexHandle* handles[2]) {
  using namespace vnk;
  // The engine's answers are not looked at: the fuzzer looks for crashes,
  // leaks and undefined behaviour, and the structure check afterwards.
  for (int ops = 0; ops < 200 && !script.done(); ++ops) {
    IndexHandle* h = handles[script.Byte() & 1];
    int32_t ref = 0;
    switch (script.Byte() % 9) {
      case 0: {
        const std::string k = script.Key();
        (void)engine.IndexFind(h, k.data(), int16_t(k.size()), &ref);
        break;
      }
      case 1: {
        const std::string k = script.Key();
        ref = script.Ref();
        (void)engine.IndexFindExact(h, k.data(), int16_t(k.size()), &ref);
        break;
      }
      case 2:
        for (int i = script.Byte() % 64; i >= 0 && engine.IndexNext(h, &ref) == 1; --i) {
        }
        break;
      case 3:
        for (int i = script.Byte() % 64; i >= 0 && engine.IndexPrev(h, &ref) == 1; --i) {
        }
        break;
      case 4: {
        char buffer[40];
        int16_t length = 0;
        (void)engine.IndexGetKey(h, buffer, int16_t(script.Byte() % 40));
        (void)engine.IndexGetKeyLength(h, &length);
        break;
      }
      case 5:
      case 6: {
        const std::string k = script.Key();
        (void)engine.IndexInsert(h, k.data(), int16_t(k.size()), script.Ref(), script.Byte() & 1);
        break;
      }
      case 7: {
        const std::string k = script.Key();
        (void)engine.IndexDelete(h, k.data(), int16_t(k.size()), script.Ref());
        break;
      }
      case 8: {
        const std::string o = script.Key(), n = script.Key();
        const int32_t oldRef = script.Ref(), newRef = script.Ref();
        (void)engine.IndexReplace(h, o.data(), int16_t(o.size()), oldRef, n.data(), int16_t(n.size()), newRef,
                     script.Byte() & 1);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vnk;
  if (size < 3) return 0;
  const uint8_t pool = data[0];
  size_t scriptLength = size_t(data[1] | (data[2] << 8));
  if (scriptLength > size - 3) scriptLength = size - 3;
  Script script(data + 3, scriptLength);
  const std::string path = FilePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 3 + scriptLength, 1, size - 3 - scriptLength, f);
  std::fclose(f);

  const IndexCheckReport before = IndexCheckFile(path.c_str(), nullptr);
  const bool sound = before.ok() && !before.equalKeysOutOfOrder;
  IndexEngine engine;
  if (engine.IndexInit(int16_t(4 + (pool & 3)), int16_t(pool & 4 ? 1024 : 512)) != 1) std::abort();
  IndexHandle* handles[2] = {engine.IndexOpen(path.c_str(), nullptr), nullptr};
  if (handles[0] != nullptr) {
    handles[1] = engine.IndexOpen(path.c_str(), nullptr);
    if (handles[1] == nullptr) std::abort();
    Run(engine, script, handles);
    // Another engine knows nothing of this one's handles.
    IndexEngine other;
    int32_t ref = 0;
    if (other.IndexInit(0, 0) != 1 || other.IndexNext(handles[0], &ref).code != INDEX_ERROR_HANDLE_NOT_OPEN)
      std::abort();
    if (sound) {
      const IndexCheckReport after = engine.IndexCheck(handles[0]);
      if (!after.ok()) {
        std::fprintf(stderr, "sound index damaged: check %d at block %u: %s\n", after.brokenCheck,
                     after.block, after.message.c_str());
        std::abort();
      }
    }
  }
  if (engine.IndexTerminate() != 1) std::abort();
  std::remove(path.c_str());
  return 0;
}
