// The program's one tray icon, which lives from start-up to exit.
#pragma once

#include <memory>

#include "tray/tray_icon.h"

namespace lilan {

extern std::unique_ptr<TrayIcon> global_tray_icon;

// Builds the icon with a zeroed record, stores it in global_tray_icon, then runs its init.
void construct_global_tray_icon();
// The exit routine: destroys the icon, which removes it from the notification area.
void destroy_global_tray_icon();

}  // namespace lilan
