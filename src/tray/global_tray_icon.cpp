/*
 * Holds the single TrayIcon in a global unique_ptr; init runs only after the object is stored
 * there.
 */
#include "tray/global_tray_icon.h"

namespace lilan {

std::unique_ptr<TrayIcon> global_tray_icon;

void construct_global_tray_icon() {
  global_tray_icon = std::make_unique<TrayIcon>();
  global_tray_icon->init();
}

void destroy_global_tray_icon() { global_tray_icon.reset(); }

}  // namespace lilan
