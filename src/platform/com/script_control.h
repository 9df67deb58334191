// "MSScriptControl.ScriptControl" and "ScriptControl": a JScript-like engine (Duktape,
// ECMAScript 5.1) with "Language", "AddCode" and "Eval"; one engine heap per component.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/com/com_component.h"
#include "platform/com/com_object.h"

namespace lilan::platform {

std::shared_ptr<ComComponent> make_script_control();

// The bytes the engine's heap holds now; 0 when the object is no script control.
std::size_t script_control_heap_bytes(const ComObject& control);

}  // namespace lilan::platform
