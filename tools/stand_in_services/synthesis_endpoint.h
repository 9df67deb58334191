// The speech service's synthesis endpoint: a form of nine fields (tex lan tok ctp cuid spd
// pit vol per), the text percent-encoded UTF-8.
#pragma once

#include <httplib.h>

#include "stand_in_services/stand_in_config.h"

namespace lilan::tools {

// Answers the text spoken in Mandarin as audio/mp3, or an error JSON: 501 for a malformed
// form, 502 for a wrong token, 500 for a text that is not UTF-8, 503 when the synthesiser
// failed, or the configured number.
void answer_synthesis_request(const StandInConfig& config, const httplib::Request& request,
                              httplib::Response& response);

}  // namespace lilan::tools
