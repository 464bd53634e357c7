// Work shared out to a few threads for the time of one call.
//
//   RunOnThreads(MachineThreads(), [&](unsigned thread) { ... });
//
// runs the function once on each of `threads` threads at the same time, the
// calling thread being thread 0, and returns when every one has returned.
// A ThreadGroup does the same in two steps, for a caller that has work of
// its own meanwhile (Start, then Join).  The threads take no signal (a
// hangup or a termination still reaches the thread that handles signals).
// A thread that cannot be started leaves its share to the others: the
// function must take its work from a shared counter (WorkCounter) or queue
// rather than by its thread number alone, and the result must not depend on
// how many threads ran.
#ifndef VNK_PLATFORM_PARALLEL_H_
#define VNK_PLATFORM_PARALLEL_H_

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace vnk {

// The most threads a piece of work is shared out to.
inline constexpr unsigned MAX_WORK_THREADS = 8;

// The threads this machine gives a piece of work: its processors, at most
// MAX_WORK_THREADS, at least 1.
unsigned MachineThreads();

// Threads started for one piece of work and joined when it is done.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  ~ThreadGroup() { Join(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Starts `work(first)`, `work(first + 1)`, ... up to `work(first + count
  // - 1)`, each on a thread of its own; returns how many could be started.
  unsigned Start(unsigned first, unsigned count, const std::function<void(unsigned thread)>& work);
  // Waits for every thread started.
  void Join();

 private:
  std::vector<std::thread> threads_;
};

// Runs `work(thread)` on `threads` threads (see above); returns how many ran.
unsigned RunOnThreads(unsigned threads, const std::function<void(unsigned thread)>& work);

// Hands out the items 0..count-1 in blocks, to whichever thread asks next.
class WorkCounter {
 public:
  WorkCounter(size_t count, size_t block) : count_(count), block_(block == 0 ? 1 : block) {}
  // The next block [*first, *end); false when every item is handed out.
  bool Next(size_t* first, size_t* end) {
    size_t at = next_.fetch_add(block_, std::memory_order_relaxed);
    if (at >= count_) return false;
    *first = at;
    *end = at + block_ < count_ ? at + block_ : count_;
    return true;
  }

 private:
  const size_t count_;
  const size_t block_;
  std::atomic<size_t> next_{0};
};

}  // namespace vnk

#endif  // VNK_PLATFORM_PARALLEL_H_
