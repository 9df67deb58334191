/*
 * Holds the program's window descriptions and the table of loaded windows in one process-lifetime
 * state, and drives them through Qt. runtime_initialise must run first: it creates the
 * QApplication, installs the event dispatcher and the error box, and validates every description
 * before storing it. load_start_window builds a FormWindow from its description and fires its
 * created event. run_message_loop then runs until unload_window has emptied the table.
 * dispatch_event finds the bindings of the window or of one of its controls and calls the matching
 * handler with the arguments its shape takes.
 */
#include "platform/runtime/form_runtime.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "platform/com_init.h"
#include "platform/events.h"
#include "platform/fatal_error.h"
#include "platform/runtime/form_widget.h"
#include "platform/runtime/form_widgets.h"
#include "platform/runtime/form_window.h"
#include "platform/runtime/program_icon.h"
#include "platform/runtime/qt_text.h"
#include "platform/runtime/skin_look.h"

namespace lilan::platform {
namespace {

constexpr std::string_view kBadDescriptions =
    "\xD4\xD8\xC8\xEB\xB4\xB0\xBF\xDA\xC4\xA3\xB0\xE5\xCA\xFD\xBE\xDD\xB6\xCE\xB3\xF6\xB4"
    "\xED!";  // 载入窗口模板数据段出错!
constexpr std::string_view kLoadFailed =
    "\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC";  // 载入启动窗口失败

// descriptions is a span, so the caller's array must outlive the runtime. loaded is keyed by
// window id, and main_loop is set only while run_message_loop runs.
struct RuntimeState {
  std::span<const WindowDescription> descriptions;
  std::map<std::int32_t, std::unique_ptr<FormWindow>> loaded;
  QEventLoop* main_loop = nullptr;
  bool presenter_installed = false;
};

// Kept to the end of the process: windows still loaded at exit are not torn down after the
// registries and the Qt application they stand on.
RuntimeState& state() {
  static RuntimeState* s = new RuntimeState;
  return *s;
}

// Any of these variables, set and non-empty, counts as a display, so the offscreen platform passes
// too.
bool has_display() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Only the first call creates the application; later calls return at once.
void ensure_application() {
  if (QCoreApplication::instance()) return;
  // Qt would abort without a word the user can read; no window can be shown, so say that.
  if (!has_display()) fatal_runtime_error(0, kLoadFailed);
  // QApplication keeps references to these for its whole life.
  static int argc = 1;
  static char name[] = "lilan-voice";
  static char* argv[] = {name, nullptr};
  // Left to the end of the process, like every other platform registry.
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

// Which handler shape each type's events need; an event a type never raises is a fault.
bool binding_fits(ControlType type, const EventBinding& binding) {
  const bool plain = std::holds_alternative<PlainHandler>(binding.handler);
  const bool pointer = std::holds_alternative<PointerHandler>(binding.handler);
  const bool text = std::holds_alternative<TextHandler>(binding.handler);
  // A binding with a null handler rejects the description, whatever the handler's shape.
  const bool empty = std::visit([](auto handler) { return handler == nullptr; }, binding.handler);
  if (empty) return false;
  switch (type) {
    case ControlType::Window:
      return plain && (binding.event == EVENT_NUMBER_WINDOW_CREATED ||
                       binding.event == EVENT_NUMBER_WINDOW_FIRST_ACTIVATED);
    case ControlType::SkinButton:
      return pointer && (binding.event == EVENT_NUMBER_BUTTON_PRESSED ||
                         binding.event == EVENT_NUMBER_BUTTON_RELEASED);
    case ControlType::Timer:
      return plain && binding.event == EVENT_NUMBER_TIMER_TICK;
    case ControlType::DictationControl:
      return text && binding.event == EVENT_NUMBER_SPEECH_RESULT;
    // Labels, edit boxes, pictures, recorders, players and frames raise no events here, so any
    // binding on them rejects the description.
    default:
      return false;
  }
}

bool bindings_fit(ControlType type, std::span<const EventBinding> bindings) {
  std::set<std::int32_t> events;
  for (const EventBinding& binding : bindings) {
    // A second binding for the same event also fails, which leaves dispatch_event at most one
    // handler per event.
    if (!binding_fits(type, binding) || !events.insert(binding.event).second) return false;
  }
  return true;
}

bool description_is_usable(const WindowDescription& window) {
  // Id 0 is reserved for the window itself, and the Window type cannot appear as a control.
  // Control ids must be unique within a window only; timer periods may be 0.
  if (window.id == 0 || window.width < 0 || window.height < 0) return false;
  if (!bindings_fit(ControlType::Window, window.events)) return false;
  std::set<std::int32_t> ids;
  for (const ControlDescription& control : window.controls) {
    if (control.id == CONTROL_WINDOW_ITSELF || control.type == ControlType::Window) return false;
    if (control.width < 0 || control.height < 0 || control.timer_period_ms < 0) return false;
    if (!ids.insert(control.id).second || !bindings_fit(control.type, control.events)) return false;
  }
  return true;
}

const WindowDescription* find_description(std::int32_t window) {
  for (const WindowDescription& description : state().descriptions) {
    if (description.id == window) return &description;
  }
  return nullptr;
}

QIcon program_icon() {
  QByteArray bytes(reinterpret_cast<const char*>(PROGRAM_ICON.data()),
                   static_cast<qsizetype>(PROGRAM_ICON.size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "ICO");
  QIcon icon;
  // Each image of the embedded ICO becomes one pixmap of the icon; an index that cannot be reached
  // is skipped.
  for (int index = 0; index < reader.imageCount(); ++index) {
    if (reader.jumpToImage(index)) icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

void delay_in_event_loop(std::int32_t milliseconds) {
  // Zero or a negative delay returns without processing any events.
  if (milliseconds <= 0) return;
  QEventLoop loop;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(milliseconds);
  // The local loop keeps handling events such as timers and painting until the single-shot timer
  // quits it.
  loop.exec();
}

// A real display shows the box; the offscreen platform keeps the previous presenter
// (standard error), so a test never waits on a box nobody can close.
void install_error_box() {
  if (std::exchange(state().presenter_installed, true)) return;
  // Passing an empty presenter reinstalls the standard-error default and returns the current one.
  // It is captured so platforms without a real display fall back to it.
  ErrorBoxPresenter previous = set_error_box_presenter({});
  set_error_box_presenter([previous](std::string_view caption, std::string_view text) {
    const QString platform = QGuiApplication::platformName();
    if (qApp && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
      QMessageBox::critical(nullptr, gbk_to_qstring(caption), gbk_to_qstring(text));
    } else if (previous) {
      previous(caption, text);
    }
  });
}

}  // namespace

FormWindow* loaded_window(std::int32_t window) {
  const auto found = state().loaded.find(window);
  return found == state().loaded.end() ? nullptr : found->second.get();
}

// The order matters: the application exists before the icon, font and message box are set up, and
// the error box is in place before validation can fail.
void runtime_initialise(std::span<const WindowDescription> descriptions) {
  ensure_application();
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(QStringLiteral("lilan-voice"));
  QApplication::setWindowIcon(program_icon());
  QApplication::setFont(skin::control_font());
  com_initialize_for_runtime();
  set_event_dispatcher({.process_events = [] { QCoreApplication::processEvents(); },
                        .delay_with_events = delay_in_event_loop});
  install_error_box();
  for (const WindowDescription& description : descriptions) {
    if (!description_is_usable(description)) fatal_runtime_error(0, kBadDescriptions);
  }
  std::set<std::int32_t> ids;
  for (const WindowDescription& description : descriptions) {
    // Window ids must be unique across descriptions; this check runs only after every description
    // has passed on its own.
    if (!ids.insert(description.id).second) fatal_runtime_error(0, kBadDescriptions);
  }
  // Stored only once both checks have passed, since a failure has already ended the process.
  state().descriptions = descriptions;
}

void load_start_window(std::int32_t window) {
  const WindowDescription* description = find_description(window);
  // A bare QCoreApplication cannot show widgets, so it ends the program as a failed load.
  if (!description || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
    fatal_runtime_error(0, kLoadFailed);
  }
  // Loading a window that is already loaded only shows it again; its created event does not fire
  // twice.
  if (!loaded_window(window)) {
    // The window is in the table before its created event fires, so the handler can reach it
    // through loaded_window.
    state().loaded.emplace(window, std::make_unique<FormWindow>(*description));
    dispatch_event(window, CONTROL_WINDOW_ITSELF, EVENT_NUMBER_WINDOW_CREATED);
  }
  // The created handler may have closed the window already.
  FormWindow* loaded = loaded_window(window);
  if (loaded && description->visible) loaded->show_and_activate();
}

void unload_window(std::int32_t window) {
  auto& loaded = state().loaded;
  const auto found = loaded.find(window);
  if (found == loaded.end()) return;
  // Out of the table first, so a control's teardown never finds its window half gone.
  std::unique_ptr<FormWindow> closing = std::move(found->second);
  loaded.erase(found);
  closing.reset();
  // Only the last window closing quits the loop. Outside run_message_loop, main_loop is null and
  // nothing is quit.
  if (loaded.empty() && state().main_loop) state().main_loop->quit();
}

bool window_is_loaded(std::int32_t window) { return loaded_window(window) != nullptr; }

void run_message_loop() {
  // With no window loaded it returns at once rather than waiting forever.
  if (state().loaded.empty()) return;
  // Its own loop, so that the last window closing inside a nested wait ends only this loop,
  // once the handler that waits has returned to it.
  QEventLoop loop;
  state().main_loop = &loop;
  loop.exec();
  state().main_loop = nullptr;
}

bool dispatch_event(std::int32_t window, std::int32_t control, std::int32_t event,
                    const EventArgs& args) {
  // After begin_program_end, no handler runs, even for windows still loaded.
  if (program_is_ending()) return false;
  const FormWindow* loaded = loaded_window(window);
  if (!loaded) return false;
  std::span<const EventBinding> bindings = loaded->description().events;
  if (control != CONTROL_WINDOW_ITSELF) {
    const FormControl* found = const_cast<FormWindow*>(loaded)->find(control);
    if (!found) return false;
    bindings = found->description->events;
  }
  // The first binding for the event is taken; validation has ensured there is at most one.
  for (const EventBinding& binding : bindings) {
    if (binding.event != event) continue;
    const EventHandler handler = binding.handler;
    std::visit(
        [&args](auto function) {
          using Function = decltype(function);
          if constexpr (std::is_same_v<Function, PlainHandler>) {
            function();
          } else if constexpr (std::is_same_v<Function, PointerHandler>) {
            // Button handlers get both numbers, and text handlers get the recognised phrase;
            // unused fields of args are ignored.
            function(args.first, args.second);
          } else {
            function(args.text);
          }
        },
        handler);
    return true;
  }
  return false;
}

QWidget* window_widget(std::int32_t window) {
  FormWindow* loaded = loaded_window(window);
  return loaded ? loaded->widget() : nullptr;
}

QWidget* control_widget(std::int32_t window, std::int32_t control) {
  FormWindow* loaded = loaded_window(window);
  FormControl* found = loaded ? loaded->find(control) : nullptr;
  return found ? found->widget.get() : nullptr;
}

}  // namespace lilan::platform
