/*
 * Tests fetch_wininet against RawServer, LoopbackServer and RawProxy. The tests cover the default
 * header text it builds and writes back through headers, the verb and body chosen by method, how
 * Set-Cookie and Location are read, the cookie jar against WinInet's own store, and failure
 * results. MovedToItself drives the routine's own repeat of an HTTP/1.1 301 that points at the
 * request's origin with no path; those tests count requests at the server and check the path,
 * Referer and Cookie lines of the repeat. detail::repeat_allowed is checked directly for IPv6
 * origins.
 */
#include "web/fetch_wininet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "platform/config.h"
#include "support/bytes.h"
#include "support/loopback_server.h"
#include "support/platform_config_guard.h"
#include "support/raw_proxy.h"
#include "support/raw_server.h"
#include "web/request_method.h"

namespace lilan {
namespace {

using test::bytes_of;
using test::replying;
using test::text_of;
using namespace std::chrono_literals;
using test::http_reply;
using test::LoopbackServer;
using test::RawReply;
using test::RawRequest;
using test::RawServer;

// The header text added when the caller gives none: a Referer set to the request URL, then three
// fixed lines, with no trailing CRLF.
std::string default_header_text(const std::string& url) {
  return "Referer: " + url +
         "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: "
         "application/x-www-form-urlencoded";
}

TEST(FetchWinInetTest, DefaultHeaderTextIsSentAndWrittenBack) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "done")));
  const std::string url = server.url("/text2audio?x=1");
  GbkText headers;
  ByteSet body_bytes;
  // headers starts empty and receives the built text; body_bytes receives the data that was sent.
  const ByteSet body = fetch_wininet({.url = url,
                                      .method = METHOD_POST,
                                      .data = "tex=a",
                                      .headers = &headers,
                                      .body_bytes = &body_bytes});

  EXPECT_EQ(text_of(body), "done");
  EXPECT_EQ(headers, default_header_text(url));
  EXPECT_EQ(text_of(body_bytes), "tex=a");
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.request_line, "POST /text2audio?x=1 HTTP/1.1");
  // On the wire the text is followed by CRLF before the lines WinInet adds.
  EXPECT_THAT(got.head, testing::HasSubstr(default_header_text(url) + "\r\n"));
  EXPECT_EQ(got.header("User-Agent"), DEFAULT_USER_AGENT_WININET);
  EXPECT_EQ(got.body, "tex=a");
}

TEST(FetchWinInetTest, CallersHeaderTextKeepsItsOwnContentType) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "")));
  const std::string url = server.url("//server_api?lan=zh");
  // The caller's Content-Type has no space after the colon and holds ';' items; it must be the
  // only Content-Type sent.
  GbkText headers = "Content-Type:audio/wav;rate=8000;Content-length=4";
  ByteSet recording = bytes_of("RIFF");
  fetch_wininet({.url = url, .method = METHOD_POST, .headers = &headers, .body_bytes = &recording});
  // The defaults are appended after the caller's text, leaving Content-Type out because the caller
  // gave one.
  EXPECT_EQ(headers, "Content-Type:audio/wav;rate=8000;Content-length=4\r\nReferer: " + url +
                         "\r\nAccept: */*\r\nAccept-Language: zh-cn");
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.header("Content-Type"), "audio/wav;rate=8000;Content-length=4");
  EXPECT_EQ(got.header_count("Content-Type"), 1u);
  EXPECT_EQ(got.body, "RIFF");
}

// method is the raw number; body_bytes_after is what body_bytes holds after the call.
struct MethodCase {
  std::int32_t method;
  std::string request_line_start;
  std::string body_sent;
  std::string body_bytes_after;
};

void PrintTo(const MethodCase& c, std::ostream* out) {
  *out << c.method << " -> " << c.request_line_start.substr(0, c.request_line_start.find(' '));
}

class FetchWinInetMethodTest : public testing::TestWithParam<MethodCase> {};

