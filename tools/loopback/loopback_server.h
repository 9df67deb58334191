// A real HTTP or HTTPS server on 127.0.0.1: handlers are set by path, and every request that
// arrives is recorded. HTTPS uses a certificate made by openssl once per process, which
// clients trust through certificate_file().
#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loopback/recorded_request.h"

namespace lilan::tools {

class LoopbackServer {
 public:
  enum class Scheme { http, https };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Servers given one recorder record into it together, in arrival order.
  explicit LoopbackServer(Scheme scheme = Scheme::http,
                          std::shared_ptr<RequestRecorder> recorder = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https) followed by the path and query.
  std::string url(std::string_view path = "/") const;
  // The certificate the HTTPS server presents, to be trusted as a CA.
  static std::filesystem::path certificate_file();

  // Answers requests of every method for this exact path; other paths get 404.
  void handle(const std::string& path, Handler handler);
  std::vector<RecordedRequest> requests() const;

 private:
  void dispatch(const httplib::Request& request, httplib::Response& response);

  Scheme scheme_;
  std::shared_ptr<RequestRecorder> recorder_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::thread thread_;
};

}  // namespace lilan::tools
