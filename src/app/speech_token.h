// The speech service's token request, the first network step of recognition and of synthesis
// alike; nothing is cached, so every step fetches its own token.
#pragma once

#include "platform/types.h"

namespace lilan {

class JsonDocument;

// The client-credentials grant sent through fetch_winhttp, its reply parsed into the caller's
// document: the access token, or "" when none came back. Window events run during the request.
GbkText fetch_speech_token(JsonDocument& document);

}  // namespace lilan
