#include "shell/views/formats/layout_settings.h"

#include <deque>
#include <map>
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
  // A parser for each section given, made at its first setting. The
  // section's functions hold its name, which stays where it is: a pointer
  // fits in a std::function without a block of its own.
  static std::deque<std::string> names;
  static std::map<std::string_view, layout::LayoutParser> parsers;
  for (std::string_view name : sections) {
    const std::string* section = &names.emplace_back(name);
    settings::Section s;
    s.name = *section;
    s.reset = [section] {
      parsers.erase(*section);
      std::erase_if(Layouts(), [&](const layout::Layout& l) { return l.section == *section; });
    };
    s.take_line = [section](std::string_view key, std::string_view value, int line) {
      auto parser = parsers.find(*section);
      if (parser == parsers.end()) parser = parsers.try_emplace(*section, *section, line).first;
      parser->second.Add(key, value, line);
      return std::string();  // told by finish, in line order with the rest
    };
    s.finish = [section] {
      std::vector<settings::LineMistake> mistakes;
      auto parser = parsers.find(*section);
      if (parser == parsers.end()) return mistakes;
      if (auto layout = parser->second.Finish()) {
        SetLayout(std::move(*layout));
      } else {
        for (const layout::LayoutError& e : parser->second.Errors()) {
          mistakes.push_back({e.line, e.what});
        }
      }
      parsers.erase(parser);
      return mistakes;
    };
    settings::RegisterSection(std::move(s));
  }
}

}  // namespace bwq::shell::views