TEST_P(FetchWinInetMethodTest, MethodSelectsVerbAndWhetherABodyGoes) {
  const MethodCase& c = GetParam();
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "")));
  ByteSet body_bytes;
  fetch_wininet(
      {.url = server.url("/m"), .method = c.method, .data = "d=1", .body_bytes = &body_bytes});
  const RawRequest got = server.requests().at(0);
  EXPECT_TRUE(got.request_line.starts_with(c.request_line_start)) << got.request_line;
  EXPECT_EQ(got.body, c.body_sent);
  EXPECT_EQ(text_of(body_bytes), c.body_bytes_after);
}

// 0 is GET with no body and 1 is POST; 2 also starts the request line with GET, yet sends the data
// as a body.
INSTANTIATE_TEST_SUITE_P(Methods, FetchWinInetMethodTest,
                         testing::Values(MethodCase{0, "GET ", "", ""},
                                         MethodCase{1, "POST ", "d=1", "d=1"},
                                         MethodCase{2, "GET ", "d=1", "d=1"}));

TEST(FetchWinInetTest, MethodGetLeavesAGivenBodyUnsent) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "")));
  ByteSet body_bytes = bytes_of("kept");
  // With METHOD_GET and no data, a body_bytes the caller filled is neither sent nor overwritten.
  fetch_wininet({.url = server.url("/"), .method = METHOD_GET, .body_bytes = &body_bytes});
  EXPECT_EQ(server.requests().at(0).header_count("Content-Length"), 0u);
  EXPECT_EQ(text_of(body_bytes), "kept");
}

TEST(FetchWinInetTest, LowerCaseRefererGetsTheDefaultOneAndLowerCaseAgentIsFound) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "")));
  const std::string url = server.url("/r");
  // The lower-case referer is not recognised, so a default Referer is appended and two go out; the
  // lower-case user-agent is found and becomes the one agent.
  GbkText headers = "referer: http://mine/\r\nuser-agent: Mine/1";
  fetch_wininet({.url = url, .headers = &headers});
  EXPECT_EQ(headers, "referer: http://mine/\r\nuser-agent: Mine/1\r\nReferer: " + url +
                         "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: "
                         "application/x-www-form-urlencoded");
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.header_count("Referer"), 2u);
  EXPECT_EQ(got.header_count("User-Agent"), 1u);
  EXPECT_EQ(got.header("User-Agent"), "Mine/1");
}

TEST(FetchWinInetTest, AgentNamedInsideAnotherLineBecomesTheUserAgent) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "")));
  // "User-Agent: " is found anywhere in the text, so the value after it inside X-Note becomes the
  // agent, while X-Note goes out unchanged.
  GbkText headers = "X-Note: see User-Agent: Custom/2\r\nAccept: text/html";
  fetch_wininet({.url = server.url("/"), .headers = &headers});
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.header("User-Agent"), "Custom/2");
  EXPECT_EQ(got.header("X-Note"), "see User-Agent: Custom/2");
}

TEST(FetchWinInetTest, AnAgentRunningOverSeveralLinesStartsNoHeaderLine) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "")));
  // The agent is the last line, after Content-Type; neither header may be sent twice.
  GbkText headers = "Content-Type: text/plain\r\nUser-Agent: Last/1";
  fetch_wininet({.url = server.url("/"), .headers = &headers});
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.header_count("User-Agent"), 1u);
  EXPECT_EQ(got.header("User-Agent"), "Last/1");
  EXPECT_EQ(got.header_count("Content-Type"), 1u);
}

TEST(FetchWinInetTest, SetCookieItemsAndTheEmptyItemOfALineWithoutAttributes) {
  RawServer server(replying(
      http_reply("HTTP/1.1 200 OK", "", "Set-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n")));
  GbkText returned_cookies = "old";
  fetch_wininet({.url = server.url("/"), .returned_cookies = &returned_cookies});
  // "old" is replaced: a=1 keeps the '; ' before its attribute, and b=2, which has no attribute,
  // adds only an empty item.
  EXPECT_EQ(returned_cookies, "a=1; ");
}

