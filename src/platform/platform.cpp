/*
 * Keeps one process-wide set of service pointers that the accessors hand out by reference,
 * asserting each is set, so InstallPlatform must run first; it returns the previous set, which a
 * caller can put back.
 */
#include "platform/platform.h"

#include <cassert>

#include "platform/ui.h"

namespace vnk {

namespace {
PlatformServices g_services;
}

PlatformServices InstallPlatform(const PlatformServices& services) {
  PlatformServices old = g_services;
  g_services = services;
  return old;
}

FileSystem& Fs() {
  assert(g_services.fs != nullptr);
  return *g_services.fs;
}

Ui& UI() {
  assert(g_services.ui != nullptr);
  return *g_services.ui;
}

ProfileStore& Profile() {
  assert(g_services.profile != nullptr);
  return *g_services.profile;
}

void DefaultDialogHandling(Dialog& dialog, const DialogEvent& event) {
  if (event.message == DialogMessage::WM_COMMAND) dialog.Dismiss(event.id);
}

}  // namespace vnk
