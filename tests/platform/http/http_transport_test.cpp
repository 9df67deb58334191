/*
 * Runs perform_http_request and HttpExchange against local servers and checks what went out on the
 * wire and what came back. RawServer records each request's exact lines and replies with scripted
 * bytes that may hang or be paced, LoopbackServer serves httplib handlers, and RawProxy records
 * the request lines it forwards. Each test builds an HttpRequest with designated initializers,
 * then compares the HttpResult's failure, status line, header lines and drained body with what the
 * servers saw. Parameterized suites cover method rewriting on redirects, what a leg to another
 * origin may carry, and which limit ends a stall.
 */
#include "platform/http/http_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <ostream>

#include "platform/config.h"
#include "support/loopback_server.h"
#include "support/raw_proxy.h"
#include "support/raw_server.h"
#include "support/socket_io.h"
#include "support/trust_test_ca.h"

namespace lilan::platform {
namespace {

using namespace std::chrono_literals;
using test::http_reply;
using test::LoopbackServer;
using test::RawReply;
using test::RawRequest;
using test::RawServer;

// Sizes the string to all buffered bytes, then trims it to what read handed out; the read drains
// the buffer, so a second call on the same result gives an empty string.
std::string read_all(BodyBuffer& body) {
  std::string text(body.size(), '\0');
  text.resize(body.read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
  return text;
}

// Every request gets a 200 with the body hello, which later tests use to tell a finished leg from
// a redirect.
RawReply ok_reply(const RawRequest&) { return {http_reply("HTTP/1.1 200 OK", "hello")}; }

// Only Host, User-Agent and Content-Length are added by the engine; the caller's lines, one
// without a space after the colon and one with an empty value, must arrive byte for byte.
TEST(HttpTransportTest, SendsTheCallersLinesAsWrittenAndOnlyHostAgentAndLength) {
  RawServer server(&ok_reply);
  HttpRequest request{
      .method = "POST",
      .url = server.url("/form?x=1"),
      .header_lines = {"Referer: http://a/b", "Content-Type:text/plain;x=1", "X-Empty:"},
      .agent = "TestAgent/1",
      .body = ByteSet{'a', 'b', 'c'},
      .send_body = true};
  HttpResult result = perform_http_request(request);

  ASSERT_EQ(result.failure, HttpFailure::none);
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.request_line, "POST /form?x=1 HTTP/1.1");
  std::vector<std::string> expected{"Host: 127.0.0.1:" + std::to_string(server.port()),
                                    "User-Agent: TestAgent/1",
                                    "Referer: http://a/b",
                                    "Content-Type:text/plain;x=1",
                                    "X-Empty:",
                                    "Content-Length: 3"};
  // The test does not pin the order in which lines go out, so both lists are sorted before they
  // are compared.
  std::ranges::sort(expected);
  std::vector<std::string> lines = got.header_lines;
  std::ranges::sort(lines);
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(got.body, "abc");
  EXPECT_EQ(read_all(result.body), "hello");
}

TEST(HttpTransportTest, SpacesInTheUrlAreEscapedAndOtherBytesGoAsTheyAre) {
  RawServer server(&ok_reply);
  // The URL carries three raw high bytes, a space and a tab; only the space and the tab are
  // percent-escaped, as %20 and %09.
  HttpResult result = perform_http_request({.url = server.url("/ask?q=\xE4\xBD\xA0 a\tb")});
  EXPECT_EQ(result.failure, HttpFailure::none);
  EXPECT_EQ(server.requests().at(0).request_line, "GET /ask?q=\xE4\xBD\xA0%20a%09b HTTP/1.1");
}

TEST(HttpTransportTest, LineBreaksInsideLinesOrTheAgentStartNoLinesOfTheirOwn) {
  RawServer server(&ok_reply);
  // The embedded LF and CRLF split the caller's line into two header lines, while the CR LF inside
  // the agent is dropped, so its tail stays part of the User-Agent value.
  perform_http_request(
      {.url = server.url(), .header_lines = {"X-A: 1\nX-B: 2\r\n"}, .agent = "Agent\r\nX-C: 3"});
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.header("X-A"), "1");
  EXPECT_EQ(got.header("X-B"), "2");
  EXPECT_EQ(got.header("User-Agent"), "AgentX-C: 3");
  EXPECT_EQ(got.header_count("X-C"), 0u);
}

TEST(HttpTransportTest, EmptyBodyStillSendsContentLengthZero) {
  RawServer server(&ok_reply);
  // send_body alone decides that Content-Length is sent; an empty body gives 0, even on a GET.
  perform_http_request({.method = "GET", .url = server.url(), .send_body = true});
  EXPECT_EQ(server.requests().at(0).header("Content-Length"), "0");
}

TEST(HttpTransportTest, ResultHoldsTheLastResponseAsReceived) {
  // The reply has an odd reason phrase, a value with doubled and trailing spaces, and a lower-case
  // name; all must come back untouched, and a 404 still leaves failure at none.
  RawServer server([](const RawRequest&) {
    return RawReply{
        "HTTP/1.1 404 Not Here\r\nX-Odd:  two  spaces \r\nset-cookie: a=1\r\n"
        "Content-Length: 2\r\n\r\nno"};
  });
  HttpResult result = perform_http_request({.url = server.url()});
  EXPECT_EQ(result.failure, HttpFailure::none);
  EXPECT_EQ(result.status_line, "HTTP/1.1 404 Not Here");
  EXPECT_EQ(
      result.header_lines,
      (std::vector<std::string>{"X-Odd:  two  spaces ", "set-cookie: a=1", "Content-Length: 2"}));
  EXPECT_EQ(read_all(result.body), "no");
}

// One row of the redirect table: the code the first server answers with, the method sent, the
// method expected on the followed leg, and whether the one-byte body goes along.
struct RedirectCase {
  int code;
  std::string sent_method;
  std::string followed_method;
  bool body_kept;
};

void PrintTo(const RedirectCase& c, std::ostream* out) {
  *out << c.code << " " << c.sent_method << " -> " << c.followed_method;
}

class HttpTransportRedirectTest : public testing::TestWithParam<RedirectCase> {};

// The server answers /from with the row's code and a relative Location; the second request it
// records is the followed leg.
TEST_P(HttpTransportRedirectTest, PostBecomesGetOn301To303Only) {
  const RedirectCase& c = GetParam();
  LoopbackServer server;
  server.handle("/from", [&](const httplib::Request&, httplib::Response& response) {
    response.status = c.code;
    response.set_header("Location", "/to");
  });
  server.handle("/to", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("arrived", "text/plain");
  });
  HttpResult result = perform_http_request({.method = c.sent_method,
                                            .url = server.url("/from"),
                                            .body = ByteSet{'x'},
                                            .send_body = true,
                                            .follow_redirects = true});
  EXPECT_EQ(result.status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(read_all(result.body), "arrived");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, c.followed_method);
  EXPECT_EQ(requests[1].body, c.body_kept ? "x" : "");
}