TEST(FetchWinInetTest, LocationHoldsTheLocationValueOrTheWholeHeaderText) {
  // Two spaces before the value and one after; location receives it trimmed.
  RawServer with(replying(http_reply("HTTP/1.1 302 Found", "", "Location:  http://x/y \r\n")));
  RawServer without(replying(http_reply("HTTP/1.1 200 OK", "plain")));
  GbkText location, returned_headers;
  fetch_wininet({.url = with.url("/"), .location = &location, .no_redirect = 1});
  EXPECT_EQ(location, "http://x/y");

  location = "";
  const ByteSet body = fetch_wininet(
      {.url = without.url("/"), .location = &location, .returned_headers = &returned_headers});
  EXPECT_EQ(text_of(body), "plain");
  EXPECT_EQ(returned_headers, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n");
  // With no Location line, location receives the whole raw header text, identical to
  // returned_headers.
  EXPECT_EQ(location, returned_headers);

  location = "mine";
  fetch_wininet({.url = without.url("/"), .location = &location});
  // Here location started as "mine" and is left alone; the copy of the whole header text was seen
  // when it started empty.
  EXPECT_EQ(location, "mine");
}

// A server whose first answer is `first_status_line` with a Location naming its own origin
// without a path ("http://127.0.0.1:<port>") after `extra_lines`, and every later one a 200.
class MovedToItself {
 public:
  // The first request gets first_status_line with Location at origin(); every later one gets a
  // 200.
  explicit MovedToItself(std::string first_status_line = "HTTP/1.1 301 Moved Permanently",
                         std::string extra_lines = "")
      : server([this, first_status_line, extra_lines](const RawRequest&) {
          // Post-increment: the first request sees 0 and falls through to the first answer.
          if (answers++ > 0) return RawReply{http_reply("HTTP/1.1 200 OK", "repeat answer")};
          // extra_lines come before Location, so a test can add Set-Cookie lines to the first
          // answer.
          return RawReply{http_reply(first_status_line, "first answer",
                                     extra_lines + "Location: " + origin() + "\r\n")};
        }) {}

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server.port()); }

  // Declared before server so it is initialised before the handler can run; atomic because the
  // handler may run on another thread than the test.
  std::atomic<int> answers = 0;
  RawServer server;
};

TEST(FetchWinInetTest, A301MovedToAHostWithoutPathRepeatsWithThisPath) {
  MovedToItself moved;
  const std::string url = moved.server.url("/api?q=1");
  GbkText headers, location, returned_headers;
  // no_redirect = 1 turns off WinInet's redirects; the second request comes from the routine's own
  // repeat.
  const ByteSet body = fetch_wininet({.url = url,
                                      .headers = &headers,
                                      .location = &location,
                                      .no_redirect = 1,
                                      .returned_headers = &returned_headers});

  EXPECT_EQ(text_of(body), "repeat answer");
  ASSERT_EQ(moved.server.requests().size(), 2u);
  const RawRequest repeat = moved.server.requests()[1];
  // The repeat uses the original path and query, because the Location had neither.
  EXPECT_EQ(repeat.request_line, "GET /api?q=1 HTTP/1.1");
  EXPECT_EQ(repeat.header("Referer"), url);  // the header text as the first request left it
  EXPECT_TRUE(returned_headers.starts_with("HTTP/1.1 200 OK\r\n"));
  // The final 200 has no Location, so location holds the whole header text.
  EXPECT_EQ(location, returned_headers);
}

