// What a loopback server received, request by request, for tests to look at afterwards.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lilan::tools {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  // Name and value of each header line; lines of one name keep their order, but the server
  // library groups names, so tests of the exact order use a raw socket server.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of that header (ASCII case ignored); "" when none.
  std::string header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
  // The target up to its query.
  std::string path() const;
};

// Every request that reached the servers sharing the recorder, in the order they arrived.
class RequestRecorder {
 public:
  void record(const httplib::Request& request);
  std::vector<RecordedRequest> requests() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace lilan::tools
