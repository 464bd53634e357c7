#include "core/context.h"

#include <cassert>

#include "platform/clock.h"

namespace vnk {

namespace {

template <typename T>
T& Given(T* service) {
  assert(service != nullptr);
  return *service;
}

}  // namespace

Context::Context(const PlatformServices& services)
    : fs(Given(services.fs)),
      profile(Given(services.profile)),
      clock(Given(services.clock)),
      watch(services.watch),
      runStart(int64_t(clock.Now())) {}

}  // namespace vnk
