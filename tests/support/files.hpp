// Files for tests: fresh temporary folders, and whole files read and written in one call.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace crowdhop::testing {

// A fresh, empty folder under the system's temporary folder, named after `stem`, this process
// and a count, so tests running side by side never share one. The caller removes it.
inline std::filesystem::path freshTempDir(const std::string& stem) {
  static std::atomic<int> counter{0};
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("crowdhop-" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);  // left by an earlier process of the same id
  std::filesystem::create_directories(dir);
  return dir;
}

// A fresh, empty folder for one test, named after the running test unless given a stem, and
// removed with everything in it when the test is done with it.
class TempDir {
 public:
  TempDir() : TempDir(runningTestName()) {}
  explicit TempDir(const std::string& stem) : path_(freshTempDir(stem)) {}
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  static std::string runningTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? info->name() : "test";
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }

  std::filesystem::path path_;
};

// The whole file as it is on disk; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file with `text`, byte for byte.
inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace crowdhop::testing
