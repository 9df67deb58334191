#include "platform/win32/desktop_tray.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/gbk_bytes.h"
#include "platform/gbk_utf16.h"
#include "platform/win32/icons.h"
#include "platform/win32/window_messages.h"

namespace lilan::platform {

namespace {

struct View {
  win32::HWND window = 0;
  std::uint32_t id = 0;
  // The application owns the tray icons, so one that outlives the application is not freed
  // twice.
  QPointer<QSystemTrayIcon> tray;
};

std::vector<View>& views() {
  static std::vector<View> instance;
  return instance;
}

std::vector<View>::iterator find_view(win32::HWND window, std::uint32_t id) {
  return std::find_if(views().begin(), views().end(), [window, id](const View& view) {
    return view.window == window && view.id == id;
  });
}

bool has_application() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The shell reports an action on the icon as the mouse messages the window would have seen.
void deliver(win32::HWND window, std::uint32_t id, std::initializer_list<win32::UINT> actions) {
  for (const win32::UINT action : actions) {
    // Looked up each time: the window procedure may change or remove the icon.
    const auto icon = notification_icon(window, id);
    if (!icon || icon->callback_message == 0) return;
    win32::SendMessageA(window, icon->callback_message, id, static_cast<win32::LPARAM>(action));
  }
}

void on_activated(win32::HWND window, std::uint32_t id, QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      deliver(window, id, {win32::WM_LBUTTONDOWN, win32::WM_LBUTTONUP});
      break;
    case QSystemTrayIcon::DoubleClick:
      deliver(window, id, {win32::WM_LBUTTONDBLCLK, win32::WM_LBUTTONUP});
      break;
    case QSystemTrayIcon::Context:
      deliver(window, id, {win32::WM_RBUTTONDOWN, win32::WM_RBUTTONUP});
      break;
    default:
      break;
  }
}

// An icon of 0 still takes its place in the tray, as on Windows, drawn empty.
QIcon tray_icon_of(win32::HICON handle) {
  QImage image = icon_image(handle);
  if (image.isNull()) {
    image = QImage(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
  }
  return QIcon(QPixmap::fromImage(image));
}

QSystemTrayIcon::MessageIcon balloon_icon(std::uint32_t flags) {
  switch (flags & 0x0F) {
    case 1:
      return QSystemTrayIcon::Information;
    case 2:
      return QSystemTrayIcon::Warning;
    case 3:
      return QSystemTrayIcon::Critical;
    default:
      return QSystemTrayIcon::NoIcon;
  }
}

// A tray icon still shown when the application is torn down takes the process with it, so
// every icon leaves the desktop when the event loop ends; the model keeps them.
void hide_all_when_the_loop_ends() {
  static bool connected = false;
  if (connected) return;
  connected = true;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    for (View& view : views()) {
      if (!view.tray.isNull()) view.tray->hide();
    }
  });
}

QSystemTrayIcon* tray_for(const NotificationIcon& icon) {
  hide_all_when_the_loop_ends();
  auto it = find_view(icon.window, icon.id);
  if (it == views().end()) it = views().insert(views().end(), View{icon.window, icon.id, {}});
  if (it->tray.isNull()) {
    it->tray = new QSystemTrayIcon(QCoreApplication::instance());
    const win32::HWND window = icon.window;
    const std::uint32_t id = icon.id;
    QObject::connect(it->tray, &QSystemTrayIcon::activated,
                     [window, id](QSystemTrayIcon::ActivationReason reason) {
                       on_activated(window, id, reason);
                     });
  }
  return it->tray;
}

// Where the desktop has no tray yet, the icons wait in the model, and a tray that appears
// later gets them all; the window never depends on it.
void watch_for_a_tray() {
  static QPointer<QTimer> watcher;
  if (!watcher.isNull()) return;
  watcher = new QTimer(QCoreApplication::instance());
  watcher->setInterval(1000);
  QObject::connect(watcher, &QTimer::timeout, [] {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    watcher->stop();
    watcher->deleteLater();
    for (const NotificationIcon& icon : notification_icons()) show_on_desktop_tray(icon, false);
  });
  watcher->start();
}

}  // namespace

bool show_on_desktop_tray(const NotificationIcon& icon, bool show_balloon) {
  if (!has_application()) return false;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    watch_for_a_tray();
    return false;
  }
  QSystemTrayIcon* tray = tray_for(icon);
  tray->setIcon(tray_icon_of(icon.icon));
  tray->setToolTip(desktop_text(icon.tip));
  tray->show();
  if (show_balloon && !icon.balloons.empty()) {
    const Balloon& balloon = icon.balloons.back();
    tray->showMessage(desktop_text(balloon.title), desktop_text(balloon.text),
                      balloon_icon(balloon.flags), static_cast<int>(balloon.timeout_ms));
  }
  return true;
}

void remove_from_desktop_tray(win32::HWND window, std::uint32_t id) {
  const auto it = find_view(window, id);
  if (it == views().end()) return;
  if (!it->tray.isNull()) {
    it->tray->hide();
    // Not at once: the removal may come from a window procedure that the icon's own
    // activation signal is running.
    it->tray->deleteLater();
  }
  views().erase(it);
}

const QSystemTrayIcon* desktop_tray_icon(win32::HWND window, std::uint32_t id) {
  const auto it = find_view(window, id);
  return it == views().end() ? nullptr : it->tray.data();
}

QString desktop_text(std::string_view gbk) {
  std::size_t whole = 0;  // the length of the whole characters at the start
  while (whole < gbk.size()) {
    const std::size_t width = is_gbk_lead_byte(gbk[whole]) ? 2 : 1;
    if (whole + width > gbk.size()) break;
    whole += width;
  }
  return QString::fromStdU16String(gbk_to_utf16(gbk.substr(0, whole)));
}

}  // namespace lilan::platform
