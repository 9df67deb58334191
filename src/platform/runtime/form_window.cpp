/*
 * Builds a loaded window's widget and its controls from the description, and keeps each control's
 * state in a FormControl keyed by control id. Properties are read and written by number:
 * window-level ones go straight to the widget, and control ones are stored in the FormControl and
 * then pushed to the widget where there is one. Events leave through dispatch_event. Presses come
 * straight from SkinButton, timer ticks from QTimer, and button releases from an event filter on
 * the window handle that queues them. Every callback captures ids rather than pointers and looks
 * the window up again through loaded_window, so a callback that outlives its window finds nothing.
 */
#include "platform/runtime/form_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>

#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_widget.h"
#include "platform/runtime/picture_box.h"
#include "platform/runtime/program_icon.h"
#include "platform/runtime/qt_text.h"
#include "platform/runtime/skin_button.h"
#include "platform/runtime/skin_edit_box.h"
#include "platform/runtime/skin_label.h"
#include "platform/runtime/skin_window_frame.h"
#include "platform/win32/icons.h"
#include "platform/win32/window_registry.h"

namespace lilan::platform {
namespace {

// Wraps a lambda as a Qt event filter. The lambda's return value decides whether the event is
// swallowed, so returning false lets the event reach its target as usual.
class FunctionFilter : public QObject {
 public:
  explicit FunctionFilter(std::function<bool(QEvent*)> filter) : filter_(std::move(filter)) {}
  bool eventFilter(QObject*, QEvent* event) override { return filter_(event); }

