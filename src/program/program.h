// The program context: everything the program works on, in one object that
// start-up owns for the whole run.  It is the core context (the platform
// services, the configuration record, the current zone, the help state)
// with the outbound list, the rows the list view shows, the nodelist
// session and what the list view has been told.  Every
// command, dialog procedure and operation of the layers above receives it.
//
// There are no other program-wide variables: tests make a Program over the
// scripted platform, and a new one starts from nothing.
#ifndef VNK_PROGRAM_PROGRAM_H_
#define VNK_PROGRAM_PROGRAM_H_

#include <string>

#include "core/context.h"
#include "nodelist/session.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/list_display.h"

namespace vnk {

struct Program : Context {
  explicit Program(const PlatformServices& services);

  // Every entry of the outbound shown, in display order.
  OutboundList outboundList;
  // The rows of the visible entries that the list view points at (they go
  // before the list they show).
  OutboundRows rows;
  // The nodelist, for the program's life: every address the operator types
  // is checked through it, and the editor works on it.
  NodelistSession nodelist;
  // True once the list view has its columns: it does not yet while a first
  // run asks for the configuration.
  bool listCreated = false;
  // The text the last search of the list looked for ("n" looks again).
  std::string searchText;

  // Where the outbound shown is read.
  ScanPlace OutboundPlace() { return ScanPlace{fs, OutboundDir(), config.ownAddress}; }
};

}  // namespace vnk

#endif  // VNK_PROGRAM_PROGRAM_H_
