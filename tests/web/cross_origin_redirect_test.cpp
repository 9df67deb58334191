// What the request routines send when the request stand-in follows a redirect for them: a
// caller's Authorization and Proxy-Authorization lines go along to the same origin and stay
// behind when the redirect leads to another one (localhost on another port).
#include <gtest/gtest.h>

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

struct RedirectCase {
  const Routine* routine;
  bool same_origin;
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
  *os << c.routine->name << (c.same_origin ? "_SameOrigin" : "_OtherOrigin");
}

class CrossOriginRedirectTest : public testing::TestWithParam<RedirectCase> {};

TEST_P(CrossOriginRedirectTest, TheCallersCredentialLinesStayWithTheirOrigin) {
  const RedirectCase& c = GetParam();
  RawServer second(replying(http_reply("HTTP/1.1 200 OK", "landed")));
  const std::string to =
      c.same_origin ? "/to" : "http://localhost:" + std::to_string(second.port()) + "/to";
  RawServer first([&](const RawRequest& request) {
    if (request.request_line.find(" /to ") != std::string::npos) {
      return RawReply{http_reply("HTTP/1.1 200 OK", "landed")};
    }
    return RawReply{http_reply("HTTP/1.1 302 Found", "", "Location: " + to + "\r\n")};
  });

  EXPECT_EQ(c.routine->fetch(first.url("/from")), "landed");

  std::vector<RawRequest> requests = first.requests();
  ASSERT_FALSE(requests.empty());
  for (const RawRequest& request : second.requests()) requests.push_back(request);
  ASSERT_EQ(requests.size(), 2u);
  const RawRequest& followed = requests[1];
  for (const auto& [name, value] : kCallersCredentials) {
    EXPECT_EQ(requests[0].header(name), value);
    EXPECT_EQ(followed.header(name), c.same_origin ? value : "") << name;
    EXPECT_EQ(followed.header_count(name), c.same_origin ? 1u : 0u) << name;
  }
}

std::vector<RedirectCase> all_cases() {
  std::vector<RedirectCase> cases;
  for (const Routine& routine : kRoutines) {
    for (const bool same_origin : {true, false}) cases.push_back({&routine, same_origin});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Routines, CrossOriginRedirectTest, testing::ValuesIn(all_cases()),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace lilan
