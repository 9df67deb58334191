// "Adodb.Stream": bytes written in binary mode, read back as text decoded by ICU from the
// charset named in "Charset" (ICU's names and aliases; an unknown name makes ReadText fail).
#pragma once

#include <memory>

#include "platform/com/com_component.h"

namespace lilan::platform {

std::shared_ptr<ComComponent> make_adodb_stream();

}  // namespace lilan::platform
