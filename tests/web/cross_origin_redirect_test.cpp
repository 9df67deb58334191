// What the request routines send when the request stand-in follows a redirect for them: a
// caller's Authorization and Proxy-Authorization lines go along to the same origin and stay
// behind when the redirect leads to another one (localhost on another port), even when that
// one sends the request back.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/raw_server.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"
#include "web/fetch_wininet_b.h"

namespace lilan {
namespace {

using test::http_reply;
using test::RawReply;
using test::RawRequest;
using test::RawServer;
using test::replying;
using test::text_of;

constexpr const char* kCallersHeaderText =
    "Authorization: Bearer caller-secret\r\nProxy-Authorization: Basic cHJveHk6c2VjcmV0";

// The caller's credential lines, by name and value.
const std::pair<const char*, const char*> kCallersCredentials[] = {
    {"Authorization", "Bearer caller-secret"},
    {"Proxy-Authorization", "Basic cHJveHk6c2VjcmV0"},
};

struct Routine {
  const char* name;
  // Runs the routine on `url` with the caller's header text and gives the body as text.
  std::string (*fetch)(const std::string& url);
};

const Routine kRoutines[] = {
    {"fetch_wininet",
     [](const std::string& url) {
       GbkText headers = kCallersHeaderText;
       return text_of(fetch_wininet({.url = url, .headers = &headers}));
     }},
    {"fetch_wininet_b",
     [](const std::string& url) {
       GbkText headers = kCallersHeaderText;
       return text_of(fetch_wininet_b({.url = url, .headers = &headers}));
     }},
    {"fetch_wininet_utf8",
     [](const std::string& url) {
       GbkText headers = kCallersHeaderText;
       return fetch_wininet_utf8({.url = url, .headers = &headers});
     }},
    {"fetch_winhttp",
     [](const std::string& url) {
       return fetch_winhttp({.url = url, .headers = GbkText(kCallersHeaderText)});
     }},
};

enum class Route {
  same_origin,
  other_origin,
  // To another origin, which sends it on back to the first.
  back_after_detour,
};

struct RedirectCase {
  const Routine* routine;
  Route route;
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
  constexpr const char* kRouteNames[] = {"_SameOrigin", "_OtherOrigin", "_BackAfterDetour"};
  *os << c.routine->name << kRouteNames[static_cast<int>(c.route)];
}

class CrossOriginRedirectTest : public testing::TestWithParam<RedirectCase> {};

// Once the chain has left the first origin, the lines stay behind to its end.
TEST_P(CrossOriginRedirectTest, TheCallersCredentialLinesStayWithTheirOrigin) {
  const RedirectCase& c = GetParam();
  std::atomic<int> first_port = 0;
  RawServer second([&](const RawRequest& request) {
    if (request.request_line.find(" /via ") == std::string::npos) {
      return RawReply{http_reply("HTTP/1.1 200 OK", "landed")};
    }
    const std::string back = "http://127.0.0.1:" + std::to_string(first_port) + "/to";
    return RawReply{http_reply("HTTP/1.1 302 Found", "", "Location: " + back + "\r\n")};
  });
  const std::string elsewhere = "http://localhost:" + std::to_string(second.port());
  const std::string to = c.route == Route::same_origin    ? "/to"
                         : c.route == Route::other_origin ? elsewhere + "/to"
                                                          : elsewhere + "/via";
  RawServer first([&](const RawRequest& request) {
    if (request.request_line.find(" /to ") != std::string::npos) {
      return RawReply{http_reply("HTTP/1.1 200 OK", "landed")};
    }
    return RawReply{http_reply("HTTP/1.1 302 Found", "", "Location: " + to + "\r\n")};
  });
  first_port = first.port();

  EXPECT_EQ(c.routine->fetch(first.url("/from")), "landed");

  std::vector<RawRequest> requests = first.requests();
  ASSERT_FALSE(requests.empty());
  for (const RawRequest& request : second.requests()) requests.push_back(request);
  ASSERT_EQ(requests.size(), c.route == Route::back_after_detour ? 3u : 2u);
  const bool kept = c.route == Route::same_origin;
  for (const auto& [name, value] : kCallersCredentials) {
    EXPECT_EQ(requests[0].header(name), value);
    for (std::size_t leg = 1; leg < requests.size(); ++leg) {
      EXPECT_EQ(requests[leg].header(name), kept ? value : "") << name << " on " << leg;
      EXPECT_EQ(requests[leg].header_count(name), kept ? 1u : 0u) << name << " on " << leg;
    }
  }
}

std::vector<RedirectCase> all_cases() {
  std::vector<RedirectCase> cases;
  for (const Routine& routine : kRoutines) {
    for (const Route route : {Route::same_origin, Route::other_origin, Route::back_after_detour}) {
      cases.push_back({&routine, route});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Routines, CrossOriginRedirectTest, testing::ValuesIn(all_cases()),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace lilan
