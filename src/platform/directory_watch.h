// A watch on one directory: tells that files in it were created, removed,
// renamed or written, without saying which (the program reads the
// directory again).  The outbound shown is watched, so that the list
// follows what the mailer and the tossers do beside the program.
//
// The watch is polled: Descriptor() becomes readable when there is
// something to report, so a message loop can wait on it with the
// terminal; TakeChanges() then says whether anything changed since the
// last call and clears the report.  Nothing blocks.
//
// InotifyWatch is the real one (Linux inotify).  Tests use a scripted
// stand-in (tests/support/scripted_watch.h).
#ifndef VNK_PLATFORM_DIRECTORY_WATCH_H_
#define VNK_PLATFORM_DIRECTORY_WATCH_H_

#include <string>

namespace vnk {

class DirectoryWatch {
 public:
  virtual ~DirectoryWatch() = default;
  // Watches `dir` from now on, instead of the directory watched before; a
  // directory already watched stays watched, its report kept.  False when
  // it cannot be watched (then nothing is).
  virtual bool Watch(const std::string& dir) = 0;
  // The directory watched, empty when none is.
  virtual const std::string& watched() const = 0;
  // Readable while there is something to report; -1 when the watch has no
  // descriptor (a scripted one).
  virtual int Descriptor() const = 0;
  // True when the directory changed since the last call (also when the
  // report overflowed or the directory itself went away); clears the
  // report.
  virtual bool TakeChanges() = 0;
};

// Linux inotify: files created, deleted, moved in or out, written and
// closed, or changed in size, in the directory itself (not below it).
class InotifyWatch final : public DirectoryWatch {
 public:
  InotifyWatch();
  ~InotifyWatch() override;
  InotifyWatch(const InotifyWatch&) = delete;
  InotifyWatch& operator=(const InotifyWatch&) = delete;

  bool Watch(const std::string& dir) override;
  const std::string& watched() const override { return dir_; }
  int Descriptor() const override { return fd_; }
  bool TakeChanges() override;

 private:
  int fd_ = -1;
  int wd_ = -1;
  std::string dir_;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_DIRECTORY_WATCH_H_
