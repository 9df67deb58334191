/*
 * Checks the token request using only its URL query, never its body or method, and answers either
 * the configured token or an OAuth error JSON with status 400 or 401. The checks run in a fixed
 * order: query shape, grant type, client id, client secret. The first one that fails decides the
 * answer.
 */
#include "stand_in_services/token_endpoint.h"

#include "stand_in_services/form_fields.h"
#include "stand_in_services/json_text.h"
#include "stand_in_services/same_credential.h"

namespace lilan::tools {

namespace {

void answer_error(httplib::Response& response, int status, std::string_view error,
                  std::string_view description) {
  response.status = status;
  response.set_content("{\"error\":" + json_string(error) +
                           ",\"error_description\":" + json_string(description) + "}",
                       "application/json");
}

}  // namespace

void answer_token_request(const StandInConfig& config, const httplib::Request& request,
                          httplib::Response& response) {
  const auto fields = parse_form(query_of(request.target));
  if (!fields) return answer_error(response, 400, "invalid_request", "malformed query");
  if (form_value(*fields, "grant_type") != "client_credentials") {
    return answer_error(response, 400, "unsupported_grant_type",
                        "The authorization grant type is not supported");
  }
  // A missing client_id is compared as "". A wrong id and a wrong secret both give 401
  // invalid_client and differ only in their description.
  if (!same_credential(form_value(*fields, "client_id").value_or(""), config.client_id)) {
    return answer_error(response, 401, "invalid_client", "unknown client id");
  }
  if (!same_credential(form_value(*fields, "client_secret").value_or(""), config.client_secret)) {
    return answer_error(response, 401, "invalid_client", "Client authentication failed");
  }
  // The status is left unset here, and the server fills in 200.
  response.set_content(
      "{\"access_token\":" + json_string(config.access_token) + ",\"expires_in\":2592000}",
      "application/json");
}

}  // namespace lilan::tools
