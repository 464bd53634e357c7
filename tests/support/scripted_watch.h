// A directory watch that reports what the test says: Report() makes the
// next TakeChanges() true.  It records every directory it was asked to
// watch.
#ifndef VNK_TESTS_SUPPORT_SCRIPTED_WATCH_H_
#define VNK_TESTS_SUPPORT_SCRIPTED_WATCH_H_

#include <string>
#include <vector>

#include "platform/directory_watch.h"

namespace vnk::test {

class ScriptedWatch : public DirectoryWatch {
 public:
  bool Watch(const std::string& dir) override {
    if (dir != dir_) watchedDirs.push_back(dir);
    dir_ = dir;
    return true;
  }
  const std::string& watched() const override { return dir_; }
  int Descriptor() const override { return -1; }
  bool TakeChanges() override {
    ++takes;
    bool changed = pending_;
    pending_ = false;
    return changed;
  }

  // Something changed in the directory.
  void Report() { pending_ = true; }
  bool pending() const { return pending_; }

  std::vector<std::string> watchedDirs;  // each directory as it was first watched
  int takes = 0;                         // calls of TakeChanges

 private:
  std::string dir_;
  bool pending_ = false;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_SCRIPTED_WATCH_H_
