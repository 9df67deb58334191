// The chat robot's client: one question asked by a GET request, the whole reply its answer.
#pragma once

#include "platform/types.h"

namespace lilan {

// The reply body decoded from UTF-8, "" when the request brought nothing back. The question
// travels percent-encoded as UTF-8, so none of its characters can change the request.
GbkText ask_chat_robot(const GbkText& question);

}  // namespace lilan