 private:
  std::function<bool(QEvent*)> filter_;
};

// Accepts either an integer or a flag: true becomes 1 and false becomes 0. Any other alternative,
// such as text or bytes, gives nullopt, which the setters turn into a false return.
std::optional<std::int32_t> as_int(const PropertyValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1 : 0;
  return std::nullopt;
}

// Any nonzero integer counts as true, so 5 gives true and 0 gives false.
std::optional<bool> as_bool(const PropertyValue& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number != 0;
  return std::nullopt;
}

// Keeps a position within plus or minus EDGE_LIMIT, both when a window or control is built and
// when it is moved.
std::int32_t clamp_edge(std::int32_t edge) { return std::clamp(edge, -EDGE_LIMIT, EDGE_LIMIT); }

// The runtime's mouse pointer numbers: 0 leaves the control's own pointer.
void apply_mouse_pointer(QWidget& widget, std::int32_t pointer) {
  // A number missing from this table, such as 0 or 4, makes the widget unset its cursor instead of
  // setting one.
  static const std::map<std::int32_t, Qt::CursorShape> shapes = {
      {1, Qt::ArrowCursor},      {2, Qt::CrossCursor},      {3, Qt::IBeamCursor},
      {5, Qt::SizeAllCursor},    {6, Qt::SizeBDiagCursor},  {7, Qt::SizeVerCursor},
      {8, Qt::SizeFDiagCursor},  {9, Qt::SizeHorCursor},    {10, Qt::UpArrowCursor},
      {11, Qt::WaitCursor},      {12, Qt::ForbiddenCursor}, {13, Qt::BusyCursor},
      {14, Qt::WhatsThisCursor}, {15, Qt::SizeAllCursor},   {99, Qt::ArrowCursor}};
  const auto found = shapes.find(pointer);
  if (found == shapes.end()) {
    widget.unsetCursor();
  } else {
    widget.setCursor(found->second);
  }
}

// Only these three control types carry PROP_TEXT; every other type rejects it on set and reads 0
// on get.
bool has_text(ControlType type) {
  return type == ControlType::SkinButton || type == ControlType::SkinLabel ||
         type == ControlType::SkinEditBox;
}

// Converts the text once and hands it to whichever of the three widget classes the control holds.
// A control of any other class matches none of the casts and is left as it is.
void show_text(FormControl& control) {
  const QString shown = gbk_display_text(control.text);
  if (auto* button = dynamic_cast<SkinButton*>(control.widget.get())) button->set_caption(shown);
  if (auto* label = dynamic_cast<SkinLabel*>(control.widget.get())) label->setText(shown);
  if (auto* edit = dynamic_cast<SkinEditBox*>(control.widget.get())) edit->show_text(shown);
}

}  // namespace

// Hides the widget or stops the timer at once, so nothing more is drawn or ticks, and leaves the
// actual deletion for the event loop.
void LaterDeleter::operator()(QObject* object) const {
  if (auto* widget = qobject_cast<QWidget*>(object)) widget->hide();
  if (auto* timer = qobject_cast<QTimer*>(object)) timer->stop();
  object->deleteLater();
}

// Both callbacks check that the window now loaded under this id still owns this very widget. A
// widget from a window that has already been replaced under the same id therefore neither unloads
// nor activates the new one.
FormWindow::FormWindow(const WindowDescription& description)
    : description_(description), widget_(new FormWidget) {
  const std::int32_t id = description.id;
  FormWidget* self = widget_.get();
  self->on_close = [id, self] {
    if (FormWindow* window = loaded_window(id); window && window->widget() == self) {
      unload_window(id);
    }
  };
  self->on_activate = [id, self] {
    FormWindow* window = loaded_window(id);
    // Only the first activation raises the event; first_activation_done_ stays set for the life of
    // this FormWindow.
    if (!window || window->widget() != self || window->first_activation_done_) return;
    window->first_activation_done_ = true;
    dispatch_event(id, CONTROL_WINDOW_ITSELF, EVENT_NUMBER_WINDOW_FIRST_ACTIVATED);
  };
  self->setWindowTitle(gbk_to_qstring(description.caption));
  caption_ = GbkText(description.caption);
  self->move(clamp_edge(description.left), clamp_edge(description.top));
  // A negative width or height becomes 0.
  self->resize(std::max(0, description.width), std::max(0, description.height));
  // Controls are built in description order. A repeated control id reuses the same map entry
  // rather than adding a second one.
  for (const ControlDescription& control : description.controls) build_control(control);
  watch_releases();
  // The window's entry among the process's windows; the description gives no icon, so the
  // window gets the program's own.
  handle_ = create_window(kWindowClass, client_rect());
  set_window_small_icon(handle_, PROGRAM_ICON);
}

// The controls go first, so their widgets are hidden and queued for deletion before the watcher
// and the handle go. widget_ itself is released afterwards, by member destruction.
FormWindow::~FormWindow() {
  controls_.clear();
  release_watcher_.reset();
  destroy_window(handle_);
}

win32::RECT FormWindow::client_rect() const {
  // The rect always starts at 0,0 and is as large as the widget. For example, a 320 by 200 window
  // gives right 320 and bottom 200.
  return win32::RECT{.left = 0, .top = 0, .right = widget_->width(), .bottom = widget_->height()};
}

void FormWindow::build_control(const ControlDescription& description) {
  // description points into the window description, which this object also holds by reference, so
  // that description must stay alive while the window is loaded.
  FormControl& control = controls_[description.id];
  control.description = &description;
  control.rect = QRect(clamp_edge(description.left), clamp_edge(description.top),
                       std::max(0, description.width), std::max(0, description.height));
  control.visible = description.visible;
  control.text = GbkText(description.text);

  const std::int32_t window_id = id();
  const std::int32_t control_id = description.id;
  QWidget* parent = widget_.get();
  switch (description.type) {
    case ControlType::SkinButton:
      // The press handler receives the pointer position, packed, and the mouse and key state from
      // SkinButton.
      control.widget.reset(new SkinButton(parent, [window_id, control_id](std::int32_t position,
                                                                          std::int32_t keys) {
        dispatch_event(window_id, control_id, EVENT_NUMBER_BUTTON_PRESSED, {position, keys, {}});
      }));
      break;
    case ControlType::SkinLabel:
      control.widget.reset(new SkinLabel(parent));
      break;
    case ControlType::SkinEditBox:
      control.widget.reset(new SkinEditBox(parent));
      break;
    case ControlType::PictureBox:
      control.widget.reset(new PictureBox(parent));
      break;
    case ControlType::SkinWindowFrame:
      control.widget.reset(new SkinWindowFrame(parent));
      break;
    case ControlType::Timer: {
      control.timer.reset(new QTimer);
      control.timer->setTimerType(Qt::PreciseTimer);
      // A period of 0 or less sets the interval but never starts the timer, and re-enabling the
      // timer later checks the same condition.
      control.timer->setInterval(description.timer_period_ms);
      QObject::connect(control.timer.get(), &QTimer::timeout, [window_id, control_id] {
        dispatch_event(window_id, control_id, EVENT_NUMBER_TIMER_TICK);
      });
      // The count starts now, when the window is built, not when it is shown.
      if (description.timer_period_ms > 0) control.timer->start();
      break;
    }
    case ControlType::Recorder:
      control.recorder = std::make_unique<Recorder>();
      break;
    case ControlType::MediaPlayer:
      control.player = std::make_unique<MediaPlayer>();
      break;
    case ControlType::DictationControl:
      control.dictation = std::make_unique<DictationControl>();
      break;
    // A Window entry gets no widget, timer or component, so only its stored properties exist.
    case ControlType::Window:
      break;
  }
  if (QWidget* widget = control.widget.get()) {
    // A SkinWindowFrame is never given the stored rect; for it the rect is only recorded and
    // reported back.
    if (description.type != ControlType::SkinWindowFrame) widget->setGeometry(control.rect);
    widget->setVisible(control.visible);
    if (has_text(description.type)) show_text(control);
  }
}

void FormWindow::watch_releases() {
  // Qt hands every mouse event after a press to the widget that took the press, so the
  // release is watched on the window itself: the button raises its release event when the
  // left button comes up over it, wherever in the window the press began.
  widget_->createWinId();
  QWindow* handle = widget_->windowHandle();
  // Without a native window handle no filter is installed, and the buttons of this window never
  // raise their release event.
  if (!handle) return;
  const std::int32_t window_id = id();
  release_watcher_.reset(new FunctionFilter([window_id](QEvent* event) {
    // The filter always returns false, so the release still reaches the button and Qt's own
    // handling.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (FormWindow* window = loaded_window(window_id)) {
      window->on_left_release(mouse->position().toPoint());
    }
    return false;
  }));
  handle->installEventFilter(release_watcher_.get());
}

