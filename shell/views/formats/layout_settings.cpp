#include "shell/views/formats/layout_settings.h"

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/settings.h"

namespace bwq::shell::views {
namespace {

std::deque<layout::Layout>& Layouts() {
  static std::deque<layout::Layout> layouts;
  return layouts;
}

}  // namespace

const layout::Layout* FindLayout(std::string_view section) {
  for (const layout::Layout& l : Layouts()) {
    if (l.section == section) return &l;
  }
  return nullptr;
}

void SetLayout(layout::Layout layout) {
  for (layout::Layout& l : Layouts()) {
    if (l.section == layout.section) {
      l = std::move(layout);
      return;
    }
  }
  Layouts().push_back(std::move(layout));
}

void ClearLayouts() {
  Layouts().clear();
}

void RegisterLayoutSettings(std::span<const std::string_view> sections) {
  // One parser a section, made at its first setting.
  static std::map<std::string, std::optional<layout::LayoutParser>, std::less<>> parsers;
  for (std::string_view name : sections) {
    const std::string section(name);
    settings::Section s;
    s.name = section;
    s.reset = [section] {
      parsers[section].reset();
      std::erase_if(Layouts(), [&](const layout::Layout& l) { return l.section == section; });
    };
    s.take_line = [section](std::string_view key, std::string_view value, int line) {
      auto& parser = parsers[section];
      if (!parser) parser.emplace(section, line);
      parser->Add(key, value, line);
      return std::string();  // told by finish, in line order with the rest
    };
    s.finish = [section] {
      std::vector<settings::LineMistake> mistakes;
      auto& parser = parsers[section];
      if (!parser) return mistakes;
      if (auto layout = parser->Finish()) {
        SetLayout(std::move(*layout));
      } else {
        for (const layout::LayoutError& e : parser->Errors()) mistakes.push_back({e.line, e.what});
      }
      parser.reset();
      return mistakes;
    };
    settings::RegisterSection(std::move(s));
  }
}

}  // namespace bwq::shell::views
