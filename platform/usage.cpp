/*
 * Answers --help and --version on standard output and turns the outcome of the write into an exit
 * code, leaving any other command line to the caller.
 */
#include "platform/usage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace bwq {

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view name,
                                       std::string_view usage) {
  if (argc < 2 || !argv || !argv[1]) return std::nullopt;
  const std::string_view arg = argv[1];
  std::string text;
  if (arg == "--help") {
    text = usage;
  } else if (arg == "--version") {
    text = std::string(name) + " (BWQuen) " BWQ_VERSION "\n";
  } else {
    return std::nullopt;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fflush stands before && so that it runs even after a short write; buffered text may fail only
  // here, on a full disk for example.
  written = std::fflush(stdout) == 0 && written;
  if (written) return 0;
  const int err = errno;
  std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n", static_cast<int>(name.size()),
               name.data(), std::strerror(err));
  return 1;
}

}  // namespace bwq
