/*
 * Asks the chat robot one question through a GET URL built from the configured endpoint, key and
 * secret, and returns the fetched reply.
 */
#include "app/chat_client.h"

#include "app/percent_encoding.h"
#include "app/settings.h"
#include "text/text_ops.h"
#include "web/code_page_wininet_b.h"
#include "web/fetch_wininet_b.h"
#include "web/request_method.h"

namespace lilan {

GbkText ask_chat_robot(const GbkText& question) {
  // Escaping follows the UTF-8 conversion, so each %XX stands for a UTF-8 byte.
  const GbkText utf8_question = gbk_text_to_utf8(question);
  const SystemSettings& settings = system_settings();
  const GbkText url = text_concat(
      settings.chat_robot_endpoint, "?question=", percent_encode_unreserved(utf8_question),
      "&api_key=", settings.chat_api_key, "&api_secret=", settings.chat_api_secret);
  return fetch_wininet_utf8({.url = url, .method = METHOD_GET});
}

}  // namespace lilan
