// Arbitrary settings files and saved keys: reading never throws or crashes,
// nor does setting a key in the text or saving it in the file (SaveKey writes
// what WithKey makes); and a plain key saved into a file that read without
// mistakes reads back as saved, with no mistake added.
//
// The input: three bytes giving the lengths (mod 32) of a section, a key and
// a value, those bytes, then the file's text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings.h"

namespace {

// What the sections of the file were given: (section, key) -> value.
std::map<std::pair<std::string, std::string>, std::string>& Taken() {
  static std::map<std::pair<std::string, std::string>, std::string> taken;
  return taken;
}

std::vector<bwq::settings::LineMistake>& Bad() {
  static std::vector<bwq::settings::LineMistake> bad;
  return bad;
}

void Register() {
  for (const char* name : {"logs", "printer"}) {
    bwq::settings::RegisterSection(
        {name,
         [name](std::string_view key, std::string_view value) {
           Taken()[{name, std::string(key)}] = std::string(value);
           return std::string();
         },
         [name] { std::erase_if(Taken(), [&](const auto& e) { return e.first.first == name; }); }});
  }
  // A section whose keys repeat and whose mistakes come at its end.
  bwq::settings::Section lines;
  lines.name = "users";
  lines.take_line = [](std::string_view key, std::string_view, int line) {
    if (key == "bad") Bad().push_back({line, "bad"});
    return std::string();
  };
  lines.reset = [] { Bad().clear(); };
  lines.finish = [] { return Bad(); };
  bwq::settings::RegisterSection(std::move(lines));
}

// The file the fuzzer reads, in the directory it runs in.
const std::string& FilePath() {
  static const std::string path = [] {
    char cwd[4096];
    std::string dir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    return dir + "/settings_fuzzer.ini";
  }();
  return path;
}

std::vector<std::string> LoadText(std::string_view text) {
  FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f) std::abort();
  if (!text.empty() && std::fwrite(text.data(), text.size(), 1, f) != 1) std::abort();
  std::fclose(f);
  return bwq::settings::LoadFile(FilePath());
}

std::string ReadText() {
  std::string text;
  FILE* f = std::fopen(FilePath().c_str(), "rb");
  if (!f) std::abort();
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    text.append(buffer, got);
  std::fclose(f);
  return text;
}

// A text that the file keeps as it is: printable, without the characters
// that make a line something else or start a comment.
bool Plain(std::string_view s) {
  if (s.empty() || s.front() == ' ' || s.back() == ' ') return false;
  for (char c : s) {
    if (c < 0x21 && c != ' ') return false;
    if (c > 0x7e || std::string_view("[]=:;#\"").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool registered = (Register(), true);
  (void)registered;
  if (size < 3) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t lengths[3] = {data[0] % 32u, data[1] % 32u, data[2] % 32u};
  input.remove_prefix(3);
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    parts[i] = input.substr(0, lengths[i]);
    input.remove_prefix(parts[i].size());
  }
  const std::string_view text = input;
  const auto [section, key, value] = parts;

  const bool clean = LoadText(text).empty();
  // The save path: the file as SaveKey leaves it is the text WithKey makes.
  const std::string saved = bwq::settings::WithKey(text, section, key, value);
  if (!bwq::settings::SaveKey(section, key, value).empty()) std::abort();
  if (ReadText() != saved) {
    std::fprintf(stderr, "SaveKey wrote another text than WithKey makes\n");
    std::abort();
  }
  const bool known = Lower(section) == "logs" || Lower(section) == "printer";
  if (!clean || !known || !Plain(key) || !Plain(value)) {
    bwq::settings::LoadFile(FilePath());
    return 0;
  }
  std::vector<std::string> mistakes = bwq::settings::LoadFile(FilePath());
  if (!mistakes.empty()) {
    std::fprintf(stderr, "saving added a mistake: %s\n", mistakes.front().c_str());
    std::abort();
  }
  auto it = Taken().find({Lower(section), Lower(key)});
  if (it == Taken().end() || it->second != value) {
    std::fprintf(stderr, "the saved key reads back as \"%s\"\n",
                 it == Taken().end() ? "(nothing)" : it->second.c_str());
    std::abort();
  }
  return 0;
}
