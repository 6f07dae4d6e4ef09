// A scratch directory for the DOS service tests: made fresh under the
// system's temporary directory, the current directory and the drive table
// put back and the whole tree removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dos/paths.h"
#include "tests/support/scratch.h"

namespace bwq::testing {

class DosTestDir {
 public:
  DosTestDir() : saved_cwd_(fs::current_path()) {}
  ~DosTestDir() {
    std::error_code ignored;
    fs::current_path(saved_cwd_, ignored);
    dos::SetDriveTable("");
  }
  DosTestDir(const DosTestDir&) = delete;
  DosTestDir& operator=(const DosTestDir&) = delete;

  // The host path of a name inside the directory ("" for the directory).
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? scratch_.path().string() : (scratch_ / relative).string();
  }
  void MakeDirs(const std::string& relative) const { fs::create_directories(Path(relative)); }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    WriteAll(Path(relative), bytes);
  }
  std::string ReadFile(const std::string& relative) const { return ReadAll(Path(relative)); }
  void Cd(const std::string& relative) const { fs::current_path(Path(relative)); }

 private:
  fs::path saved_cwd_;
  ScratchDir scratch_{"bwq-dos"};
};

}  // namespace bwq::testing
