#include "shell/views/log_files.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/settings.h"

namespace bwq::shell::views {
namespace {

std::array<std::optional<std::string>, kLogFiles.size()>& Chosen() {
  static std::array<std::optional<std::string>, kLogFiles.size()> chosen;
  return chosen;
}

std::string TakeLogKey(std::string_view key, std::string_view value) {
  for (std::size_t i = 0; i < kLogFiles.size(); ++i) {
    if (kLogFiles[i].key != key) continue;
    if (value.empty()) return "needs a file name";
    std::optional<std::string> dos_name = Utf8ToCp437(value);
    if (!dos_name) return std::string("\"").append(value).append("\" is not a DOS file name");
    Chosen()[i] = *dos_name;
    return {};
  }
  return "unknown key";
}

}  // namespace

void RegisterLogSettings() {
  settings::RegisterSection({"logs", TakeLogKey, [] { Chosen() = {}; }});
}

std::string LogFileName(int index) {
  const auto& chosen = Chosen();
  if (chosen[index]) return *chosen[index];
  int fallback = kLogFiles[index].falls_back_to;
  if (fallback >= 0 && chosen[fallback]) return *chosen[fallback];
  return std::string(kLogFiles[index].default_name);
}

std::string RememberLogFile(int index, std::string_view dos_name) {
  Chosen()[index] = std::string(dos_name);
  return settings::SaveKey("logs", kLogFiles[index].key, Cp437ToUtf8(dos_name));
}

}  // namespace bwq::shell::views
