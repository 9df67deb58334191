/*
 * Posts the client-credentials query built from the settings and reads access_token from the
 * reply.
 */
#include "app/speech_token.h"

#include "app/settings.h"
#include "script/json_document.h"
#include "text/text_ops.h"
#include "web/fetch_winhttp.h"
#include "web/request_method.h"

namespace lilan {

GbkText fetch_speech_token(JsonDocument& document) {
  const SystemSettings& settings = system_settings();
  const GbkText url =
      text_concat(settings.speech_token_endpoint,
                  "?grant_type=client_credentials&client_id=", settings.speech_client_id,
                  "&client_secret=", settings.speech_client_secret);
  const GbkText reply = fetch_winhttp({.url = url, .method = METHOD_POST});
  // The reply is parsed into the caller's document, which keeps it after the call.
  document.parse(reply);
  return document.get_text("access_token");
}

}  // namespace lilan
