// The 32-bit ids that stand for functions where a 32-bit program would store a code address:
// window procedures (SetWindowLongA with GWL_WNDPROC, CallWindowProcA) and the event handlers
// a window property holds. A stored number is only ever looked up in these tables, never
// called, so a wrong or stale number calls nothing. UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win32/window_types.h"

namespace lilan::platform {

using WindowProcedure =
    std::function<win32::LRESULT(win32::HWND, win32::UINT, win32::WPARAM, win32::LPARAM)>;
using WindowProcedureFunction = win32::LRESULT (*)(win32::HWND, win32::UINT, win32::WPARAM,
                                                   win32::LPARAM);

// The five 32-bit arguments and the 32-bit result of an event handler.
using EventHandler = std::function<std::int32_t(std::int32_t, std::int32_t, std::int32_t,
                                                std::int32_t, std::int32_t)>;
using EventHandlerFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t,
                                              std::int32_t, std::int32_t);

// The id of a plain function: the same id every time for the same function, as its address
// would be. Never 0.
win32::WNDPROC window_procedure_id(WindowProcedureFunction procedure);
std::int32_t event_handler_id(EventHandlerFunction handler);

// A new id for a function object (a test's recording procedure, say); unregister it before
// what it refers to goes away. Never 0.
win32::WNDPROC register_window_procedure(WindowProcedure procedure);
std::int32_t register_event_handler(EventHandler handler);
void unregister_window_procedure(win32::WNDPROC id);
void unregister_event_handler(std::int32_t id);

// Calls the function behind the id; an id the table does not know does nothing and gives 0.
win32::LRESULT call_window_procedure(win32::WNDPROC id, win32::HWND window, win32::UINT message,
                                     win32::WPARAM wparam, win32::LPARAM lparam);
std::int32_t call_event_handler(std::int32_t id, std::int32_t a, std::int32_t b, std::int32_t c,
                                std::int32_t d, std::int32_t e);

}  // namespace lilan::platform