TEST(FetchWinInetTest, TheRepeatCarriesTheJarBeforeAndAfterTheMerge) {
  MovedToItself moved("HTTP/1.1 301 Moved Permanently", "Set-Cookie: t=2; Path=/\r\n");
  GbkText jar = "s=1", headers;
  fetch_wininet(
      {.url = moved.server.url("/p"), .cookies = &jar, .headers = &headers, .no_redirect = 1});
  const RawRequest repeat = moved.server.requests().at(1);
  std::vector<std::string> cookie_lines;
  for (const std::string& line : repeat.header_lines) {
    if (line.starts_with("Cookie:")) cookie_lines.push_back(line);
  }
  // The repeat sends two Cookie lines: the header text still carries the jar as first sent, and
  // the merged jar follows as a second line.
  EXPECT_EQ(cookie_lines, (std::vector<std::string>{"Cookie: s=1", "Cookie: t=2; s=1"}));
  // t=2 from the 301 comes before the kept s=1.
  EXPECT_EQ(jar, "t=2; s=1");
}

// A Set-Cookie value holding a bare CR, as a hostile server sends it.
const std::string kInjectingCookies =
    "Set-Cookie: a=1\rX-Injected: yes; Path=/\r\nSet-Cookie: c=3; Path=/\r\n";

TEST(FetchWinInetTest, CookiesHoldingLineBreaksStayOutOfTheJarAndTheRepeat) {
  MovedToItself moved("HTTP/1.1 301 Moved Permanently", kInjectingCookies);
  GbkText jar = "s=1\r\nX-Injected: yes";
  fetch_wininet({.url = moved.server.url("/p"), .cookies = &jar, .no_redirect = 1});

  const RawRequest request = moved.server.requests().at(0);
  EXPECT_EQ(request.header_count("X-Injected"), 0u);
  // The jar's CR LF is removed, so the first request gets one joined Cookie value and no extra
  // header.
  EXPECT_EQ(request.header("Cookie"), "s=1X-Injected: yes");
  const RawRequest repeat = moved.server.requests().at(1);
  EXPECT_EQ(repeat.header_count("X-Injected"), 0u);
  EXPECT_EQ(repeat.header_count("Cookie"), 1u);
  // One Cookie line on the repeat: a, whose value holds a bare CR, is dropped, c comes first, and
  // the old text follows with the line break and the space after the colon removed.
  EXPECT_EQ(repeat.header("Cookie"), "c=3; s=1X-Injected:yes");
}

TEST(FetchWinInetTest, AnOmittedHeaderTextStaysOmittedForTheRepeat) {
  MovedToItself moved;
  fetch_wininet({.url = moved.server.url("/p"), .no_redirect = 1});
  // With no headers argument the repeat still gets the default text, whose Referer names the first
  // URL.
  EXPECT_EQ(moved.server.requests().at(1).header("Referer"), moved.origin() + "/p");
}

struct NotRepeatedCase {
  std::string status_line;
};

void PrintTo(const NotRepeatedCase& c, std::ostream* out) { *out << c.status_line; }

class FetchWinInetNotRepeatedTest : public testing::TestWithParam<NotRepeatedCase> {};

