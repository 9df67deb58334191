// The speech service's OAuth token endpoint: the client-credentials grant, the client's id
// and secret in the query.
#pragma once

#include <httplib.h>

#include "stand_in_services/stand_in_config.h"

namespace lilan::tools {

// Issues the configured token, or answers an OAuth error JSON.
void answer_token_request(const StandInConfig& config, const httplib::Request& request,
                          httplib::Response& response);

}  // namespace lilan::tools
