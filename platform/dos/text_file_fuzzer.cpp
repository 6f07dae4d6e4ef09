// Arbitrary DOS text files: walking the lines forward from the first and
// backward from the last meets the same lines, each line's start is the
// start of the line of every byte in it, and no line holds a line end.
//
// The input is the file's text, where 0xFF N B stands for the byte B
// repeated N * 2048 times, so that long runs without a line end (cut into
// pieces) and files of several blocks come within the fuzzer's reach.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/text_file.h"

namespace {

constexpr std::size_t kMaxText = 300 * 1024;

std::string Expand(const uint8_t* data, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && text.size() < kMaxText; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      std::size_t n = std::min<std::size_t>(data[i + 1] * 2048u, kMaxText - text.size());
      text.append(n, static_cast<char>(data[i + 2]));
      i += 2;
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  return text;
}

const std::string& FilePath() {
  static const std::string path = [] {
    char cwd[4096];
    std::string dir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    return dir + "/text_file_fuzzer.txt";
  }();
  return path;
}

void Fail(const char* what, int64_t at) {
  std::fprintf(stderr, "%s at %lld\n", what, static_cast<long long>(at));
  std::abort();
}

std::vector<int64_t> Forward(bwq::dos::TextFile& file) {
  std::vector<int64_t> starts;
  for (int64_t at = 0; at < file.End();) {
    starts.push_back(at);
    int64_t next = file.NextLine(at);
    if (next <= at) Fail("NextLine does not move on", at);
    at = next;
  }
  return starts;
}

std::vector<int64_t> Backward(bwq::dos::TextFile& file) {
  std::vector<int64_t> starts;
  if (file.End() == 0) return starts;
  for (int64_t at = file.LastLine();; at = file.PrevLine(at)) {
    if (!starts.empty() && at >= starts.back()) Fail("PrevLine does not move back", at);
    starts.push_back(at);
    if (at == 0) break;
  }
  std::reverse(starts.begin(), starts.end());
  return starts;
}

void Compare(const std::vector<int64_t>& forward, const std::vector<int64_t>& backward) {
  for (std::size_t i = 0; i < std::max(forward.size(), backward.size()); ++i) {
    if (i >= forward.size() || i >= backward.size() || forward[i] != backward[i]) {
      Fail("forward and backward differ", i < forward.size() ? forward[i] : -1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text = Expand(data, size);
  {
    FILE* f = std::fopen(FilePath().c_str(), "wb");
    if (!f) std::abort();
    if (!text.empty() && std::fwrite(text.data(), text.size(), 1, f) != 1) std::abort();
    std::fclose(f);
  }
  bwq::dos::TextFile file;
  if (!file.Open(FilePath()).empty()) std::abort();
  const std::vector<int64_t> forward = Forward(file);
  // The end of the text is known once the bytes before a Ctrl-Z were read.
  Compare(forward, Backward(file));
  // A fresh reader that goes backward first meets the same lines where the
  // text ends at the end of the file.
  if (text.find('\x1a') == std::string::npos) {
    bwq::dos::TextFile fresh;
    if (!fresh.Open(FilePath()).empty()) std::abort();
    Compare(forward, Backward(fresh));
  }
  for (std::size_t i = 0; i < forward.size(); ++i) {
    const int64_t start = forward[i];
    const int64_t next = i + 1 < forward.size() ? forward[i + 1] : file.End();
    std::string_view line = file.Line(start);
    if (line.find_first_of("\r\n") != std::string_view::npos) Fail("a line end in a line", start);
    if (static_cast<int64_t>(line.size()) > bwq::dos::TextFile::kMaxLineBytes) {
      Fail("a line longer than the limit", start);
    }
    // The first, a middle and the last byte of the line's text.
    const auto shown = static_cast<int64_t>(line.size());
    for (int64_t at : {start, start + shown / 2, start + shown - 1}) {
      if (shown > 0 && file.LineStartOf(at) != start) Fail("LineStartOf differs", at);
    }
    if (next <= start) Fail("a line of no bytes", start);
  }
  if (text.size() > 2) file.Find(std::string_view(text).substr(text.size() / 2, 2), 0);
  return 0;
}