// 301, 302 and 303 turn the POST into a GET without a body; only 307 keeps both method and body.
INSTANTIATE_TEST_SUITE_P(Codes, HttpTransportRedirectTest,
                         testing::Values(RedirectCase{301, "POST", "GET", false},
                                         RedirectCase{302, "POST", "GET", false},
                                         RedirectCase{303, "POST", "GET", false},
                                         RedirectCase{307, "POST", "POST", true}));

// Where the redirect under test leads from the first URL.
enum class Route {
  same_origin,
  other_origin,  // localhost on another port
  // The same address and port on another link: the first URL names 127.0.0.1 as an IPv6
  // address with zone 1, the redirect the same with zone 2.
  other_zone,
  // To another origin, which sends it on back to the first with the same code.
  back_after_detour,
};

struct OriginCase {
  std::string name;
  int code;
  std::string method;
  Route route;
  // The method of the leg that follows; empty when the redirect is the answer.
  std::string followed_method;
  // The value of the caller's own Authorization line, given instead of login details; the
  // line names it in lower case, as the engine matches names without case.
  std::string callers_authorization{};
};

void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }

class HttpTransportOriginTest : public testing::TestWithParam<OriginCase> {};

// Keeps every Cookie line as a separate entry, so a check on the result sees both which cookies
// went and on how many lines; the prefix match is case-sensitive.
std::vector<std::string> cookie_lines(const RawRequest& request) {
  std::vector<std::string> lines;
  std::ranges::copy_if(request.header_lines, std::back_inserter(lines),
                       [](const std::string& line) { return line.starts_with("Cookie:"); });
  return lines;
}

