// The memory of an outbound list's entries and texts: large blocks handed
// out front to back and given back all at once.  Entries are plain data, so
// nothing of them is destroyed one by one; an entry taken out of its list
// keeps its bytes until the list is cleared.
//
// A scan fills one arena per thread and joins them into the list's
// (Adopt), so that the entries one thread makes in list order lie one
// behind the other in memory.  The blocks of a cleared list go to its pool
// (BlockPool), which every arena of the list takes from before it asks the
// system for more: a rescan fills the memory the last scan used, without a
// page of it to be found afresh, and the list holds no more blocks than its
// largest scan needed.
#ifndef VNK_OUTBOUND_ENTRY_ARENA_H_
#define VNK_OUTBOUND_ENTRY_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "outbound/outbound_entry.h"

namespace vnk {

// One block of an arena.
struct ArenaBlock {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  size_t used = 0;
};

// Blocks not in use, shared by the arenas of one list; any thread may take
// from it.
class BlockPool {
 public:
  // A block of at least `size` bytes, empty: a spare one or a new one of
  // `newSize` bytes (at least `size`).
  ArenaBlock Take(size_t size, size_t newSize);
  void Give(ArenaBlock&& block);

 private:
  std::mutex mutex_;
  std::vector<ArenaBlock> spare_;  // under mutex_
};

class EntryArena {
 public:
  // An arena that takes its blocks from `pool` (and gives them back there
  // when cleared or destroyed), or from the system alone.
  explicit EntryArena(BlockPool* pool = nullptr) : pool_(pool) {}
  ~EntryArena() { Clear(); }
  EntryArena(const EntryArena&) = delete;
  EntryArena& operator=(const EntryArena&) = delete;
  EntryArena(EntryArena&& other) noexcept;

  // A new entry, default-initialised.
  OutboundEntry* NewEntry();
  // A new entry and a copy of `name` right behind it, as its name.
  OutboundEntry* NewEntry(std::string_view name);
  // A copy of `text`, kept until Clear.
  std::string_view Copy(std::string_view text);

  // Takes over every block of `other`, which is left empty.
  void Adopt(EntryArena&& other);
  // Gives back everything handed out: the blocks go to the pool.
  void Clear();

 private:
  void* Allocate(size_t bytes, size_t align);

  BlockPool* pool_;
  // The last block is the one handed out from.
  std::vector<ArenaBlock> blocks_;
};

}  // namespace vnk

#endif  // VNK_OUTBOUND_ENTRY_ARENA_H_
