// The form runtime: windows built from their descriptions, events delivered to the bound
// handlers on the window's thread, and the message loop.
#pragma once

#include <cstdint>
#include <span>

#include "platform/exit_routines.h"
#include "platform/runtime/window_description.h"

namespace lilan::platform {

// Makes the platform ready (the Qt application, COM on this thread, the event dispatcher and
// the error box) and takes the program's window descriptions. Descriptions it cannot use end
// the program through the runtime error box.
void runtime_initialise(std::span<const WindowDescription> descriptions);

// Builds the window and every control with its stored settings, starts the timers, runs the
// window's created event, then shows and activates the window. A window that cannot be built
// ends the program through the runtime error box.
void load_start_window(std::int32_t window);

// Closes the window as its close button does; its controls are gone at once.
void unload_window(std::int32_t window);

// True while the window is loaded.
bool window_is_loaded(std::int32_t window);

// Runs until no loaded window is left.
void run_message_loop();

// What a handler receives: the button's two numbers, or the recognised phrase.
struct EventArgs {
  std::int32_t first = 0;
  std::int32_t second = 0;
  GbkText text;
};

// Runs the handler bound to the event now, unless the program is ending (program_is_ending).
// control is CONTROL_WINDOW_ITSELF for the window's own events. False when nothing ran.
bool dispatch_event(std::int32_t window, std::int32_t control, std::int32_t event,
                    const EventArgs& args = {});

}  // namespace lilan::platform
