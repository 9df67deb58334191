// The speech service's recognition endpoint: a WAV recording posted with the token in the
// query and its format in one Content-Type line ("audio/wav;rate=8000;Content-length=<n>").
#pragma once

#include <httplib.h>

#include <string>

#include "stand_in_services/speech_recogniser.h"
#include "stand_in_services/stand_in_config.h"

namespace lilan::tools {

// Answers the recognised words as the service's JSON, the first candidate ending in a
// full-width comma, or an error number: 3302 for a wrong token, 3300 for a malformed
// request, 3301 when nothing was heard, or the configured one.
void answer_recognition_request(const StandInConfig& config, SpeechRecogniser& recogniser,
                                const httplib::Request& request, httplib::Response& response);

}  // namespace lilan::tools
