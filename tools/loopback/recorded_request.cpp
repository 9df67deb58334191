/*
 * Copies each httplib request into a plain record, dropping the address pseudo-headers, and
 * appends it under a mutex. requests() returns a copy, so tests can read while servers keep
 * recording.
 */
#include "loopback/recorded_request.h"

#include <algorithm>

#include "platform/ascii_text.h"

namespace lilan::tools {

namespace {

// The server library reports the peer's and its own address as if they were headers.
bool is_pseudo_header(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Names compare case-insensitively in ASCII, so "content-type" matches "Content-Type".
    if (platform::ascii_iequals(key, name)) return value;
  }
  return {};
}

std::size_t RecordedRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      headers, [name](const auto& header) { return platform::ascii_iequals(header.first, name); }));
}

// With no '?', find returns npos and substr keeps the whole target; "/a?b=1" gives "/a".
std::string RecordedRequest::path() const { return target.substr(0, target.find('?')); }

void RequestRecorder::record(const httplib::Request& request) {
  RecordedRequest recorded{
      .method = request.method, .target = request.target, .headers = {}, .body = request.body};
  for (const auto& [name, value] : request.headers) {
    if (!is_pseudo_header(name)) recorded.headers.emplace_back(name, value);
  }
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(recorded));
}

std::vector<RecordedRequest> RequestRecorder::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace lilan::tools