// The first URL as the route names it, at the first server.
std::string first_url(Route route, const RawServer& first, const std::string& path) {
  if (route != Route::other_zone) return first.url(path);
  return "http://[::ffff:127.0.0.1%251]:" + std::to_string(first.port()) + path;
}

// On a leg to another origin, and on every leg after it, the caller's Referer names only the
// first origin, its Cookie, Authorization and Proxy-Authorization lines and the login details
// stay behind, and a body is not posted again.
TEST_P(HttpTransportOriginTest, WhatALegToAnotherOriginCarries) {
  const OriginCase& c = GetParam();
  // The zone rows first try the IPv4-mapped address with a plain request, and skip rather than
  // fail where this host cannot reach it.
  if (c.route == Route::other_zone) {
    RawServer probe(&ok_reply);
    const std::string url = "http://[::ffff:127.0.0.1]:" + std::to_string(probe.port()) + "/";
    if (perform_http_request({.url = url}).failure != HttpFailure::none) {
      GTEST_SKIP() << "127.0.0.1 cannot be reached as an IPv6 address here";
    }
  }
  const std::string status_line = "HTTP/1.1 " + std::to_string(c.code) + " Moved";
  // The second server is built before the first, so its handler learns the first's port through
  // this, set just after the first starts; it is atomic because the handler reads what the test
  // thread writes.
  std::atomic<int> first_port = 0;
  RawServer second([&](const RawRequest& request) {
    if (c.route != Route::back_after_detour) return ok_reply(request);
    const std::string back = "http://127.0.0.1:" + std::to_string(first_port) + "/to";
    return RawReply{http_reply(status_line, "the detour", "Location: " + back + "\r\n")};
  });
  RawServer first([&](const RawRequest& request) {
    if (request.request_line.find(" /to ") != std::string::npos) return ok_reply(request);
    std::string to = "/to";
    if (c.route == Route::other_origin) {
      to = "http://localhost:" + std::to_string(second.port()) + to;
    } else if (c.route == Route::back_after_detour) {
      to = "http://localhost:" + std::to_string(second.port()) + "/via";
    } else if (c.route == Route::other_zone) {
      // The same mapped address and port with zone 2, so only the zone differs from the first URL.
      to = "http://[::ffff:127.0.0.1%252]:" + std::to_string(first_port) + to;
    }
    return RawReply{http_reply(status_line, "the redirect",
                               "Location: " + to + "\r\nSet-Cookie: engine=1\r\n")};
  });
  first_port = first.port();
  // The first URL doubles as the caller's Referer; its path and query, with key=secret, must not
  // reach another origin.
  const std::string referer = first_url(c.route, first, "/from?key=secret");
  CookieStore cookies;
  // Only POST and PUT rows send the three-byte body, so the followed leg shows whether it was
  // posted again.
  const bool posts = c.method == "POST" || c.method == "PUT";
  // A row with its own Authorization value gets no login details, so the engine's and the caller's
  // Authorization are checked apart.
  const bool logs_in = c.callers_authorization.empty();
  std::vector<std::string> lines = {"Referer: " + referer, "Cookie: jar=1",
                                    "Proxy-Authorization: Basic cHJveHk6cHc=", "X-Kept: yes"};
  if (!logs_in) lines.push_back("authorization: " + c.callers_authorization);
  HttpResult result = perform_http_request(
      {.method = c.method,
       .url = referer,
       .header_lines = lines,
       .body = posts ? ByteSet{'s', '=', '1'} : ByteSet{},
       .send_body = posts,
       .follow_redirects = true,
       .server_credentials = logs_in ? std::optional(HttpCredentials{"u", "p"}) : std::nullopt,
       .cookies = &cookies});

  EXPECT_EQ(result.failure, HttpFailure::none);
  // The first server's first request is the original; its later requests, then all of the second
  // server's, are the followed legs, and at_first counts those that came back to the first server.
  std::vector<RawRequest> followed = first.requests();
  ASSERT_FALSE(followed.empty());
  followed.erase(followed.begin());
  const std::size_t at_first = followed.size();
  for (const RawRequest& request : second.requests()) followed.push_back(request);
  // An empty followed_method means the redirect is the result: a 307 or 308 POST, or a 302 PUT, to
  // another origin would post the body again, so it is not followed.
  if (c.followed_method.empty()) {
    EXPECT_EQ(result.status_line, status_line);
    EXPECT_EQ(read_all(result.body), "the redirect");
    EXPECT_TRUE(followed.empty());
    return;
  }
  EXPECT_EQ(read_all(result.body), "hello");
  // Back after a detour, the leg at the first origin is the one under test.
  ASSERT_EQ(followed.size(), c.route == Route::back_after_detour ? 2u : 1u);
  // followed[0] is the first server's /to leg when the route comes back there, and otherwise the
  // second server's /to leg.
  const RawRequest& leg = followed[0];
  EXPECT_EQ(leg.request_line, c.followed_method + " /to HTTP/1.1");
  EXPECT_EQ(leg.header("X-Kept"), "yes");
  EXPECT_EQ(leg.body, c.followed_method == "GET" ? "" : "s=1");
  if (c.route == Route::same_origin) {
    // On the same origin everything goes along: the full Referer with its query, the caller's and
    // the stored cookie, Authorization from the credentials or the caller, and
    // Proxy-Authorization.
    EXPECT_EQ(leg.header("Referer"), referer);
    EXPECT_THAT(leg.header_lines, testing::IsSupersetOf({"Cookie: jar=1", "Cookie: engine=1"}));
    EXPECT_EQ(leg.header("Authorization"), logs_in ? "Basic dTpw" : c.callers_authorization);
    EXPECT_EQ(leg.header("Proxy-Authorization"), "Basic cHJveHk6cHc=");
  } else {
    // The zone names a link of this machine, which is nothing to the server.
    const std::string first_origin =
        c.route == Route::other_zone
            ? "http://[::ffff:127.0.0.1]:" + std::to_string(first.port()) + "/"
            : first.url("/");
    // The Referer is cut down to the first origin with a bare / path, dropping /from?key=secret.
    EXPECT_EQ(leg.header("Referer"), first_origin);
    // The store's cookies go by host, as a jar's do: every leg to the first server's address
    // has them, on another link or after a detour too.
    EXPECT_EQ(cookie_lines(leg), at_first > 0 ? std::vector<std::string>{"Cookie: engine=1"}
                                              : std::vector<std::string>{});
    // Both the engine's and the caller's Authorization stay behind, and so does the caller's
    // Proxy-Authorization.
    EXPECT_EQ(leg.header_count("Authorization"), 0u);
    EXPECT_EQ(leg.header_count("Proxy-Authorization"), 0u);
  }
}