// Each case changes one part of the status line (version, code or reason phrase), and any one of
// them stops the repeat.
TEST_P(FetchWinInetNotRepeatedTest, OnlyHttp11With301MovedRepeats) {
  MovedToItself moved(GetParam().status_line);
  const ByteSet body = fetch_wininet({.url = moved.server.url("/p"), .no_redirect = 1});
  EXPECT_EQ(text_of(body), "first answer");
  EXPECT_EQ(moved.server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(StatusLines, FetchWinInetNotRepeatedTest,
                         testing::Values(NotRepeatedCase{"HTTP/1.0 301 Moved Permanently"},
                                         NotRepeatedCase{"HTTP/1.1 302 Moved Temporarily"},
                                         NotRepeatedCase{"HTTP/1.1 301 Gone Elsewhere"}));

TEST(FetchWinInetTest, TheChainOf301RepeatsEndsAfterTenRepeats) {
  std::atomic<int> port = 0;
  std::atomic<int> answers = 0;
  // Every answer is a 301 back to this origin, so the chain only stops at the routine's limit.
  RawServer server([&](const RawRequest&) {
    return RawReply{http_reply("HTTP/1.1 301 Moved Permanently",
                               "answer " + std::to_string(++answers),
                               "Location: http://127.0.0.1:" + std::to_string(port) + "\r\n")};
  });
  // Set after construction because the handler needs the bound port; it is atomic for the
  // handler's thread.
  port = server.port();
  GbkText location;
  const ByteSet body =
      fetch_wininet({.url = server.url("/x"), .location = &location, .no_redirect = 1});
  // 1 request plus 10 repeats makes 11; the last answer's body is returned, with location holding
  // its Location.
  EXPECT_EQ(server.requests().size(), 11u);
  EXPECT_EQ(server.requests().back().request_line, "GET /x HTTP/1.1");
  EXPECT_EQ(text_of(body), "answer 11");
  EXPECT_EQ(location, "http://127.0.0.1:" + std::to_string(port));
}

// The routine's own repeat of a 301 goes only to the origin (scheme, host, port) of the URL
// it was called with; a 301 naming another one is the answer, as WinInet leaves it.
struct RepeatOriginCase {
  const char* name;
  // 301s to this server's own origin answered before the one under test.
  int same_origin_301s;
  // The Location of the 301 under test, from this server's port and the second server's;
  // empty for a 301 without one.
  std::string (*location)(const std::string& here, const std::string& there);
  bool repeated;
};

void PrintTo(const RepeatOriginCase& c, std::ostream* out) { *out << c.name; }

class FetchWinInetRepeatOriginTest : public testing::TestWithParam<RepeatOriginCase> {};

TEST_P(FetchWinInetRepeatOriginTest, RepeatsOnlyAtTheSameOrigin) {
  const RepeatOriginCase& c = GetParam();
  RawServer second(replying(http_reply("HTTP/1.1 200 OK", "elsewhere")));
  std::atomic<int> port = 0;
  std::atomic<int> answers = 0;
  // Evaluated when called, so it sees port after it has been set.
  auto location_under_test = [&] {
    return c.location(std::to_string(port), std::to_string(second.port()));
  };
  RawServer first([&](const RawRequest&) {
    const int answer = ++answers;
    const std::string body = "answer " + std::to_string(answer);
    // Answers 1 to same_origin_301s are 301s to this origin, the next is the 301 under test, and
    // any later one is a 200.
    if (answer > c.same_origin_301s + 1) return RawReply{http_reply("HTTP/1.1 200 OK", body)};
    const std::string to = answer <= c.same_origin_301s ? "http://127.0.0.1:" + std::to_string(port)
                                                        : location_under_test();
    return RawReply{http_reply("HTTP/1.1 301 Moved Permanently", body,
                               to.empty() ? "" : "Location: " + to + "\r\n")};
  });
  port = first.port();
  GbkText headers, location, returned_headers;
  const ByteSet body = fetch_wininet({.url = first.url("/p"),
                                      .headers = &headers,
                                      .location = &location,
                                      .no_redirect = 1,
                                      .returned_headers = &returned_headers});

  // No case may reach the second server, since WinInet's own redirects are off.
  EXPECT_TRUE(second.requests().empty());
  // Example: AnotherOriginAfterNineRepeats has 9 same-origin 301s and no repeat, so 10 requests;
  // ThisOriginInCapitals has 0 and is repeated, so 2.
  const int requests_at_first = c.same_origin_301s + (c.repeated ? 2 : 1);
  ASSERT_EQ(first.requests().size(), static_cast<std::size_t>(requests_at_first));
  EXPECT_EQ(text_of(body), "answer " + std::to_string(requests_at_first));
  if (!c.repeated) {
    // Without a Location, location holds the raw headers, as after any answer without one.
    const std::string expected = location_under_test();
    EXPECT_EQ(location, expected.empty() ? returned_headers : expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, FetchWinInetRepeatOriginTest,
    testing::Values(
        RepeatOriginCase{
            "AnotherHostOnThisPort", 0,
            [](const std::string& here, const std::string&) { return "http://localhost:" + here; },
            false},
        RepeatOriginCase{
            "HttpsOnThisHostAndPort", 0,
            [](const std::string& here, const std::string&) { return "https://127.0.0.1:" + here; },
            false},
        RepeatOriginCase{"NoLocation", 0,
                         [](const std::string&, const std::string&) { return std::string(); },
                         false},
        RepeatOriginCase{"AnotherPort", 0,
                         [](const std::string&, const std::string& there) {
                           return "http://127.0.0.1:" + there + "/";
                         },
                         false},
        // The routine repeats at most ten times, so its tenth answer is the last it repeats.
        RepeatOriginCase{"AnotherOriginAfterNineRepeats", 9,
                         [](const std::string&, const std::string& there) {
                           return "http://localhost:" + there;
                         },
                         false},
        // The origin is read as the connection reads it: neither the case of the scheme and
        // host nor a path counts.
        RepeatOriginCase{"ThisOriginInCapitals", 0,
                         [](const std::string& here, const std::string&) {
                           return "HTTP://127.0.0.1:" + here + "/x";
                         },
                         true}),
    [](const testing::TestParamInfo<RepeatOriginCase>& info) { return info.param.name; });

// The same check on URLs alone, for IPv6 addresses, at which no test server can be reached
// (the routine hands the connection the host up to its first colon).
struct RepeatUrlsCase {
  const char* name;
  std::string url;
  std::string new_url;
  bool allowed;
};

void PrintTo(const RepeatUrlsCase& c, std::ostream* out) { *out << c.name; }

class FetchWinInetRepeatUrlsTest : public testing::TestWithParam<RepeatUrlsCase> {};

TEST_P(FetchWinInetRepeatUrlsTest, ReadsAnIpv6AddressWhole) {
  const RepeatUrlsCase& c = GetParam();
  EXPECT_EQ(detail::repeat_allowed(c.url, c.new_url), c.allowed);
}

// The zone after %25 is part of the address: a different or missing zone makes another origin, as
// do a different address or scheme.
INSTANTIATE_TEST_SUITE_P(
    Ipv6, FetchWinInetRepeatUrlsTest,
    testing::Values(RepeatUrlsCase{"TheSameAddressAndZone", "http://[fe80::1%25a]:8080/p",
                                   "http://[fe80::1%25a]:8080", true},
                    RepeatUrlsCase{"AnotherZone", "http://[fe80::1%25a]:8080/p",
                                   "http://[fe80::1%25b]:8080", false},
                    RepeatUrlsCase{"AZoneAndNone", "http://[fe80::1%25a]:8080/p",
                                   "http://[fe80::1]:8080", false},
                    RepeatUrlsCase{"AnotherAddress", "http://[fe80::1]:8080/p",
                                   "http://[fe80::2]:8080", false},
                    RepeatUrlsCase{"AnotherScheme", "http://[fe80::1]:8080/p",
                                   "https://[fe80::1]:8080", false}),
    testing::PrintToStringParamName());

// what names the case in failure output; body is what the call should return.
struct OversizedHeadersCase {
  const char* what;
  std::string extra_lines;
  std::string body;
};

// WinInet takes every one of these answers. The engine behind the stand-in refuses the last
// two before their body, so for them only the headers follow the rule.
TEST(FetchWinInetTest, HeadersOverTheBufferLeaveSpacesAndNoCookie) {
  // 400 lines of about 1000 bytes each, roughly 400 KB of headers.
  std::string huge = "Set-Cookie: small=1\r\n";
  for (int i = 0; i < 400; ++i) {
    huge += "X-" + std::to_string(i) + ": " + std::string(1000, 'c') + "\r\n";
  }
  // The first case is over 5000 bytes because of one 5200-character line; the second is small but
  // holds a line with no colon.
  const OversizedHeadersCase cases[] = {
      {"over the buffer", "Set-Cookie: small=1\r\nX-Big: " + std::string(5200, 'c') + "\r\n",
       "still here"},
      {"a line without a colon", "Set-Cookie: small=1\r\nNo colon here\r\n", ""},
      {"over the engine's limit", huge, ""},
  };
  for (const OversizedHeadersCase& c : cases) {
    RawServer server(replying(http_reply("HTTP/1.1 200 OK", "still here", c.extra_lines)));
    GbkText jar, returned_headers, returned_cookies = "x", location;
    const ByteSet body = fetch_wininet({.url = server.url("/"),
                                        .cookies = &jar,
                                        .returned_cookies = &returned_cookies,
                                        .location = &location,
                                        .returned_headers = &returned_headers});
    // Only the first case still returns its body.
    EXPECT_EQ(text_of(body), c.body) << c.what;
    // In every case returned_headers and location come back as 5000 spaces, and no cookie is taken
    // into either output.
    EXPECT_EQ(returned_headers, std::string(5000, ' ')) << c.what;
    EXPECT_EQ(returned_cookies, "") << c.what;
    EXPECT_EQ(jar, "") << c.what;
    EXPECT_EQ(location, std::string(5000, ' ')) << c.what;
  }
}

TEST(FetchWinInetTest, AnUnreachableHostGivesTheEmptyBody) {
  const int port = test::unused_loopback_port();
  GbkText returned_headers;
  const ByteSet body = fetch_wininet({.url = "http://127.0.0.1:" + std::to_string(port) + "/",
                                      .returned_headers = &returned_headers});
  EXPECT_TRUE(body.empty());
  // An unreachable port also leaves returned_headers as 5000 spaces.
  EXPECT_EQ(returned_headers, std::string(5000, ' '));
}

TEST(FetchWinInetTest, AHostWithUserInformationIsNoHostAndGivesTheEmptyBody) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "wrong host")));
  // User information before the host: no request reaches the server.
  const std::string url = "http://user@127.0.0.1:" + std::to_string(server.port()) + "/x";
  GbkText returned_headers;
  const ByteSet body = fetch_wininet({.url = url, .returned_headers = &returned_headers});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(returned_headers, std::string(5000, ' '));
  EXPECT_TRUE(server.requests().empty());
}

