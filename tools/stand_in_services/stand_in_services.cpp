/*
 * Registers four handlers on two loopback servers, with token, recognition and synthesis on the
 * HTTPS one and chat on the plain HTTP one, and both servers share one request recorder. Each
 * handler takes a copy of the configuration under the mutex, sleeps for that endpoint's delay, and
 * then lets the endpoint answer from the copy. So set_config takes effect at the next request
 * without changing one already in progress.
 */
#include "stand_in_services/stand_in_services.h"

#include <thread>

#include "stand_in_services/chat_endpoint.h"
#include "stand_in_services/recognition_endpoint.h"
#include "stand_in_services/synthesis_endpoint.h"
#include "stand_in_services/token_endpoint.h"

namespace lilan::tools {

namespace {

constexpr const char* kTokenPath = "/oauth/2.0/token";
constexpr const char* kRecognitionPath = "//server_api";
constexpr const char* kSynthesisPath = "/text2audio";
constexpr const char* kChatPath = "/api.php";

}  // namespace

StandInServices::StandInServices(StandInConfig config, Log log)
    : config_(std::move(config)), log_(std::move(log)) {
  serve(speech_, kTokenPath, &StandInConfig::token_delay, answer_token_request);
  // A lambda binds recogniser_, which the recognition endpoint needs besides the config; the other
  // three endpoints fit Endpoint as they are.
  serve(speech_, kRecognitionPath, &StandInConfig::recognition_delay,
        [this](const StandInConfig& config, const httplib::Request& request,
               httplib::Response& response) {
          answer_recognition_request(config, recogniser_, request, response);
        });
  serve(speech_, kSynthesisPath, &StandInConfig::synthesis_delay, answer_synthesis_request);
  serve(chat_, kChatPath, &StandInConfig::chat_delay, answer_chat_request);
}

StandInServices::~StandInServices() = default;

void StandInServices::serve(LoopbackServer& server, const std::string& path,
                            std::chrono::milliseconds StandInConfig::*delay, Endpoint endpoint) {
  // delay is a pointer to a member, so one handler shape serves every endpoint: config.*delay
  // picks that endpoint's field from the copy.
  server.handle(
      path, [this, delay, endpoint](const httplib::Request& request, httplib::Response& response) {
        // A copy rather than a reference: the lock is released before the sleep and the answer, so
        // a long delay does not hold up set_config or other handlers.
        const StandInConfig config = this->config();
        std::this_thread::sleep_for(config.*delay);
        endpoint(config, request, response);
        // The server library fills in 200 only after the handler returns.
        if (log_) {
          // A status of -1 means the endpoint set none. For example, a successful token answer is
          // logged with 200.
          log_(request.method + " " + request.path + " " +
               std::to_string(response.status == -1 ? 200 : response.status));
        }
      });
}

std::string StandInServices::token_url() const { return speech_.url(kTokenPath); }
std::string StandInServices::recognition_url() const { return speech_.url(kRecognitionPath); }
std::string StandInServices::synthesis_url() const { return speech_.url(kSynthesisPath); }
std::string StandInServices::chat_url() const { return chat_.url(kChatPath); }

std::filesystem::path StandInServices::certificate_file() {
  return LoopbackServer::certificate_file();
}

// Returned by value, so callers never see the fields while set_config replaces them.
StandInConfig StandInServices::config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

void StandInServices::set_config(StandInConfig config) {
  std::lock_guard lock(mutex_);
  config_ = std::move(config);
}

std::vector<RecordedRequest> StandInServices::requests() const { return recorder_->requests(); }

bool StandInServices::prepare_recogniser() { return recogniser_.prepare(); }

}  // namespace lilan::tools
