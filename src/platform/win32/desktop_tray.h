// The notification-area icons shown on the desktop's system tray through QSystemTrayIcon,
// where a QApplication exists and the desktop has a tray. A click or double click on a shown
// icon reaches its window as the icon's callback message, as the Windows shell sends it:
// wParam the icon's id, lParam the mouse message. UI thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

#include "platform/win32/notification_area.h"

class QSystemTrayIcon;

namespace lilan::platform {

// Shows the icon as the model holds it now, when there is a tray to show it on; a shown
// balloon is the icon's last one. False when there is no tray: with a QApplication, the
// model's icons are then shown once a tray appears.
bool show_on_desktop_tray(const NotificationIcon& icon, bool show_balloon);
// Takes the icon off the tray.
void remove_from_desktop_tray(win32::HWND window, std::uint32_t id);

// The tray's view of the icon; nullptr when it is not shown there. For tests.
const QSystemTrayIcon* desktop_tray_icon(win32::HWND window, std::uint32_t id);

// A GBK text of the record as the desktop shows it; a text cut inside a double-byte character
// drops the lone lead byte at its end.
QString desktop_text(std::string_view gbk);

}  // namespace lilan::platform
