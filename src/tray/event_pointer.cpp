/*
 * Calls tray event handlers. invoke_event_pointer turns each omitted argument into 0 and forwards
 * to jump_to_event_pointer, which passes all five values to platform::call_event_handler.
 */
#include "tray/event_pointer.h"

#include "platform/win32/function_ids.h"

namespace lilan {

std::int32_t invoke_event_pointer(TrayEventHandler handler, OptionalArg<std::int32_t> a,
                                  OptionalArg<std::int32_t> b, OptionalArg<std::int32_t> c,
                                  OptionalArg<std::int32_t> d, OptionalArg<std::int32_t> e) {
  // Example: invoke_event_pointer(h, 7) calls h with 7, 0, 0, 0, 0.
  return jump_to_event_pointer(handler, a.value_or(0), b.value_or(0), c.value_or(0), d.value_or(0),
                               e.value_or(0));
}

std::int32_t jump_to_event_pointer(TrayEventHandler handler, std::int32_t a, std::int32_t b,
                                   std::int32_t c, std::int32_t d, std::int32_t e) {
  return platform::call_event_handler(handler, a, b, c, d, e);
}

}  // namespace lilan