TEST(FetchWinInetTest, ARequestThatCannotBeOpenedChangesNoVariable) {
  GbkText headers = "X: 1", location = "loc", returned_headers = "rh";
  ByteSet body_bytes;
  // A URL with no host fails before a request is opened, so every out-parameter keeps its value
  // and body_bytes stays empty despite the POST data.
  const ByteSet body = fetch_wininet({.url = "http:///nohost",
                                      .method = METHOD_POST,
                                      .data = "d",
                                      .headers = &headers,
                                      .location = &location,
                                      .body_bytes = &body_bytes,
                                      .returned_headers = &returned_headers});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(headers, "X: 1");
  EXPECT_EQ(location, "loc");
  EXPECT_EQ(returned_headers, "rh");
  EXPECT_TRUE(body_bytes.empty());
}

TEST(FetchWinInetTest, AGivenJarGoesOutAndTakesTheAnswersCookies) {
  RawServer server(replying(http_reply(
      "HTTP/1.1 200 OK", "",
      "Set-Cookie: b=20; Path=/\r\nSet-Cookie: d=4; Path=/\r\nSet-Cookie: a=deleted; Path=/\r\n"
      "Set-Cookie: d=4; Path=/\r\n")));
  GbkText jar = "a=1; b=2; c=3", returned_cookies, headers;
  fetch_wininet({.url = server.url("/"),
                 .cookies = &jar,
                 .returned_cookies = &returned_cookies,
                 .headers = &headers});
  EXPECT_EQ(server.requests().at(0).header("Cookie"), "a=1; b=2; c=3");
  // The Cookie line is appended to the header text that is written back.
  EXPECT_TRUE(headers.ends_with("\r\nCookie: a=1; b=2; c=3"));
  // The same merge as fetch_wininet_b except for the repeat: d=4 appears only once here.
  EXPECT_EQ(jar, "b=20; d=4; c=3");
  EXPECT_EQ(returned_cookies, "b=20;d=4;a=deleted;d=4");
}

