// Another program that holds a flock(2) lock on a file: a child process
// takes the lock (without waiting) and holds it until the object ends.
//
//   test::LockHolder other(path, LOCK_EX);
//   ASSERT_TRUE(other.locked());
#ifndef VNK_TESTS_SUPPORT_LOCK_HOLDER_H_
#define VNK_TESTS_SUPPORT_LOCK_HOLDER_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vnk::test {

class LockHolder {
 public:
  // `operation` is LOCK_SH or LOCK_EX.
  LockHolder(const std::string& path, int operation) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(path.c_str(), O_RDONLY);
      char c = fd >= 0 && flock(fd, operation | LOCK_NB) == 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      (void)!read(release[0], &c, 1);  // until the parent closes its end
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 'n';
    locked_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
  }
  ~LockHolder() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // True when the child holds the lock.
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_LOCK_HOLDER_H_
