#include "program/reaction.h"

#include <cstdio>

#include "core/messages.h"
#include "outbound/list_display.h"
#include "outbound/scan.h"
#include "platform/ui.h"
#include "program/program.h"
#include "resources/string_table.h"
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

// Scans the outbound shown, with its progress on the screen; false (the
// operator told why, unless the scan was stopped) when there is no list.
bool ScanShown(Program& program) {
  ScanPlace place = program.OutboundPlace();
  place.progress = [&program](size_t done, size_t total) {
    char text[160];
    if (total == 0)
      snprintf(text, sizeof text, StringResource(IDS_SCAN_PROGRESS), done);
    else
      snprintf(text, sizeof text, StringResource(IDS_SCAN_PROGRESS_LISTS), done, total);
    return program.ui.ShowProgress(text);
  };
  const ScanStatus scanned = ScanOutbound(place, &program.outboundList);
  program.ui.EndProgress();
  switch (scanned) {
    case ScanStatus::kListed:
      return true;
    case ScanStatus::kEmpty:
      ShowMessage(program, HWND_DESKTOP, nullptr, MSG_OUTBOUND_EMPTY, MB_OK | MB_INFORMATION);
      return false;
    case ScanStatus::kNotDirectory:
      ShowMessage(program, HWND_DESKTOP, nullptr, MSG_NO_OUTBOUND_PATH, MB_OK | MB_ERROR);
      return false;
    case ScanStatus::kStopped:
      return false;
  }
  return false;
}

}  // namespace

void RescanOutbound(Program& program, std::optional<NetAddress> node) {
  ClearOutboundList(program.ui.List(), program.outboundList);
  if (!ScanShown(program)) return;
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