TEST(FetchWinInetTest, AnEmptyJarKeepsWinInetsStoreOutAndFillsTheJar) {
  LoopbackServer server;
  server.handle("/set", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "jarred=1; Path=/");
  });
  server.handle("/see", [](const httplib::Request&, httplib::Response&) {});
  GbkText jar;
  GbkText headers;
  // Even an empty jar keeps WinInet's store out: the cookie goes only into the jar, and the header
  // text gains no Cookie line because the jar was empty when sent.
  fetch_wininet({.url = server.url("/set"), .cookies = &jar, .headers = &headers});
  EXPECT_EQ(jar, "jarred=1");
  EXPECT_EQ(headers.find("Cookie"), std::string::npos);
  // The store was not filled by the jarred request, so an omitted jar sends nothing of it.
  fetch_wininet({.url = server.url("/see")});
  EXPECT_EQ(server.requests().at(1).header("Cookie").find("jarred"), std::string::npos);
}

TEST(FetchWinInetTest, WithoutAJarWinInetsStoreKeepsTheCookies) {
  LoopbackServer server;
  server.handle("/set", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "stored=1; Path=/");
  });
  server.handle("/see", [](const httplib::Request&, httplib::Response&) {});
  GbkText returned_cookies;
  // With no jar, WinInet stores the cookie and sends it with the next request.
  fetch_wininet({.url = server.url("/set"), .returned_cookies = &returned_cookies});
  EXPECT_EQ(returned_cookies, "stored=1");
  fetch_wininet({.url = server.url("/see")});
  EXPECT_THAT(server.requests().at(1).header("Cookie"), testing::HasSubstr("stored=1"));
}

