// Scratch files and directories for tests: a fresh directory under the
// system's temporary directory for each test, removed with all it holds
// afterwards, and whole files read and written in one call.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bwq::testing {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Made at construction (named <prefix>-XXXXXX, the real path without links),
// removed with everything in it at destruction.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "bwq") {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(pattern);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& relative) const { return path_ / relative; }

 private:
  fs::path path_;
};

// The current directory changed for a while, the old one back at the end.
class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() {
    std::error_code ignored;
    fs::current_path(saved_, ignored);
  }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  fs::path saved_;
};

// The whole file; empty when it cannot be read.
inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or replaces the file with exactly these bytes.
inline void WriteAll(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const fs::path& path) {
  std::string s = ReadAll(path);
  return Bytes(s.begin(), s.end());
}

inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
  WriteAll(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// count copies of a data-file record, as the file holds them.
template <class Record>
std::string RecordBytes(const Record& r, int count = 1) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  }
  return bytes;
}

}  // namespace bwq::testing
