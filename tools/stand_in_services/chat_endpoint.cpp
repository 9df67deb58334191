#include "stand_in_services/chat_endpoint.h"

#include "stand_in_services/form_fields.h"
#include "stand_in_services/same_credential.h"

namespace lilan::tools {

namespace {

constexpr const char* kPlainText = "text/plain; charset=utf-8";

}  // namespace

void answer_chat_request(const StandInConfig& config, const httplib::Request& request,
                         httplib::Response& response) {
  const auto fields = parse_form(query_of(request.target));
  // A query with a bad percent escape gets the same 401 as a wrong key. A missing field compares
  // as empty, which same_credential never matches.
  if (!fields ||
      !same_credential(form_value(*fields, "api_key").value_or(""), config.chat_api_key) ||
      !same_credential(form_value(*fields, "api_secret").value_or(""), config.chat_api_secret)) {
    response.status = 401;
    return response.set_content(" 接口密钥不对。", kPlainText);
  }
  // A configured answer is sent exactly as configured, with no leading space added here.
  if (config.chat_answer) return response.set_content(*config.chat_answer, kPlainText);
  response.set_content(" 我听到你说：" + form_value(*fields, "question").value_or(""), kPlainText);
}

}  // namespace lilan::tools
