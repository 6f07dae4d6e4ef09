// A scratch directory for the DOS service tests: made fresh under the
// system's temporary directory, the current directory and the drive table
// put back and the whole tree removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/paths.h"

namespace bwq::testing {

class DosTestDir {
 public:
  DosTestDir() : saved_cwd_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bwq-dos-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = std::filesystem::canonical(pattern).string();
  }
  ~DosTestDir() {
    std::error_code ignored;
    std::filesystem::current_path(saved_cwd_, ignored);
    dos::SetDriveTable("");
    std::filesystem::remove_all(root_, ignored);
  }
  DosTestDir(const DosTestDir&) = delete;
  DosTestDir& operator=(const DosTestDir&) = delete;

  // The host path of a name inside the directory ("" for the directory).
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }
  void MakeDirs(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Cd(const std::string& relative) const { std::filesystem::current_path(Path(relative)); }

 private:
  std::filesystem::path saved_cwd_;
  std::string root_;
};

}  // namespace bwq::testing
