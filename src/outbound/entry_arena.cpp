/*
 * Serves requests by moving an offset through the last of a chain of blocks. When a request does
 * not fit there, another block is added and the rest of the old one stays unused until Clear.
 * Blocks come from the shared pool if the arena has one, else from new, and go back the same way.
 * Only the pool takes a lock, so an arena itself must be used by one thread at a time.
 */
#include "outbound/entry_arena.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vnk {

namespace {

// An arena's blocks grow from the first to the largest size, doubling: a
// small outbound takes little memory, a large one few blocks.
constexpr size_t kFirstBlock = size_t(64) << 10;
constexpr size_t kLargestBlock = size_t(1) << 20;

ArenaBlock NewBlock(size_t size) {
  ArenaBlock b;
  b.size = size;
  b.bytes.reset(new unsigned char[size]);
  return b;
}

}  // namespace

ArenaBlock BlockPool::Take(size_t size, size_t newSize) {
  {
    std::lock_guard lock(mutex_);
    // The largest spare block, if it is large enough.
    auto best = std::max_element(
        spare_.begin(), spare_.end(),
        [](const ArenaBlock& a, const ArenaBlock& b) { return a.size < b.size; });
    if (best != spare_.end() && best->size >= size) {
      // The last spare fills the gap, so nothing is shifted; the order of the spares carries no
      // meaning.
      ArenaBlock b = std::move(*best);
      *best = std::move(spare_.back());
      spare_.pop_back();
      b.used = 0;
      return b;
    }
  }
  // Allocated after the lock is released, so other threads need not wait for it.
  return NewBlock(std::max(size, newSize));
}

void BlockPool::Give(ArenaBlock&& block) {
  std::lock_guard lock(mutex_);
  spare_.push_back(std::move(block));
}

EntryArena::EntryArena(EntryArena&& other) noexcept
    : pool_(other.pool_), blocks_(std::move(other.blocks_)) {
  other.blocks_.clear();
}

void* EntryArena::Allocate(size_t bytes, size_t align) {
  if (!blocks_.empty()) {
    ArenaBlock& b = blocks_.back();
    // Rounds up to a multiple of align, which must be a power of two: used 13 with align 8 gives
    // 16.
    const size_t at = (b.used + align - 1) & ~(align - 1);
    if (at + bytes <= b.size) {
      b.used = at + bytes;
      return b.bytes.get() + at;
    }
  }
  // Sizes run 64 KiB, 128 KiB and so on up to 1 MiB; a larger request gets a block of its own
  // size.
  const size_t next =
      blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
  blocks_.push_back(pool_ != nullptr ? pool_->Take(bytes, next) : NewBlock(std::max(bytes, next)));
  ArenaBlock& b = blocks_.back();
  b.used = bytes;
  return b.bytes.get();
}

OutboundEntry* EntryArena::NewEntry() {
  return new (Allocate(sizeof(OutboundEntry), alignof(OutboundEntry))) OutboundEntry();
}

OutboundEntry* EntryArena::NewEntry(std::string_view name) {
  OutboundEntry* e = NewEntry();
  e->name = Copy(name);
  return e;
}

std::string_view EntryArena::Copy(std::string_view text) {
  if (text.empty()) return std::string_view();
  char* p = static_cast<char*>(Allocate(text.size(), 1));
  memcpy(p, text.data(), text.size());
  return std::string_view(p, text.size());
}

void EntryArena::Adopt(EntryArena&& other) {
  if (other.blocks_.empty()) return;
  // Its blocks go in front of this arena's last, which is handed out from
  // further on.
  const auto at = blocks_.empty() ? blocks_.end() : blocks_.end() - 1;
  // Blocks A, B adopting C, D become A, C, D, B, so the free room in B is still used. An empty
  // arena goes on filling D.
  blocks_.insert(at, std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  other.blocks_.clear();
}

void EntryArena::Clear() {
  if (pool_ != nullptr)
    for (ArenaBlock& b : blocks_) pool_->Give(std::move(b));
  blocks_.clear();
}

}  // namespace vnk
