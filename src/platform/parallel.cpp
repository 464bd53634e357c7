#include "platform/parallel.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <system_error>

namespace vnk {

unsigned MachineThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp(n, 1u, MAX_WORK_THREADS);
}

unsigned ThreadGroup::Start(unsigned first, unsigned count,
                            const std::function<void(unsigned thread)>& work) {
  // The threads start with every signal blocked: they inherit the mask in
  // force while they are made.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  unsigned started = 0;
  for (; started < count; ++started) {
    try {
      threads_.emplace_back(work, first + started);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others do the work
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

void ThreadGroup::Join() {
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

unsigned RunOnThreads(unsigned threads, const std::function<void(unsigned thread)>& work) {
  ThreadGroup group;
  const unsigned others = threads > 1 ? group.Start(1, threads - 1, work) : 0;
  work(0);
  group.Join();
  return others + 1;
}

}  // namespace vnk
