// The chat robot's endpoint: a GET whose query carries the question, api_key and api_secret.
#pragma once

#include <httplib.h>

#include "stand_in_services/stand_in_config.h"

namespace lilan::tools {

// Answers UTF-8 plain text: the configured answer, or one that repeats the question. The
// answer starts with a space, since the program shows it from its second byte. A wrong
// key pair gets an error text with status 401.
void answer_chat_request(const StandInConfig& config, const httplib::Request& request,
                         httplib::Response& response);

}  // namespace lilan::tools