void FormWindow::on_left_release(QPoint window_position) {
  // Every button drops its pressed look on any left release, so a button that was pressed and then
  // released elsewhere also looks released.
  for (auto& [control_id, control] : controls_) {
    auto* button = dynamic_cast<SkinButton*>(control.widget.get());
    if (!button) continue;
    button->release_look();
    const QPoint local = button->mapFrom(widget_.get(), window_position);
    // The release event is raised only for visible, enabled buttons under the pointer, whichever
    // control took the press.
    if (!button->isVisible() || !button->isEnabled() || !button->rect().contains(local)) continue;
    // Raised once the release itself has been delivered, so the handler (which may run a
    // whole voice turn with nested event loops) never runs inside Qt's mouse handling.
    const EventArgs args{pack_pointer_position(local), 0, {}};
    QMetaObject::invokeMethod(
        widget_.get(),
        [window_id = id(), id = control_id, args] {
          dispatch_event(window_id, id, EVENT_NUMBER_BUTTON_RELEASED, args);
        },
        Qt::QueuedConnection);
  }
}

FormControl* FormWindow::find(std::int32_t control) {
  const auto found = controls_.find(control);
  return found == controls_.end() ? nullptr : &found->second;
}

// Erasing destroys the FormControl: its widget and timer go through LaterDeleter, and its audio
// components are destroyed at once.
void FormWindow::destroy_control(std::int32_t control) { controls_.erase(control); }

