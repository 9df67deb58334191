/*
 * Reaches loaded windows by id through loaded_window and forwards property access, lookup and
 * destruction to the FormWindow. A window that is not loaded never raises an error. Each call then
 * gives false, the integer 0, an empty text, a handle of 0 or does nothing.
 */
#include "platform/runtime/controls.h"

#include "platform/runtime/form_window.h"

namespace lilan::platform {

bool control_set_property(std::int32_t window, std::int32_t control, std::int32_t property,
                          const PropertyValue& value) {
  FormWindow* loaded = loaded_window(window);
  return loaded && loaded->set_property(control, property, value);
}

PropertyValue control_get_property(std::int32_t window, std::int32_t control,
                                   std::int32_t property) {
  FormWindow* loaded = loaded_window(window);
  return loaded ? loaded->get_property(control, property) : PropertyValue(std::int32_t{0});
}

// A missing property and one that holds a non-text value both give an empty text.
GbkText control_get_text(std::int32_t window, std::int32_t control, std::int32_t property) {
  const PropertyValue value = control_get_property(window, control, property);
  const auto* text = std::get_if<GbkText>(&value);
  return text ? *text : GbkText();
}

bool control_exists(std::int32_t window, std::int32_t control, ControlType type) {
  FormWindow* loaded = loaded_window(window);
  if (!loaded) return false;
  // Id 0 is the window itself. It needs no lookup and matches only the Window type.
  if (control == CONTROL_WINDOW_ITSELF) return type == ControlType::Window;
  const FormControl* found = loaded->find(control);
  return found && found->type() == type;
}

void control_destroy(std::int32_t window, std::int32_t control) {
  if (FormWindow* loaded = loaded_window(window)) loaded->destroy_control(control);
}

std::int32_t window_handle(std::int32_t window) {
  FormWindow* loaded = loaded_window(window);
  return loaded ? loaded->handle() : 0;
}

}  // namespace lilan::platform