// 307 and 308 keep POST with its body, so towards another origin they end unfollowed, while a 307
// GET carries no body and is followed.
INSTANTIATE_TEST_SUITE_P(
    Codes, HttpTransportOriginTest,
    testing::Values(
        OriginCase{"Post301SameOrigin", 301, "POST", Route::same_origin, "GET"},
        OriginCase{"Post301OtherOrigin", 301, "POST", Route::other_origin, "GET"},
        OriginCase{"Post302SameOrigin", 302, "POST", Route::same_origin, "GET"},
        OriginCase{"Post302OtherOrigin", 302, "POST", Route::other_origin, "GET"},
        OriginCase{"Post303SameOrigin", 303, "POST", Route::same_origin, "GET"},
        OriginCase{"Post303OtherOrigin", 303, "POST", Route::other_origin, "GET"},
        OriginCase{"Post307SameOrigin", 307, "POST", Route::same_origin, "POST"},
        OriginCase{"Post307OtherOrigin", 307, "POST", Route::other_origin, ""},
        OriginCase{"Post308SameOrigin", 308, "POST", Route::same_origin, "POST"},
        OriginCase{"Post308OtherOrigin", 308, "POST", Route::other_origin, ""},
        OriginCase{"Get307OtherOrigin", 307, "GET", Route::other_origin, "GET"},
        // 301 and 302 turn only a POST into a GET, so another method's body would go along.
        OriginCase{"Put302SameOrigin", 302, "PUT", Route::same_origin, "PUT"},
        OriginCase{"Put302OtherOrigin", 302, "PUT", Route::other_origin, ""},
        OriginCase{"Get302SameOriginCallersAuthorization", 302, "GET", Route::same_origin, "GET",
                   "Bearer caller-token"},
        OriginCase{"Get302OtherOriginCallersAuthorization", 302, "GET", Route::other_origin, "GET",
                   "Bearer caller-token"},
        OriginCase{"Get302OtherZone", 302, "GET", Route::other_zone, "GET"},
        OriginCase{"Get302OtherZoneCallersAuthorization", 302, "GET", Route::other_zone, "GET",
                   "Bearer caller-token"},
        OriginCase{"Post307OtherZone", 307, "POST", Route::other_zone, ""},
        OriginCase{"Get302BackAfterDetour", 302, "GET", Route::back_after_detour, "GET"},
        OriginCase{"Post303BackAfterDetour", 303, "POST", Route::back_after_detour, "GET"},
        OriginCase{"Get307BackAfterDetourCallersAuthorization", 307, "GET",
                   Route::back_after_detour, "GET", "Bearer caller-token"}),
    [](const testing::TestParamInfo<OriginCase>& info) { return info.param.name; });

