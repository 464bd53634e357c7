// A fresh temporary directory for one test, removed with everything in it
// when the test ends.  Helpers write and read files by name inside it.
#ifndef VNK_TESTS_SUPPORT_TEMP_DIR_H_
#define VNK_TESTS_SUPPORT_TEMP_DIR_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vnk::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/name
  std::string Path(std::string_view name) const;

  // Creates directories (with parents) and files with the given bytes.
  void MakeDir(std::string_view name) const;
  void Write(std::string_view name, std::string_view bytes) const;
  // Sets a file's last-write (and access) time to a local date and time.
  void SetTime(std::string_view name, int year, int month, int day, int hour,
               int minute, int second = 0) const;
  // The bytes of a file; empty when it does not exist.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // The names in the directory, sorted.
  std::vector<std::string> List(std::string_view dir = "") const;

 private:
  std::string path_;
};

// Changes the working directory for the lifetime of the object.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir);
  ~ScopedChdir();

 private:
  std::string old_;
};

// Bytes from a list of values: Bytes({0x03, 0x00}).
std::string Bytes(std::initializer_list<uint8_t> values);

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_TEMP_DIR_H_
