// A loaded window: its widget, its controls built from the description, and their
// properties by number. The form runtime keeps one per loaded window.
#pragma once

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/media/dictation_control.h"
#include "platform/media/media_player.h"
#include "platform/media/recorder.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/window_description.h"
#include "platform/win32/window_types.h"

namespace lilan::platform {

class FormWidget;

// Qt objects may be in the middle of delivering an event when their control goes, so they
// are deleted once control is back in an event loop.
struct LaterDeleter {
  void operator()(QObject* object) const;
};

struct FormControl {
  const ControlDescription* description = nullptr;
  QRect rect;
  PropertyValue tag = std::int32_t{0};
  bool visible = true;
  bool disabled = false;
  std::int32_t mouse_pointer = 0;
  GbkText text;
  ByteSet picture;
  std::unique_ptr<QWidget, LaterDeleter> widget;
  std::unique_ptr<QTimer, LaterDeleter> timer;
  // The audio components are invisible controls.
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<MediaPlayer> player;
  std::unique_ptr<DictationControl> dictation;

  ControlType type() const { return description->type; }
};

class FormWindow {
 public:
  // The class name the window registers under.
  static constexpr const char* kWindowClass = "LilanFormWindow";

  // Builds the window and its controls and starts the timers; nothing is shown yet.
  explicit FormWindow(const WindowDescription& description);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  std::int32_t id() const { return description_.id; }
  const WindowDescription& description() const { return description_; }
  FormWidget* widget() const { return widget_.get(); }
  std::int32_t handle() const { return handle_; }

  FormControl* find(std::int32_t control);
  bool set_property(std::int32_t control, std::int32_t property, const PropertyValue& value);
  PropertyValue get_property(std::int32_t control, std::int32_t property);
  void destroy_control(std::int32_t control);

  void show_and_activate();

 private:
  void build_control(const ControlDescription& description);
  bool set_window_property(std::int32_t property, const PropertyValue& value);
  PropertyValue get_window_property(std::int32_t property) const;
  bool set_common_property(FormControl& control, std::int32_t property, const PropertyValue& value);
  void watch_releases();
  win32::RECT client_rect() const;
  void on_left_release(QPoint window_position);

  const WindowDescription& description_;
  std::unique_ptr<FormWidget, LaterDeleter> widget_;
  std::map<std::int32_t, FormControl> controls_;
  std::unique_ptr<QObject, LaterDeleter> release_watcher_;
  GbkText caption_;
  PropertyValue tag_ = std::int32_t{0};
  std::int32_t mouse_pointer_ = 0;
  std::int32_t handle_ = 0;
  bool first_activation_done_ = false;
};

// The loaded window with that id, or nullptr.
FormWindow* loaded_window(std::int32_t window);

}  // namespace lilan::platform