// Without follow_redirects the 302 is the result and the server sees one request.
TEST(HttpTransportTest, WithoutFollowingTheRedirectIsTheResult) {
  LoopbackServer server;
  server.handle("/from", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/to", 302);
  });
  HttpResult result = perform_http_request({.url = server.url("/from")});
  EXPECT_EQ(result.status_line, "HTTP/1.1 302 Found");
  EXPECT_EQ(server.requests().size(), 1u);
}

// max_redirects = 3 allows the original request plus three followed ones, 4 in all; the fourth 302
// then ends in a failure instead of a fifth request.
TEST(HttpTransportTest, StopsAfterTheMostRedirectsAllowed) {
  LoopbackServer server;
  server.handle("/loop", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/loop", 302);
  });
  HttpResult result = perform_http_request(
      {.url = server.url("/loop"), .follow_redirects = true, .max_redirects = 3});
  EXPECT_NE(result.failure, HttpFailure::none);
  EXPECT_EQ(server.requests().size(), 4u);
}

// TrustTestCa lets the HTTPS server's certificate verify, so the downgrade is the only reason to
// stop; the 302 is still reported, with a failure, and the plain server never sees a request.
TEST(HttpTransportTest, NeverFollowsHttpsToHttpWhenAsked) {
  test::TrustTestCa trust;
  LoopbackServer plain;
  LoopbackServer secure(LoopbackServer::Scheme::https);
  secure.handle("/from", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(plain.url("/to"), 302);
  });
  HttpResult result = perform_http_request(
      {.url = secure.url("/from"), .follow_redirects = true, .never_https_to_http = true});
  EXPECT_NE(result.failure, HttpFailure::none);
  EXPECT_EQ(result.status_line, "HTTP/1.1 302 Found");
  EXPECT_TRUE(plain.requests().empty());
}

