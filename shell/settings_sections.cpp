#include "shell/settings_sections.h"

#include "platform/printer.h"
#include "shell/views/formats/layout_settings.h"
#include "shell/views/log_files.h"
#include "shell/views_menu.h"

namespace bwq::shell {

void RegisterSettingsSections() {
  printer::RegisterSettings();
  views::RegisterLogSettings();
  views::RegisterLayoutSettings(LayoutSections());
}

}  // namespace bwq::shell