void FormWindow::show_and_activate() {
  widget_->show();
  // Without a window manager nothing raises or activates a new window.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget_->raise();
  widget_->activateWindow();
}

bool FormWindow::set_property(std::int32_t control, std::int32_t property,
                              const PropertyValue& value) {
  if (control == CONTROL_WINDOW_ITSELF) return set_window_property(property, value);
  FormControl* found = find(control);
  if (!found) return false;
  // Every property numbered from PROP_LEFT to PROP_MOUSE_POINTER goes to set_common_property,
  // whatever the control's type.
  if (property >= PROP_LEFT && property <= PROP_MOUSE_POINTER) {
    return set_common_property(*found, property, value);
  }
  const ControlType type = found->type();
  // Text must arrive as GbkText; a number for PROP_TEXT is rejected.
  if (property == PROP_TEXT && has_text(type)) {
    const auto* text = std::get_if<GbkText>(&value);
    if (!text) return false;
    found->text = *text;
    show_text(*found);
    return true;
  }
  if (property == PROP_PICTURE && type == ControlType::PictureBox) {
    const auto* bytes = std::get_if<ByteSet>(&value);
    // The bytes are stored only after the PictureBox accepts them, so rejected bytes leave both
    // the shown picture and the stored one unchanged. An empty set is accepted and clears the
    // picture.
    if (!bytes || !static_cast<PictureBox*>(found->widget.get())->set_picture(*bytes)) {
      return false;
    }
    found->picture = *bytes;
    return true;
  }
  // On a label, PROP_LABEL_VISIBLE works exactly like PROP_VISIBLE and shares the same stored
  // flag.
  if (property == PROP_LABEL_VISIBLE && type == ControlType::SkinLabel) {
    return set_common_property(*found, PROP_VISIBLE, value);
  }
  return false;
}

bool FormWindow::set_common_property(FormControl& control, std::int32_t property,
                                     const PropertyValue& value) {
  QWidget* widget = control.widget.get();
  // Only controls that have a widget and are not a frame have their geometry pushed after a
  // position or size change.
  const bool placed = widget && control.type() != ControlType::SkinWindowFrame;
  // The tag stores any alternative exactly as it was given.
  if (property == PROP_TAG) {
    control.tag = value;
    return true;
  }
  if (property == PROP_VISIBLE || property == PROP_DISABLED) {
    const auto flag = as_bool(value);
    if (!flag) return false;
    if (property == PROP_VISIBLE) {
      control.visible = *flag;
      if (widget) widget->setVisible(*flag);
    } else {
      control.disabled = *flag;
      if (widget) widget->setEnabled(!*flag);
      // Disabling stops a timer, and enabling starts it again only when its period is positive.
      // The restart begins a full interval, so re-enabling a 500 ms timer gives its next tick 500
      // ms later.
      if (control.timer && *flag) control.timer->stop();
      if (control.timer && !*flag && control.description->timer_period_ms > 0) {
        control.timer->start();
      }
    }
    return true;
  }
  const auto number = as_int(value);
  if (!number) return false;
  // Left and top are clamped, and width and height are kept at 0 or more. Without a widget, or for
  // a frame, only the stored rect changes.
  switch (property) {
    case PROP_LEFT:
      control.rect.moveLeft(clamp_edge(*number));
      break;
    case PROP_TOP:
      control.rect.moveTop(clamp_edge(*number));
      break;
    case PROP_WIDTH:
      control.rect.setWidth(std::max(0, *number));
      break;
    case PROP_HEIGHT:
      control.rect.setHeight(std::max(0, *number));
      break;
    case PROP_MOUSE_POINTER:
      control.mouse_pointer = *number;
      if (widget) apply_mouse_pointer(*widget, *number);
      // The pointer changes no geometry, so it returns before setGeometry.
      return true;
    default:
      // Numbers inside the common range that no case handles are rejected here.
      return false;
  }
  if (placed) widget->setGeometry(control.rect);
  return true;
}

