/*
 * Keeps the chosen log files in one map, as code page 437 names, filled by TakeLogKey from the
 * settings and by RememberLogFile during the run. LogFileName reads it on each call, so a new
 * choice counts at once.
 */
#include "shell/views/log_files.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/cp437.h"
#include "platform/settings.h"

namespace bwq::shell::views {
namespace {

// The files the settings file or the sysop chose, by key.
std::map<std::string, std::string, std::less<>>& Chosen() {
  static std::map<std::string, std::string, std::less<>> chosen;
  return chosen;
}

const std::string* ChosenFor(std::string_view key) {
  auto it = Chosen().find(key);
  return it != Chosen().end() ? &it->second : nullptr;
}

std::string TakeLogKey(std::string_view key, std::string_view value) {
  // Only keys of LogsEntries rows get in; an empty result means the setting was taken.
  if (std::ranges::none_of(LogsEntries, [&](const LogEntry& e) { return e.key == key; })) {
    return "unknown key";
  }
  if (value.empty()) return "needs a file name";
  std::optional<std::string> dos_name = Utf8ToCp437(value);
  if (!dos_name) return std::string("\"").append(value).append("\" is not a DOS file name");
  Chosen().insert_or_assign(std::string(key), *dos_name);
  return {};
}

}  // namespace

void RegisterLogSettings() {
  settings::RegisterSection({"logs", TakeLogKey, [] { Chosen().clear(); }});
}

std::string LogFileName(const LogEntry& entry) {
  if (const std::string* own = ChosenFor(entry.key)) return *own;
  // Only a file chosen for the other entry counts, not that entry's default.
  if (!entry.falls_back_to.empty()) {
    if (const std::string* other = ChosenFor(entry.falls_back_to)) return *other;
  }
  return std::string(entry.default_file);
}

std::string RememberLogFile(const LogEntry& entry, std::string_view dos_name) {
  // Stored before saving, so a failed save does not lose the choice.
  Chosen().insert_or_assign(std::string(entry.key), std::string(dos_name));
  return settings::SaveKey("logs", entry.key, Cp437ToUtf8(dos_name));
}

}  // namespace bwq::shell::views