TEST(HttpTransportTest, ARedirectAfterAnHttp10AnswerIsStillSentAsHttp11) {
  RawServer server([](const RawRequest& request) {
    if (request.request_line.starts_with("GET /to ")) return ok_reply(request);
    return RawReply{"HTTP/1.0 301 Moved\r\nLocation: /to\r\nContent-Length: 0\r\n\r\n"};
  });
  HttpResult result = perform_http_request({.url = server.url("/from"), .follow_redirects = true});
  EXPECT_EQ(result.status_line, "HTTP/1.1 200 OK");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].request_line, "GET /to HTTP/1.1");
}

// /a redirects within the first server to /here and /b to the other server; the credentials must
// go on the first but never reach the second.
TEST(HttpTransportTest, CredentialsStayWithTheHostTheyWereGivenFor) {
  RawServer elsewhere(&ok_reply);
  RawServer first([&](const RawRequest& request) {
    if (request.request_line.starts_with("GET /here ")) return ok_reply(request);
    const std::string to = request.request_line.starts_with("GET /a ") ? "/here" : elsewhere.url();
    return RawReply{http_reply("HTTP/1.1 302 Found", "", "Location: " + to + "\r\n")};
  });
  const HttpCredentials credentials{"u", "p"};
  perform_http_request(
      {.url = first.url("/a"), .follow_redirects = true, .server_credentials = credentials});
  perform_http_request(
      {.url = first.url("/b"), .follow_redirects = true, .server_credentials = credentials});
  const auto at_first = first.requests();
  // The first server sees /a, /here and /b in that order, so at_first[1] is the same-host followed
  // leg.
  ASSERT_EQ(at_first.size(), 3u);
  EXPECT_EQ(at_first[1].header("Authorization"), "Basic dTpw");
  ASSERT_EQ(elsewhere.requests().size(), 1u);
  EXPECT_EQ(elsewhere.requests()[0].header_count("Authorization"), 0u);
}

TEST(HttpTransportTest, AHeadCarriesItsBodyAndEndsAtTheAnswersHeaders) {
  // The answer announces a body it never sends and keeps the connection open.
  RawServer server([](const RawRequest&) {
    return RawReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", .hang = true};
  });
  // A HEAD still sends its body with a Content-Length, yet reading stops at the headers instead of
  // waiting for the announced 100 bytes; the 5 s limit bounds the test should it wait.
  HttpResult result = perform_http_request({.method = "HEAD",
                                            .url = server.url("/h"),
                                            .body = ByteSet{'d', '=', '1'},
                                            .send_body = true,
                                            .receive_timeout = 5s});
  EXPECT_EQ(result.failure, HttpFailure::none);
  EXPECT_EQ(result.status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(result.body.size(), 0u);
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.request_line, "HEAD /h HTTP/1.1");
  EXPECT_EQ(got.header("Content-Length"), "3");
  EXPECT_EQ(got.body, "d=1");
}

// The first request, made before TrustTestCa exists, must fail with tls; taking the trust first
// would hide that.
TEST(HttpTransportTest, HttpsVerifiesAgainstTheExtraCaFile) {
  LoopbackServer server(LoopbackServer::Scheme::https);
  server.handle("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  EXPECT_EQ(perform_http_request({.url = server.url()}).failure, HttpFailure::tls);

  test::TrustTestCa trust;
  HttpResult result = perform_http_request({.url = server.url()});
  EXPECT_EQ(result.failure, HttpFailure::none);
  EXPECT_EQ(read_all(result.body), "secret");
}

// Through a proxy the request line names the full absolute URL, with scheme, host, port and query,
// not just the path.
TEST(HttpTransportTest, ProxyGetsTheAbsoluteFormRequestLine) {
  LoopbackServer origin;
  origin.handle("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("via proxy", "text/plain");
  });
  test::RawProxy proxy;
  HttpResult result =
      perform_http_request({.url = origin.url("/page?q=1"), .proxy = proxy.address()});
  EXPECT_EQ(read_all(result.body), "via proxy");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].request_line, "GET " + origin.url("/page?q=1") + " HTTP/1.1");
}

