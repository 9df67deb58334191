// What the service clients' tests share: the speech service on an HTTPS loopback server the
// program trusts, the chat robot on a plain one, drive D: in a fresh folder, and the system's
// settings pointing at them, all put back when the test ends.
#pragma once

#include <filesystem>
#include <string>

#include "app/settings.h"
#include "platform/types.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/trust_test_ca.h"

namespace lilan::test {

inline constexpr const char* TEST_CLIENT_ID = "client-id-0123456789abcd";
inline constexpr const char* TEST_CLIENT_SECRET = "0123456789abcdef0123456789abcdef";
inline constexpr const char* TEST_CHAT_KEY = "fedcba9876543210fedcba9876543210";
inline constexpr const char* TEST_CHAT_SECRET = "abc123def456";

class ServiceFixture {
 public:
  ServiceFixture() : saved_settings_(system_settings()) {
    config_.config().drive_d_directory = drive_d_.path().string();
    SystemSettings& settings = system_settings();
    settings.speech_token_endpoint = speech.url("/oauth/2.0/token");
    settings.speech_recognition_endpoint = speech.url("//server_api");
    settings.speech_synthesis_endpoint = speech.url("/text2audio");
    settings.speech_client_id = TEST_CLIENT_ID;
    settings.speech_client_secret = TEST_CLIENT_SECRET;
    settings.chat_robot_endpoint = chat.url("/api.php");
    settings.chat_api_key = TEST_CHAT_KEY;
    settings.chat_api_secret = TEST_CHAT_SECRET;
  }
  ~ServiceFixture() { system_settings() = saved_settings_; }
  ServiceFixture(const ServiceFixture&) = delete;
  ServiceFixture& operator=(const ServiceFixture&) = delete;

  // The file behind a name on drive D:.
  std::filesystem::path on_drive_d(const std::string& utf8_name) const {
    return drive_d_.path() / utf8_name;
  }

  LoopbackServer speech{LoopbackServer::Scheme::https};
  LoopbackServer chat{LoopbackServer::Scheme::http};

 private:
  TrustTestCa config_;
  TempDir drive_d_;
  SystemSettings saved_settings_;
};

// A handler that answers every request with this body and content type.
inline LoopbackServer::Handler answering(std::string body,
                                         std::string content_type = "application/json") {
  return [body = std::move(body), content_type = std::move(content_type)](
             const httplib::Request&, httplib::Response& response) {
    response.set_content(body, content_type);
  };
}

}  // namespace lilan::test
