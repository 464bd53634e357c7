// What must follow a command: the answer every command handler and dialog
// returns, carried out once by the main window.  Handlers never rescan or
// repaint themselves.
//
//   kNone       nothing on the list changed
//   kRepaint    rows changed in place (renamed, re-addressed, removed): the
//               shown addresses are worked out again and the rows repainted
//   kRedisplay  what is shown changed (the filter): the display pass again
//   kRescan     files were created, merged or moved: the outbound is read
//               again, and the first row of `node` (when given) is picked
//
// `retitle` asks for the list's title to be set again first (the outbound
// directory or the own address changed).
#ifndef VNK_PROGRAM_REACTION_H_
#define VNK_PROGRAM_REACTION_H_

#include <cstdint>
#include <optional>

#include "core/net_address.h"

namespace vnk {

struct Program;

struct Reaction {
  enum class Kind : uint8_t { kNone, kRepaint, kRedisplay, kRescan };

  Kind kind = Kind::kNone;
  bool retitle = false;
  std::optional<NetAddress> node;

  static Reaction None() { return Reaction{}; }
  static Reaction Repaint() { return Reaction{Kind::kRepaint, false, std::nullopt}; }
  static Reaction Redisplay() { return Reaction{Kind::kRedisplay, false, std::nullopt}; }
  static Reaction Rescan(std::optional<NetAddress> node = std::nullopt) {
    return Reaction{Kind::kRescan, false, node};
  }
  Reaction& Retitled() {
    retitle = true;
    return *this;
  }

  // Both reactions in one: the larger kind (a rescan includes a repaint),
  // either title request, the first node given.
  Reaction& And(const Reaction& other);

  friend bool operator==(const Reaction&, const Reaction&) = default;
};

// Carries the reaction out on the program's list.
void CarryOut(Program& program, const Reaction& reaction);

// The parts of it, for start-up and for CarryOut:
// Reads the outbound shown again into the list and shows it; an empty
// outbound shows 4013 "Outbound path is empty", no visible row 4014 "No
// matching files found".
void RescanOutbound(Program& program, std::optional<NetAddress> node = std::nullopt);
// The display pass over the list as it is (4014 when no row is visible).
void RedisplayOutbound(Program& program);
// The shown addresses again, and a repaint.
void RepaintOutbound(Program& program);

}  // namespace vnk

#endif  // VNK_PROGRAM_REACTION_H_
