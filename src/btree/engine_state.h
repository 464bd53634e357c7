// What one IndexEngine (btree/btree.h) holds: its pool, the registries of
// its open files and handles, its error report and its file access.  The
// engine's own steps reach it through the Tree they work on
// (btree/engine.h); nothing else is meant to.
#ifndef VNK_BTREE_ENGINE_STATE_H_
#define VNK_BTREE_ENGINE_STATE_H_

#include <cstdint>

#include "btree/file_access.h"

namespace vnk {
struct IndexHandle;
}

namespace vnk::btree {

class BlockPool;
struct IndexFile;

struct EngineState {
  BlockPool* pool = nullptr;       // from IndexInit to IndexTerminate
  int16_t poolBlockSize = 0;       // 0 while there is no pool
  int16_t poolBufferCount = 0;
  int16_t poolErrorWithoutPool = 0;  // PoolError while there is no pool
  IndexHandle* openHandles = nullptr;  // newest first
  IndexFile* openFiles = nullptr;

  int16_t lastOperation = 0;
  int16_t errorCode = 0;
  int16_t errorSite = 0;
  uint32_t failures = 0;           // counts Fail: tells a failure noted from one that was not
  int operationDepth = 0;          // public operations running inside one another

  PosixIndexFileAccess ownAccess;
  IndexFileAccess* access = &ownAccess;  // for the files opened from now on

  EngineState() = default;
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;
};

}  // namespace vnk::btree

#endif  // VNK_BTREE_ENGINE_STATE_H_
