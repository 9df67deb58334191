// Calling a tray event handler by the 32-bit number a window property holds for it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace lilan {

// A handler's id in the platform's function table (platform/win32/function_ids.h:
// event_handler_id for a plain function, register_event_handler for a function object). The
// handler takes five 32-bit integers and returns one.
using TrayEventHandler = std::int32_t;

// Calls the handler with the five values, 0 for each one omitted, and returns its result.
std::int32_t invoke_event_pointer(TrayEventHandler handler, OptionalArg<std::int32_t> a = {},
                                  OptionalArg<std::int32_t> b = {},
                                  OptionalArg<std::int32_t> c = {},
                                  OptionalArg<std::int32_t> d = {},
                                  OptionalArg<std::int32_t> e = {});

// Hands exactly the five values to the handler and returns its result. A number the table
// does not know calls nothing and gives 0.
std::int32_t jump_to_event_pointer(TrayEventHandler handler, std::int32_t a, std::int32_t b,
                                   std::int32_t c, std::int32_t d, std::int32_t e);

}  // namespace lilan
