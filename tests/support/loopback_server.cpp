#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "support/temp_dir.h"

namespace lilan::test {

namespace {

// Header names are compared ignoring ASCII case, as HTTP names are; strings of different length
// never match.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Made once per test process: an EC key is quick to generate.
struct Certificate {
  TempDir dir;
  // These members come after dir in declaration order, so dir.path() is ready when they are built.
  std::filesystem::path certificate = dir.path() / "cert.pem";
  std::filesystem::path key = dir.path() / "key.pem";

  Certificate() {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + certificate.string() + "' >/dev/null 2>&1";
    // The failure goes to the current test, but the static counts as made, so openssl is not run
    // again.
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "openssl could not make a certificate";
  }
};

const Certificate& certificate() {
  // A function-local static is built once, on the first https server, even if servers start on
  // several threads.
  static const Certificate made;
  return made;
}

// The server library reports the peer's and its own address as if they were headers.
bool is_pseudo_header(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

}  // namespace

// Gives the value of the first matching header in recorded order, or empty when none, so an absent
// header and an empty one look the same.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

std::size_t RecordedRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      headers, [name](const auto& header) { return same_name(header.first, name); }));
}

LoopbackServer::LoopbackServer(Scheme scheme) : scheme_(scheme) {
  if (scheme == Scheme::https) {
    const Certificate& made = certificate();
    server_ = std::make_unique<httplib::SSLServer>(made.certificate.c_str(), made.key.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // Every method named below and every path go to dispatch; the pattern ".*" matches any path.
  auto dispatcher = [this](const httplib::Request& request, httplib::Response& response) {
    dispatch(request, response);
  };
  server_->Get(".*", dispatcher);
  server_->Post(".*", dispatcher);
  server_->Put(".*", dispatcher);
  server_->Patch(".*", dispatcher);
  server_->Delete(".*", dispatcher);
  server_->Options(".*", dispatcher);
  // Binding first yields the port before the thread starts listening; a failed bind leaves port_
  // at 0 or below, and the wait below is skipped.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Waits until the server is accepting, so a request sent right after construction finds it
  // listening.
  while (port_ > 0 && !server_->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() {
  // stop makes listen_after_bind return, which lets the join finish.
  server_->stop();
  thread_.join();
}

std::string LoopbackServer::url(std::string_view path) const {
  return (scheme_ == Scheme::https ? "https" : "http") + std::string("://127.0.0.1:") +
         std::to_string(port_) + std::string(path);
}

std::filesystem::path LoopbackServer::certificate_file() { return certificate().certificate; }

// Keyed by exact path; a second handler for the same path replaces the first.
void LoopbackServer::handle(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

// Returns a copy, so the caller can read it while the server goes on recording.
std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::dispatch(const httplib::Request& request, httplib::Response& response) {
  RecordedRequest recorded{
      .method = request.method, .target = request.target, .headers = {}, .body = request.body};
  for (const auto& [name, value] : request.headers) {
    if (!is_pseudo_header(name)) recorded.headers.emplace_back(name, value);
  }
  // The handler is copied out under the lock and run after the lock is released, so a slow handler
  // does not hold up other requests or handle().
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(recorded));
    // Recorded before it is handled, so a request whose handler hangs or fails still shows in
    // requests().
    if (auto it = handlers_.find(request.path); it != handlers_.end()) handler = it->second;
  }
  if (handler) {
    handler(request, response);
  } else {
    response.status = 404;
  }
}

}  // namespace lilan::test
