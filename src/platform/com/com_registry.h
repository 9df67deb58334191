// The components that com_object_create can make, by ProgID.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/com/com_component.h"

namespace lilan::platform {

using ComFactory = std::function<std::shared_ptr<ComComponent>()>;

// Installs (or, with an empty factory, removes) the factory of a ProgID and returns the previous
// one, so a test can take a component away and put it back. The three built-in components,
// "MSScriptControl.ScriptControl", "ScriptControl", "VBScript.RegExp" and "Adodb.Stream", are
// there from the start.
ComFactory com_register_component(const std::string& prog_id, ComFactory factory);

// A new component for the ProgID (any case), nullptr when none is registered.
std::shared_ptr<ComComponent> com_create_component(std::string_view prog_id);

}  // namespace lilan::platform
