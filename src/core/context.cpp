/*
 * Binds the run's services and answers which network is shown. The directories of network 0 come
 * from the configuration record, those of the others from the network set; an index past the end
 * falls back to the first.
 */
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

Network Context::CurrentNetwork() const {
  std::vector<Network> all = Networks();
  return networks.current < all.size() ? all[networks.current] : all[0];
}

std::string Context::OutboundDir() const {
  // With two networks, current 1 reads the set; 0 or 2 reads the record.
  if (networks.current == 0 || networks.current >= networks.networks.size())
    return ConfigText(config.outboundDir);
  return networks.networks[networks.current].Shown();
}

std::string Context::NodelistDir() const {
  if (networks.current == 0 || networks.current >= networks.networks.size())
    return ConfigText(config.nodelistDir);
  return networks.networks[networks.current].nodelistDir;
}

}  // namespace vnk
