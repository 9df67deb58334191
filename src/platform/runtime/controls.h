// Windows and controls of the form runtime, addressed by their 32-bit ids: properties by
// number, existence, destruction and the window handle. All on the window's thread.
#pragma once

#include <cstdint>
#include <variant>

#include "platform/types.h"

namespace lilan::platform {

// The control types a window description can hold.
enum class ControlType {
  Window,
  SkinWindowFrame,
  SkinButton,
  SkinLabel,
  SkinEditBox,
  PictureBox,
  Timer,
  Recorder,
  MediaPlayer,
  DictationControl,
};

// Property numbers: 0 to 7 are common to every window and control.
inline constexpr std::int32_t PROP_LEFT = 0;
inline constexpr std::int32_t PROP_TOP = 1;
inline constexpr std::int32_t PROP_WIDTH = 2;
inline constexpr std::int32_t PROP_HEIGHT = 3;
inline constexpr std::int32_t PROP_TAG = 4;
inline constexpr std::int32_t PROP_VISIBLE = 5;
inline constexpr std::int32_t PROP_DISABLED = 6;
inline constexpr std::int32_t PROP_MOUSE_POINTER = 7;
inline constexpr std::int32_t PROP_TEXT = 8;  // a label's text, a button's caption
inline constexpr std::int32_t PROP_PICTURE = 10;
inline constexpr std::int32_t PROP_LABEL_VISIBLE = 15;

// A left or top edge beyond this is clamped to it.
inline constexpr std::int32_t EDGE_LIMIT = 32627;

// Texts and byte sets are copied both ways.
using PropertyValue = std::variant<std::int32_t, bool, GbkText, ByteSet>;

// The control id that addresses the window itself rather than one of its controls.
inline constexpr std::int32_t CONTROL_WINDOW_ITSELF = 0;

// Sets a property at once; false when the window or control does not exist or does not have
// that property, or the value is of the wrong kind.
bool control_set_property(std::int32_t window, std::int32_t control, std::int32_t property,
                          const PropertyValue& value);

// A property's value; the integer 0 when the control or property does not exist.
PropertyValue control_get_property(std::int32_t window, std::int32_t control,
                                   std::int32_t property);

// A text property ("" when there is none), for the callers that read texts.
GbkText control_get_text(std::int32_t window, std::int32_t control, std::int32_t property);

// True only when the control exists now and is of that type; never an error.
bool control_exists(std::int32_t window, std::int32_t control, ControlType type);

// Removes the control; a timer fires no more.
void control_destroy(std::int32_t window, std::int32_t control);

// The window's 32-bit window handle (its entry in the window registry); 0 when not loaded.
std::int32_t window_handle(std::int32_t window);

}  // namespace lilan::platform
