// A real HTTP or HTTPS server on 127.0.0.1 for tests: a test sets handlers by path, and the
// server records every request that arrives. HTTPS uses a self-signed certificate made by
// openssl at test time, which clients trust through certificate_file().
#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lilan::test {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  // Name and value of each header line; lines of one name keep their order, but the server
  // library groups names, so tests of the exact order use RawServer.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of that header (ASCII case ignored); "" when none.
  std::string header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

class LoopbackServer {
 public:
  enum class Scheme { http, https };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit LoopbackServer(Scheme scheme = Scheme::http);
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
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace lilan::test
