#include "loopback/loopback_server.h"

#include <chrono>

#include "loopback/self_signed_certificate.h"

namespace lilan::tools {

namespace {

// A function-local static is made on first use and kept until the process ends, so openssl runs at
// most once and every HTTPS server shares these files.
const SelfSignedCertificate& certificate() {
  static const SelfSignedCertificate made;
  return made;
}

}  // namespace

LoopbackServer::LoopbackServer(Scheme scheme, std::shared_ptr<RequestRecorder> recorder)
    : scheme_(scheme),
      recorder_(recorder ? std::move(recorder) : std::make_shared<RequestRecorder>()) {
  if (scheme == Scheme::https) {
    const SelfSignedCertificate& made = certificate();
    server_ = std::make_unique<httplib::SSLServer>(made.certificate_file().c_str(),
                                                   made.key_file().c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  auto dispatcher = [this](const httplib::Request& request, httplib::Response& response) {
    dispatch(request, response);
  };
  server_->Get(".*", dispatcher);
  server_->Post(".*", dispatcher);
  server_->Put(".*", dispatcher);
  server_->Patch(".*", dispatcher);
  server_->Delete(".*", dispatcher);
  server_->Options(".*", dispatcher);
  // A reply written in pieces (TLS tickets, then head and body) must not wait on the
  // client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  // When binding fails, port_ is not positive and the wait below is skipped.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Waiting until the server listens means a request sent right after construction is not refused.
  while (port_ > 0 && !server_->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() {
  // stop makes listen_after_bind return, so that join can finish.
  server_->stop();
  thread_.join();
}

std::string LoopbackServer::url(std::string_view path) const {
  return (scheme_ == Scheme::https ? "https" : "http") + std::string("://127.0.0.1:") +
         std::to_string(port_) + std::string(path);
}

std::filesystem::path LoopbackServer::certificate_file() {
  return certificate().certificate_file();
}

void LoopbackServer::handle(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const { return recorder_->requests(); }

void LoopbackServer::dispatch(const httplib::Request& request, httplib::Response& response) {
  recorder_->record(request);
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    // The handler is copied under the lock and called outside it. A handler that calls handle()
    // then cannot deadlock, and a concurrent handle() cannot replace it mid-call.
    if (auto it = handlers_.find(request.path); it != handlers_.end()) handler = it->second;
  }
  if (handler) {
    handler(request, response);
  } else {
    response.status = 404;
  }
}

}  // namespace lilan::tools
