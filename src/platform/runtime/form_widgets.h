// The Qt widgets behind a loaded window and its controls, for the runtime's own parts and for
// tests that drive them with real input events.
#pragma once

#include <cstdint>

class QWidget;

namespace lilan::platform {

// nullptr when the window is not loaded.
QWidget* window_widget(std::int32_t window);

// nullptr when the control does not exist or is not drawn (timers and the media controls).
QWidget* control_widget(std::int32_t window, std::int32_t control);

}  // namespace lilan::platform
