#include "program/reaction.h"

#include "core/messages.h"
#include "outbound/list_display.h"
#include "outbound/scan.h"
#include "platform/ui.h"
#include "program/program.h"
#include "program/scan_shown.h"
#include "resources/vnk_rc.h"

namespace vnk {

Reaction& Reaction::And(const Reaction& other) {
  if (other.kind > kind) kind = other.kind;
  retitle = retitle || other.retitle;
  if (!node) node = other.node;
  return *this;
}

namespace {

void ShowList(Program& program, std::optional<NetAddress> node) {
  if (ShowOutboundList(program.ui.List(), program.outboundList, program.config.fileFilter, node) ==
      0) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_NO_MATCHING_FILES, MB_OK | MB_INFORMATION);
  }
}

}  // namespace

void RescanOutbound(Program& program, std::optional<NetAddress> node) {
  ClearOutboundList(program.ui.List(), program.outboundList);
  const ScanStatus scanned = ScanOutbound(PlaceWithProgress(program), &program.outboundList);
  program.ui.EndProgress();
  if (!ReportScanStatus(program, scanned)) return;
  ShowList(program, node);
}

void RedisplayOutbound(Program& program) { ShowList(program, std::nullopt); }

void RepaintOutbound(Program& program) {
  RecomputeShownAddresses(program.outboundList, program.config.fileFilter);
  program.ui.List().Invalidate();
}

void CarryOut(Program& program, const Reaction& reaction) {
  if (reaction.retitle) SetListTitle(program);
  switch (reaction.kind) {
    case Reaction::Kind::kNone:
      break;
    case Reaction::Kind::kRepaint:
      RepaintOutbound(program);
      break;
    case Reaction::Kind::kRedisplay:
      RedisplayOutbound(program);
      break;
    case Reaction::Kind::kRescan:
      RescanOutbound(program, reaction.node);
      break;
  }
}

}  // namespace vnk