TEST(FetchWinInetTest, AGivenProxyCarriesTheRequestInAbsoluteForm) {
  LoopbackServer origin;
  origin.handle("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("through", "text/plain");
  });
  test::RawProxy proxy;
  // The proxy receives the absolute URL in the request line.
  const ByteSet body = fetch_wininet({.url = origin.url("/page?a=b"), .proxy = proxy.address()});
  EXPECT_EQ(text_of(body), "through");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].request_line, "GET " + origin.url("/page?a=b") + " HTTP/1.1");
}

TEST(FetchWinInetTest, AnEmptyProxyMeansNoProxyForHttp) {
  LoopbackServer server;
  server.handle("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("direct", "text/plain");
  });
  // An empty proxy string connects directly.
  EXPECT_EQ(text_of(fetch_wininet({.url = server.url("/"), .proxy = ""})), "direct");
}

TEST(FetchWinInetTest, AServerThatNeverAnswersEndsAtWinInetsLimits) {
  // The guard restores the platform config after the test; the receive timeout is cut to 1 s so
  // the hang ends well inside 10 s.
  test::PlatformConfigGuard guard;
  guard.config().wininet_receive_timeout = 1s;
  RawServer server([](const RawRequest&) { return RawReply{.hang = true}; });
  GbkText returned_headers;
  const auto start = std::chrono::steady_clock::now();
  const ByteSet body =
      fetch_wininet({.url = server.url("/"), .returned_headers = &returned_headers});
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(returned_headers, std::string(5000, ' '));
}

// The announced length only sizes the buffer: a false one, however large, costs no more than
// what arrives and what the limit on believing it allows.
TEST(FetchWinInetTest, ABodyCutShortGivesWhatArrived) {
  // 5000 is announced but only 3000 bytes are sent; the largest 32-bit value must not reserve that
  // much, so capacity stays within 258 MiB.
  for (const std::string announced : {"5000", "4294967295"}) {
    RawServer server(replying("HTTP/1.1 200 OK\r\nContent-Length: " + announced + "\r\n\r\n" +
                              std::string(3000, 'p')));
    const ByteSet body = fetch_wininet({.url = server.url("/")});
    EXPECT_EQ(text_of(body), std::string(3000, 'p')) << announced;
    EXPECT_LE(body.capacity(), 258u * 1024 * 1024) << announced;
  }
}

}  // namespace
}  // namespace lilan