PropertyValue FormWindow::get_property(std::int32_t control, std::int32_t property) {
  if (control == CONTROL_WINDOW_ITSELF) return get_window_property(property);
  const FormControl* found = find(control);
  // An unknown control reads as integer 0, the same as an unknown property, so a caller cannot
  // tell the two apart.
  if (!found) return std::int32_t{0};
  switch (property) {
    case PROP_LEFT:
      return found->rect.left();
    case PROP_TOP:
      return found->rect.top();
    case PROP_WIDTH:
      return found->rect.width();
    case PROP_HEIGHT:
      return found->rect.height();
    case PROP_TAG:
      return found->tag;
    case PROP_VISIBLE:
      // This is the stored flag, not the widget's state, so a control inside a hidden window still
      // reads as visible.
      return found->visible;
    case PROP_DISABLED:
      return found->disabled;
    case PROP_MOUSE_POINTER:
      return found->mouse_pointer;
    default:
      break;
  }
  const ControlType type = found->type();
  if (property == PROP_TEXT && has_text(type)) return found->text;
  if (property == PROP_PICTURE && type == ControlType::PictureBox) return found->picture;
  if (property == PROP_LABEL_VISIBLE && type == ControlType::SkinLabel) return found->visible;
  return std::int32_t{0};
}

bool FormWindow::set_window_property(std::int32_t property, const PropertyValue& value) {
  FormWidget* self = widget_.get();
  if (property == PROP_TAG) {
    tag_ = value;
    return true;
  }
  if (property == PROP_TEXT) {
    const auto* text = std::get_if<GbkText>(&value);
    if (!text) return false;
    caption_ = *text;
    self->setWindowTitle(gbk_to_qstring(caption_));
    return true;
  }
  if (property == PROP_VISIBLE || property == PROP_DISABLED) {
    const auto flag = as_bool(value);
    if (!flag) return false;
    if (property == PROP_VISIBLE) {
      // Unlike controls, the window stores no flag of its own; reads come back from the widget's
      // live state.
      self->setVisible(*flag);
    } else {
      self->setEnabled(!*flag);
    }
    return true;
  }
  const auto number = as_int(value);
  if (!number) return false;
  switch (property) {
    case PROP_LEFT:
      self->move(clamp_edge(*number), self->y());
      return true;
    case PROP_TOP:
      self->move(self->x(), clamp_edge(*number));
      return true;
    case PROP_WIDTH:
      // Width and height changes also update the handle's client rect; moving the window leaves
      // the handle untouched.
      self->resize(std::max(0, *number), self->height());
      set_client_rect(handle_, client_rect());
      return true;
    case PROP_HEIGHT:
      self->resize(self->width(), std::max(0, *number));
      set_client_rect(handle_, client_rect());
      return true;
    case PROP_MOUSE_POINTER:
      mouse_pointer_ = *number;
      apply_mouse_pointer(*self, *number);
      return true;
    default:
      return false;
  }
}

// Every value except the tag, the pointer and the caption is read from the widget. PROP_VISIBLE
// therefore reads false until show_and_activate has run.
PropertyValue FormWindow::get_window_property(std::int32_t property) const {
  const FormWidget* self = widget_.get();
  switch (property) {
    case PROP_LEFT:
      return self->x();
    case PROP_TOP:
      return self->y();
    case PROP_WIDTH:
      return self->width();
    case PROP_HEIGHT:
      return self->height();
    case PROP_TAG:
      return tag_;
    case PROP_VISIBLE:
      return self->isVisible();
    case PROP_DISABLED:
      return !self->isEnabled();
    case PROP_MOUSE_POINTER:
      return mouse_pointer_;
    case PROP_TEXT:
      return caption_;
    default:
      return std::int32_t{0};
  }
}

}  // namespace lilan::platform
