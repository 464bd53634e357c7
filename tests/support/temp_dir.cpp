/*
 * Backs tests with real files: the TempDir helpers turn a name into a full path through Path
 * before touching the disk. Failures while creating, writing or dating a file throw, whereas both
 * destructors take an error_code so that cleanup does not throw. ScopedChdir changes the working
 * directory of the whole process.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vnk::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "vnk-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and path_ is taken only
  // afterwards.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::Path(std::string_view name) const {
  // An empty name means the directory itself, which List uses by default.
  if (name.empty()) return path_;
  return path_ + "/" + std::string(name);
}

void TempDir::MakeDir(std::string_view name) const { fs::create_directories(Path(name)); }

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  fs::path p = Path(name);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

void TempDir::SetTime(std::string_view name, int year, int month, int day, int hour,
                      int minute, int second) const {
  struct tm tm = {};
  // struct tm counts years from 1900 and months from 0: December 2025 becomes 125 and 11.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Negative lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  struct timeval tv[2] = {{t, 0}, {t, 0}};
  if (utimes(Path(name).c_str(), tv) != 0) throw std::runtime_error("utimes failed");
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(std::string_view name) const { return fs::exists(Path(name)); }

std::vector<std::string> TempDir::List(std::string_view dir) const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Path(dir))) names.push_back(e.path().filename().string());
  // directory_iterator promises no order, so sorting keeps expectations stable.
  std::sort(names.begin(), names.end());
  return names;
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  old_ = fs::current_path().string();
  fs::current_path(dir);
}

// Declared after a TempDir, this runs first and leaves the directory before its removal.
ScopedChdir::~ScopedChdir() {
  std::error_code ec;
  fs::current_path(old_, ec);
}

std::string Bytes(std::initializer_list<uint8_t> values) {
  std::string s;
  for (uint8_t v : values) s.push_back(char(v));
  return s;
}

}  // namespace vnk::test
