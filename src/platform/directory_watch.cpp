/*
 * Reports through a non-blocking inotify descriptor that a watched directory has changed, without
 * telling what changed. Watch replaces the single active watch, and TakeChanges drains the queued
 * events into one yes or no. Both share the watch number and path, which are set and cleared
 * together, so an empty path means nothing is watched.
 */
#include "platform/directory_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vnk {

namespace {

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

InotifyWatch::InotifyWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

InotifyWatch::~InotifyWatch() {
  if (fd_ >= 0) close(fd_);
}

bool InotifyWatch::Watch(const std::string& dir) {
  if (fd_ < 0) return false;
  if (wd_ >= 0 && dir == dir_) return true;
  // The old watch goes first, so its queued events carry a number that TakeChanges no longer
  // matches. If adding the new one fails, nothing stays watched.
  if (wd_ >= 0) inotify_rm_watch(fd_, wd_);
  wd_ = -1;
  dir_.clear();
  int wd = inotify_add_watch(fd_, dir.c_str(), kWatchedEvents);
  if (wd < 0) return false;
  wd_ = wd;
  dir_ = dir;
  return true;
}

bool InotifyWatch::TakeChanges() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(struct inotify_event) char buf[8192];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    // A signal only interrupts the read, so it is retried. Any other error, including the empty
    // queue of a non-blocking descriptor, ends the draining.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
      struct inotify_event ev;
      memcpy(&ev, buf + at, sizeof ev);
      // Events of a directory no longer watched (its IN_IGNORED after a
      // switch) say nothing about this one.
      if ((ev.mask & IN_Q_OVERFLOW) != 0 || (ev.wd == wd_ && wd_ >= 0)) {
        changed = true;
        if ((ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0 && ev.wd == wd_) {
          // The directory went away: nothing is watched any more.
          if ((ev.mask & IN_IGNORED) == 0) inotify_rm_watch(fd_, wd_);
          wd_ = -1;
          dir_.clear();
        }
      }
      // Events vary in length: ev.len covers the name and its padding after the header.
      at += ssize_t(sizeof(struct inotify_event)) + ssize_t(ev.len);
    }
  }
  return changed;
}

}  // namespace vnk
