#include "nodelist/lookup.h"

#include "core/address.h"

namespace vnk {

AddressCheck CheckOperatorAddress(NodelistSession& session, std::string_view nodelistDir,
                                  uint16_t ownZone, std::string_view text) {
  AddressCheck check;
  if (!ParseAddress(text, &check.address)) return check;
  if (check.address.zone == 0) check.address.zone = ownZone;
  check.lookup = session.FindNodeAddress(nodelistDir, check.address);
  check.found = check.lookup.listed()    ? AddressFound::kListed
                : check.lookup.problem() ? AddressFound::kProblem
                                         : AddressFound::kNotListed;
  return check;
}

}  // namespace vnk
