// The sections of BWQuen.ini that the shell reads besides [drives]. Code
// that adds a section of its own registers it here.
#pragma once

namespace bwq::shell {

// Registers [printer], [logs] and the other sections of the shell's parts
// with the settings file; run once before the file is read (main hands it
// to settings::RegisterSectionsLater, so that without a file it does not
// run at start-up).
void RegisterSettingsSections();

}  // namespace bwq::shell
