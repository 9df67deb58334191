// The speech service (token over HTTPS, recognition, synthesis) and the chat robot, served
// on 127.0.0.1 as the real ones answer, for the tests and the demo. Every request is
// recorded in arrival order; the behaviour can be changed between requests.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loopback/loopback_server.h"
#include "stand_in_services/speech_recogniser.h"
#include "stand_in_services/stand_in_config.h"

namespace lilan::tools {

class StandInServices {
 public:
  // Called with one line per answered request: method, path and status, never its query,
  // headers or body, which carry the credentials.
  using Log = std::function<void(const std::string& line)>;

  explicit StandInServices(StandInConfig config, Log log = nullptr);
  ~StandInServices();
  StandInServices(const StandInServices&) = delete;
  StandInServices& operator=(const StandInServices&) = delete;

  // The speech service answers over HTTPS, the chat robot over plain HTTP.
  std::string token_url() const;        // .../oauth/2.0/token
  std::string recognition_url() const;  // .../server_api after two slashes
  std::string synthesis_url() const;    // .../text2audio
  std::string chat_url() const;         // .../api.php
  // The CA a client trusts for the HTTPS endpoints.
  static std::filesystem::path certificate_file();

  StandInConfig config() const;
  void set_config(StandInConfig config);
  std::vector<RecordedRequest> requests() const;

  // Loads the recognition model now rather than at the first recognition.
  bool prepare_recogniser();

 private:
  using Endpoint =
      std::function<void(const StandInConfig&, const httplib::Request&, httplib::Response&)>;
  void serve(LoopbackServer& server, const std::string& path,
             std::chrono::milliseconds StandInConfig::*delay, Endpoint endpoint);

  mutable std::mutex mutex_;
  StandInConfig config_;
  Log log_;
  SpeechRecogniser recogniser_;
  std::shared_ptr<RequestRecorder> recorder_ = std::make_shared<RequestRecorder>();
  // Last, so they stop before what their handlers use goes.
  LoopbackServer speech_{LoopbackServer::Scheme::https, recorder_};
  LoopbackServer chat_{LoopbackServer::Scheme::http, recorder_};
};

}  // namespace lilan::tools