TEST(HttpTransportTest, NoResponseWhenNothingListens) {
  // Nothing listens on this port, so the connection is refused and no status line arrives, which
  // has_response reports.
  const int port = test::unused_loopback_port();
  HttpResult result =
      perform_http_request({.url = "http://127.0.0.1:" + std::to_string(port) + "/"});
  EXPECT_EQ(result.failure, HttpFailure::cannot_connect);
  EXPECT_FALSE(result.has_response());
}

TEST(HttpTransportTest, ABodyCutOffKeepsWhatArrived) {
  // The reply announces 100 bytes but carries only the 7 of partial; the failure is cut_short, yet
  // the status and those bytes are kept.
  RawServer server([](const RawRequest&) {
    return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial"};
  });
  HttpResult result = perform_http_request({.url = server.url()});
  EXPECT_EQ(result.failure, HttpFailure::cut_short);
  EXPECT_TRUE(result.has_response());
  EXPECT_EQ(read_all(result.body), "partial");
}

// A reply that never comes ends as timeout near the 500 ms limit; the 10 s bound leaves room for a
// busy machine.
TEST(HttpTransportTest, AReplyThatNeverComesEndsAtTheReceiveLimit) {
  RawServer server([](const RawRequest&) { return RawReply{.hang = true}; });
  const auto start = std::chrono::steady_clock::now();
  HttpResult result = perform_http_request({.url = server.url(), .receive_timeout = 500ms});
  EXPECT_EQ(result.failure, HttpFailure::timeout);
  EXPECT_FALSE(result.has_response());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

struct StallCase {
  std::string name;
  // Where the peer stops answering: the TCP connection or the TLS handshake.
  bool in_handshake;
  HttpFailure failure;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class HttpTransportStallTest : public testing::TestWithParam<StallCase> {};

// The connect limit holds the TCP connection alone: a handshake that stalls after it ends at
// the receive limit, as a reply that never comes does, even for a request with a body to send.
TEST_P(HttpTransportStallTest, EndsAtTheLimitOfWhereItStalled) {
  const StallCase& c = GetParam();
  const test::UnansweredPort unanswered;
  RawServer silent([](const RawRequest&) { return RawReply{.hang = true}; });
  // The handshake row speaks HTTPS to the silent plain server, which takes the connection and then
  // says nothing, so only the TLS handshake stalls; the TCP row uses the unanswered port.
  const std::string url = c.in_handshake
                              ? "https://127.0.0.1:" + std::to_string(silent.port()) + "/"
                              : "http://127.0.0.1:" + std::to_string(unanswered.port()) + "/";
  const auto start = std::chrono::steady_clock::now();
  // Each row leaves the limits it does not test at 60 s, so ending within 20 s shows that the
  // short one it names applied.
  HttpResult result = perform_http_request({.method = "POST",
                                            .url = url,
                                            .body = ByteSet{'a'},
                                            .send_body = true,
                                            .connect_timeout = c.in_handshake ? 60s : 500ms,
                                            .send_timeout = 60s,
                                            .receive_timeout = c.in_handshake ? 500ms : 60s});
  EXPECT_EQ(result.failure, c.failure);
  EXPECT_FALSE(result.has_response());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, HttpTransportStallTest,
    testing::Values(StallCase{"TcpConnection", false, HttpFailure::cannot_connect},
                    StallCase{"TlsHandshake", true, HttpFailure::timeout}),
    [](const testing::TestParamInfo<StallCase>& info) { return info.param.name; });

// Bytes arrive 60 ms apart, well inside the 600 ms limit, and the request succeeds though the
// whole reply takes far longer, so the limit times each wait for data and not the reply as a
// whole.
TEST(HttpTransportTest, AHeaderArrivingByteByByteIsNoStall) {
  RawServer server([](const RawRequest& request) {
    RawReply reply = ok_reply(request);
    // The reply takes several seconds, many times the limit; the limit stays far above the
    // pace, so a busy machine that holds the server up a moment is no stall either.
    reply.pace = 60ms;
    return reply;
  });
  HttpResult result = perform_http_request({.url = server.url(), .receive_timeout = 600ms});
  EXPECT_EQ(result.failure, HttpFailure::none);
  EXPECT_EQ(read_all(result.body), "hello");
}

struct RefusedReplyCase {
  const char* what;
  std::string reply;
  HttpFailure failure;
};

// Replies the engine does not take, though a lenient client might: none of them is a response.
TEST(HttpTransportTest, RepliesTheEngineRefusesGiveNoResponse) {
  // 400 header lines of about 1000 bytes each make a head of roughly 400 KB, which the engine ends
  // as cut_short.
  std::string huge_head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
  for (int i = 0; i < 400; ++i)
    huge_head += "X-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
  const RefusedReplyCase cases[] = {
      {"not http", "GARBAGE here\r\n\r\nhello", HttpFailure::bad_reply},
      {"a header line without a colon",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nNoColonHere\r\n\r\nok", HttpFailure::bad_reply},
      {"a header block beyond the engine's limit", huge_head + "\r\nok", HttpFailure::cut_short},
  };
  for (const RefusedReplyCase& c : cases) {
    RawServer server([&](const RawRequest&) { return RawReply{c.reply}; });
    HttpResult result = perform_http_request({.url = server.url()});
    EXPECT_EQ(result.failure, c.failure) << c.what;
    EXPECT_FALSE(result.has_response()) << c.what;
    // A refused reply leaves no header lines behind, not even those read before the fault.
    EXPECT_TRUE(result.header_lines.empty()) << c.what;
  }
}

// The body is 5 MiB plus 123 bytes of the pattern i*7 mod 251, whose period does not divide the
// 1000-byte chunks, so a chunk handed out of place would not match.
TEST(HttpExchangeTest, StreamsALargeBodyInOrderInTheSizesAsked) {
  std::string body(5 * 1024 * 1024 + 123, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
  LoopbackServer server;
  server.handle("/big", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/octet-stream");
  });
  // The status line is ready once the exchange is built; read then pulls the body as it comes
  // until it returns 0.
  HttpExchange exchange({.url = server.url("/big")});
  EXPECT_EQ(exchange.status_line(), "HTTP/1.1 200 OK");
  std::string got;
  std::array<std::uint8_t, 1000> chunk;
  while (const std::size_t n = exchange.read(chunk)) got.append(chunk.begin(), chunk.begin() + n);
  EXPECT_EQ(exchange.failure(), HttpFailure::none);
  // EXPECT_TRUE instead of EXPECT_EQ keeps gtest from printing two 5 MiB strings on a mismatch.
  EXPECT_TRUE(got == body);
}

// header_lines is filled before any read; failure() is checked only after read has returned the 4
// bytes that came and then 0, and then reports the cut.
TEST(HttpExchangeTest, HeadersComeBeforeTheBodyAndACutShowsAfterIt) {
  RawServer server([](const RawRequest&) {
    return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nsome"};
  });
  HttpExchange exchange({.url = server.url()});
  EXPECT_EQ(exchange.header_lines(), std::vector<std::string>{"Content-Length: 50"});
  std::array<std::uint8_t, 16> chunk;
  std::string got;
  while (const std::size_t n = exchange.read(chunk)) got.append(chunk.begin(), chunk.begin() + n);
  EXPECT_EQ(got, "some");
  EXPECT_EQ(exchange.failure(), HttpFailure::cut_short);
}

}  // namespace
}  // namespace lilan::platform
