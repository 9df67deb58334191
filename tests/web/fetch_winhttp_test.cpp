/*
 * Exercises fetch_winhttp against local servers that record what arrives. RawServer captures raw
 * request lines and replies with scripted bytes, LoopbackServer serves HTTPS through httplib, and
 * RawProxy records proxied requests. The FetchWinHttp fixture holds a TrustTestCa for each test,
 * and its fetch helper passes every out-parameter from an OutParams, so a test can tell which ones
 * a call replaced and which kept their earlier values. Parameterised suites cover header merging,
 * verb choice and early failures. EventLog hooks the platform's process-events observer to record
 * each dispatch a call makes.
 */
#include "web/fetch_winhttp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/config.h"
#include "platform/events.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/raw_proxy.h"
#include "support/raw_server.h"
#include "support/socket_io.h"
#include "support/trust_test_ca.h"
#include "text/text_array.h"
#include "text/text_ops.h"

namespace lilan {
namespace {

using test::gbk;
using test::http_reply;
using test::LoopbackServer;
using test::RawReply;
using test::RawRequest;
using test::RawServer;

const std::string kDefaultUserAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
// The header lines fetch_winhttp sends when the caller gives none, in the order they must appear
// on the wire; sent_lines output is compared against this list.
const std::vector<std::string> kDefaultLines = {
    kDefaultUserAgent,
    "Accept: text/html, application/xhtml+xml, */*",
    "Accept-Encoding: gbk, GB2312",
    "Accept-Language: zh-cn",
    "Content-Type: application/x-www-form-urlencoded",
    "Cache-Control: no-cache",
};

// The header lines as they arrived, without the ones the engine adds for the connection.
std::vector<std::string> sent_lines(const RawRequest& request) {
  std::vector<std::string> lines;
  for (const auto& line : request.header_lines) {
    // Host and Content-Length are matched by prefix in exact case, so a lower-case variant of
    // either would stay in the result.
    if (!line.starts_with("Host:") && !line.starts_with("Content-Length:")) lines.push_back(line);
  }
  return lines;
}

// extra holds additional raw header lines, each ending in CRLF, as the callers below pass them.
RawReply ok(std::string_view body = "fine", std::string_view extra = "") {
  return {http_reply("HTTP/1.1 200 OK", body, extra)};
}

// Counts the event dispatches of one call and what the caller's status held at each.
class EventLog {
 public:
  // Copies *status on every dispatch, so the log shows what the call had written there at that
  // moment; status must outlive the log.
  explicit EventLog(const GbkText* status) {
    platform::set_process_events_observer([this, status] { seen.push_back(*status); });
  }
  // Clears the observer so a later dispatch never writes into a destroyed log; copying is deleted
  // because the callback captures this.
  ~EventLog() { platform::set_process_events_observer({}); }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  std::vector<GbkText> seen;
};

// What the caller had in the out-parameters before the call.
struct OutParams {
  // Each field starts non-empty so a test can tell a replaced value from one left alone; cookies
  // starts as a jar, so the call also sends it.
  GbkText cookies = "jar=1;";
  GbkText returned_cookies = "old cookies";
  GbkText returned_headers = "old headers";
  GbkText location = "old location";
  GbkText status_text = "old status";
  ByteSet response_bytes = {1, 2, 3};
};

class FetchWinHttp : public testing::Test {
 protected:
  // A call with every out-parameter given, as tests compare them all.
  GbkText fetch(const GbkText& url, OutParams& out, FetchWinHttpArgs args) {
    // args.url is ignored and the url parameter is used instead, which is why callers pass {.url =
    // ""} in args.
    return fetch_winhttp({.url = url,
                          .method = args.method,
                          .data = args.data,
                          .cookies = &out.cookies,
                          .returned_cookies = &out.returned_cookies,
                          .headers = args.headers,
                          .returned_headers = &out.returned_headers,
                          .no_redirect = args.no_redirect,
                          .user = args.user,
                          .password = args.password,
                          .proxy = args.proxy,
                          .proxy_user = args.proxy_user,
                          .proxy_password = args.proxy_password,
                          .timeout_seconds = args.timeout_seconds,
                          .location = &out.location,
                          .status_text = &out.status_text,
                          .response_bytes = &out.response_bytes});
  }

  // Constructed before each test and destroyed after it, so whatever it sets up spans the whole
  // test, including the HTTPS loopback server.
  test::TrustTestCa config_;
};

TEST_F(FetchWinHttp, SendsTheTokenRequestAsTheSpeechClientDoes) {
  LoopbackServer server(LoopbackServer::Scheme::https);
  server.handle("/oauth/2.0/token", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"access_token":"24.abc"})", "application/json");
  });
  const GbkText url = server.url("/oauth/2.0/token?grant_type=client_credentials&client_id=i");

  // Only url and method are given, so there is no jar and the request must carry no Cookie line.
  const GbkText body = fetch_winhttp({.url = url, .method = METHOD_POST});

  EXPECT_EQ(body, R"({"access_token":"24.abc"})");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& seen = requests[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/oauth/2.0/token?grant_type=client_credentials&client_id=i");
  EXPECT_EQ(seen.body, "");
  // An empty POST body still announces a Content-Length of zero.
  EXPECT_EQ(seen.header("Content-Length"), "0");
  for (const auto& line : kDefaultLines) {
    // Each default line is split at its first colon; the value starts two characters later, past
    // the colon and the space, and must appear exactly once.
    const auto colon = line.find(':');
    EXPECT_EQ(seen.header(line.substr(0, colon)), line.substr(colon + 2));
    EXPECT_EQ(seen.header_count(line.substr(0, colon)), 1u);
  }
  EXPECT_EQ(seen.header_count("Cookie"), 0u);
}

TEST_F(FetchWinHttp, SendsTheDefaultLinesInTheirOrder) {
  RawServer server([](const RawRequest&) { return ok(); });
  GbkText jar = "a=1;";
  // The Cookie line comes after all the defaults and carries the jar text as it is, trailing
  // semicolon included.
  fetch_winhttp({.url = server.url("/"), .method = METHOD_POST, .cookies = &jar});
  ASSERT_EQ(server.requests().size(), 1u);
  auto expected = kDefaultLines;
  expected.push_back("Cookie: a=1;");
  EXPECT_EQ(sent_lines(server.requests()[0]), expected);
}

// One row of the merge table: the caller's header text, the lines expected before the defaults,
// and the defaults it keeps from being sent.
struct HeaderCase {
  std::string headers;
  std::vector<std::string> first_lines;  // the caller's lines as sent, before the defaults
  std::vector<std::string> absent;       // default lines that are not sent
};

// Names each case by its header text in test output.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << testing::PrintToString(c.headers); }

class HeaderBlock : public FetchWinHttp, public testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderBlock, MergesTheCallersLinesWithTheDefaults) {
  RawServer server([](const RawRequest&) { return ok(); });
  GbkText jar = "j=1;";
  fetch_winhttp({.url = server.url("/"), .cookies = &jar, .headers = GetParam().headers});
  ASSERT_EQ(server.requests().size(), 1u);
  // Expected order: the caller's lines, then each default not listed as absent, then the jar's
  // Cookie line.
  auto expected = GetParam().first_lines;
  for (const auto& line : kDefaultLines) {
    if (std::find(GetParam().absent.begin(), GetParam().absent.end(), line) ==
        GetParam().absent.end()) {
      expected.push_back(line);
    }
  }
  // A substring search, so "X-Cookie: 1" also keeps the jar out, as the fourth case checks.
  if (GetParam().headers.find("Cookie: ") == std::string::npos) expected.push_back("Cookie: j=1;");
  EXPECT_EQ(sent_lines(server.requests()[0]), expected);
}

// In the second and third cases the default line takes the caller's place at the front, so
// first_lines holds the default and absent removes it from its usual later position.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderBlock,
    testing::Values(
        // A lower-case name still stops the default line.
        HeaderCase{"user-agent: mine", {"user-agent: mine"}, {kDefaultUserAgent}},
        // Without the space it does not: the default line replaces the caller's.
        HeaderCase{"User-Agent:mine", {kDefaultUserAgent}, {kDefaultUserAgent}},
        // Content-Type is looked for in exact case, so the default replaces this one too.
        HeaderCase{"content-type: text/plain",
                   {"content-type: application/x-www-form-urlencoded"},
                   {"Content-Type: application/x-www-form-urlencoded"}},
        // "Cookie: " inside another name keeps the jar out.
        HeaderCase{"X-Cookie: 1", {"X-Cookie: 1"}, {}},
        // A trailing line end only leaves an empty line in the block.
        HeaderCase{"X-A: 1\r\nAccept: none\r\n",
                   {"X-A: 1", "Accept: none"},
                   {"Accept: text/html, application/xhtml+xml, */*"}}));

struct MethodCase {
  // Left empty in one case to cover an omitted method.
  OptionalArg<std::int32_t> method;
  std::string verb;
};

void PrintTo(const MethodCase& c, std::ostream* os) {
  *os << (c.method ? std::to_string(*c.method) : "omitted") << " -> " << c.verb;
}

class Methods : public FetchWinHttp, public testing::WithParamInterface<MethodCase> {};

TEST_P(Methods, ChooseTheVerb) {
  RawServer server([](const RawRequest&) { return ok(""); });
  // Data is given for every verb, to show it goes out with GET and HEAD as well.
  fetch_winhttp({.url = server.url("/m"), .method = GetParam().method, .data = GbkText("d=1")});
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& seen = requests[0];
  EXPECT_EQ(seen.request_line, GetParam().verb + " /m HTTP/1.1");
  // Every method carries the body and the default Content-Type line, HEAD too.
  EXPECT_EQ(seen.body, "d=1");
  EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
}

// 4 and -1 are outside the named method constants and produce GET, the same as an omitted method.
INSTANTIATE_TEST_SUITE_P(Cases, Methods,
                         testing::Values(MethodCase{{}, "GET"}, MethodCase{METHOD_GET, "GET"},
                                         MethodCase{METHOD_POST, "POST"},
                                         MethodCase{METHOD_HEAD, "HEAD"},
                                         MethodCase{METHOD_PUT, "PUT"}, MethodCase{4, "GET"},
                                         MethodCase{-1, "GET"}));

TEST_F(FetchWinHttp, AnEmptyPathDropsTheQuery) {
  RawServer server([](const RawRequest&) { return ok(); });
  // The URL has no slash before the query; the request line shows the path became / and the query
  // was not sent.
  fetch_winhttp({.url = "http://127.0.0.1:" + std::to_string(server.port()) + "?q=1"});
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].request_line, "GET / HTTP/1.1");
}

TEST_F(FetchWinHttp, SendsBasicCredentialsOnlyWithBothParts) {
  RawServer server([](const RawRequest&) { return ok(); });
  fetch_winhttp({.url = server.url("/"), .user = GbkText("u"), .password = GbkText("p")});
  // The second call gives only a user, so its request must carry no Authorization line.
  fetch_winhttp({.url = server.url("/"), .user = GbkText("u")});
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Basic dTpw");
  EXPECT_EQ(requests[1].header_count("Authorization"), 0u);
}

TEST_F(FetchWinHttp, GoesThroughTheProxyInAbsoluteForm) {
  RawServer origin([](const RawRequest&) { return ok("via proxy"); });
  test::RawProxy proxy;
  // Proxy credentials go into Proxy-Authorization, and the request line carries the full origin
  // URL in absolute form.
  const GbkText body = fetch_winhttp({.url = origin.url("/p?x=1"),
                                      .proxy = proxy.address(),
                                      .proxy_user = GbkText("pu"),
                                      .proxy_password = GbkText("pp")});
  EXPECT_EQ(body, "via proxy");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].request_line,
            "GET http://127.0.0.1:" + std::to_string(origin.port()) + "/p?x=1 HTTP/1.1");
  EXPECT_EQ(proxy.requests()[0].header("Proxy-Authorization"), "Basic cHU6cHA=");
}

TEST_F(FetchWinHttp, ReadsTheStatusCookiesAndLocation) {
  RawServer server([](const RawRequest&) {
    // Header names repeat in mixed case: both cookies are collected, and for Location the later
    // line wins.
    return ok("",
              "Set-Cookie: a=1; path=/\r\nset-cookie: b=2\r\nLocation: /first\r\n"
              "location: /second\r\n");
  });
  OutParams with_jar;
  with_jar.cookies = "";
  fetch(server.url("/"), with_jar, {.url = ""});
  EXPECT_EQ(with_jar.status_text, "200 OK");
  // returned_cookies joins the name=value items with ';' and no trailing one; the jar, emptied
  // beforehand, gains them with a trailing ';'.
  EXPECT_EQ(with_jar.returned_cookies, "a=1;b=2");
  EXPECT_EQ(with_jar.cookies, "a=1;b=2;");
  EXPECT_EQ(with_jar.location, "/second");
  // returned_headers holds the raw header block starting with the status line, with the server's
  // name case kept.
  EXPECT_NE(with_jar.returned_headers.find("\r\nSet-Cookie: b=2\r\n"), std::string::npos);
  EXPECT_TRUE(with_jar.returned_headers.starts_with("HTTP/1.1 200 OK\r\n"));

  // Without a jar the items keep their space, and the old value is replaced, not extended.
  GbkText returned = "stale";
  fetch_winhttp({.url = server.url("/"), .returned_cookies = &returned});
  EXPECT_EQ(returned, "a=1; b=2");
}

TEST_F(FetchWinHttp, CookiesHoldingLineBreaksNeverReachTheNextRequest) {
  RawServer setter([](const RawRequest&) {
    // The values of a and b hold a bare CR, so only c reaches the jar.
    return ok("",
              "Set-Cookie: a=1\rX-Injected: yes; Path=/\r\nSet-Cookie: b=2\rX-Injected: yes\r\n"
              "Set-Cookie: c=3\r\n");
  });
  RawServer next([](const RawRequest&) { return ok(); });
  GbkText jar;
  fetch_winhttp({.url = setter.url("/"), .cookies = &jar});
  EXPECT_EQ(jar, "c=3;");
  jar += "s=1\r\nX-Injected: yes";  // as a caller may have filled it
  fetch_winhttp({.url = next.url("/"), .cookies = &jar});
  const RawRequest got = next.requests().at(0);
  EXPECT_EQ(got.header_count("X-Injected"), 0u);
  // The CR LF the caller put in the jar is removed when sending, joining the rest onto the one
  // Cookie line rather than starting a new header.
  EXPECT_EQ(got.header("Cookie"), "c=3;s=1X-Injected: yes");
}

TEST_F(FetchWinHttp, NoCookieOrLocationLinesLeaveLocationAlone) {
  RawServer server([](const RawRequest&) { return ok(); });
  OutParams out;
  // With no Set-Cookie or Location, returned_cookies is emptied but the jar and location keep
  // their values.
  fetch(server.url("/"), out, {.url = ""});
  EXPECT_EQ(out.returned_cookies, "");
  EXPECT_EQ(out.location, "old location");
  EXPECT_EQ(out.cookies, "jar=1;");
}

TEST_F(FetchWinHttp, RedirectsAreFollowedUnlessForbidden) {
  // Any request that is not a GET of /to gets a 302 pointing there.
  RawServer server([](const RawRequest& request) {
    if (request.request_line.starts_with("GET /to ")) return ok("arrived");
    return RawReply{http_reply("HTTP/1.1 302 Found", "", "Location: /to\r\n")};
  });
  OutParams followed, stopped;
  // The POST is followed as a GET of /to, since only that request line earns the 200, and
  // status_text reflects the final answer.
  EXPECT_EQ(fetch(server.url("/from"), followed, {.url = "", .method = METHOD_POST}), "arrived");
  EXPECT_EQ(followed.status_text, "200 OK");
  // no_redirect = 1 returns the 302's empty body, with location holding its Location value.
  EXPECT_EQ(fetch(server.url("/from"), stopped, {.url = "", .no_redirect = 1}), "");
  EXPECT_EQ(stopped.status_text, "302 Found");
  EXPECT_EQ(stopped.location, "/to");
}

TEST_F(FetchWinHttp, ABodyWithANulEndsTheTextButNotTheBytes) {
  // The length is given explicitly so the string keeps its NUL and all 12 bytes.
  const std::string page("before\0after", 12);
  RawServer server([&](const RawRequest&) { return ok(page); });
  OutParams out;
  // The text stops at the NUL, while response_bytes holds all 12 bytes.
  EXPECT_EQ(fetch(server.url("/"), out, {.url = ""}), "before");
  EXPECT_EQ(out.response_bytes, ByteSet(page.begin(), page.end()));
}

TEST_F(FetchWinHttp, DecodesAPageInItsDeclaredCharset) {
  // A UTF-8 page that declares its charset: the text result is converted to GBK while the bytes
  // stay raw UTF-8.
  const std::string page = "<html><head><meta charset=\"utf-8\"></head><body>中文</body></html>";
  RawServer server([&](const RawRequest&) { return ok(page); });
  OutParams out;
  const GbkText body = fetch(server.url("/"), out, {.url = ""});
  EXPECT_EQ(body, gbk(page));
  EXPECT_EQ(out.response_bytes, ByteSet(page.begin(), page.end()));
}

TEST_F(FetchWinHttp, LetsEventsRunAfterEachHeaderLineAndBeforeReturning) {
  RawServer server([](const RawRequest&) { return ok("{}", "X-A: 1\r\n"); });
  OutParams out;
  EventLog log(&out.status_text);
  fetch(server.url("/"), out, {.url = ""});
  // One per line of the split headers, one in the charset step, one at the end.
  const auto lines = text_split(out.returned_headers, "\r\n").count();
  ASSERT_EQ(log.seen.size(), static_cast<std::size_t>(lines + 2));
  // None ran before the response was in.
  EXPECT_EQ(log.seen.front(), "200 OK");
}

TEST_F(FetchWinHttp, ACutShortBodyKeepsItsBytesAndTheStatus) {
  // However large the announced length, it only sizes the buffer, within a limit.
  for (const std::string announced : {"50", "4294967295"}) {
    RawServer server([&](const RawRequest&) {
      return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: " + announced + "\r\n\r\npartial"};
    });
    OutParams out;
    EXPECT_EQ(fetch(server.url("/"), out, {.url = ""}), "partial");
    EXPECT_EQ(out.response_bytes, ByteSet({'p', 'a', 'r', 't', 'i', 'a', 'l'}));
    // Capacity stays within 258 MiB even when the header claims about 4 GiB.
    EXPECT_LE(out.response_bytes.capacity(), 258u * 1024 * 1024);
    // The read failure is written, then the status line of the headers replaces it.
    EXPECT_EQ(out.status_text, "200 OK");
  }
}

// name selects how the test makes the call fail; failure is the status text expected.
struct FailureCase {
  std::string name;
  std::string failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class EarlyFailure : public FetchWinHttp, public testing::WithParamInterface<FailureCase> {};

TEST_P(EarlyFailure, WritesOnlyTheStatusAndLetsEventsRunOnce) {
  RawServer silent([](const RawRequest&) { return RawReply{.hang = true}; });
  RawServer not_http([](const RawRequest&) { return RawReply{"GARBAGE here\r\n\r\nhello"}; });
  const test::UnansweredPort unanswered;
  GbkText url = silent.url("/");
  OptionalArg<GbkText> headers;
  const auto& name = GetParam().name;
  // Each branch swaps in one failing input; "silent server" matches none and keeps the URL of the
  // server that never replies.
  if (name == "empty url") url = "";
  if (name == "other scheme") url = "ftp://127.0.0.1/file";
  if (name == "closed port") {
    url = "http://127.0.0.1:" + std::to_string(test::unused_loopback_port()) + "/";
  }
  if (name == "unanswered port") {
    url = "http://127.0.0.1:" + std::to_string(unanswered.port()) + "/";
  }
  if (name == "bad header") headers = "no colon in this line";
  if (name == "reply not http") url = not_http.url("/");

  OutParams out;
  const auto before = platform::process_events_count();
  const auto start = std::chrono::steady_clock::now();
  // A one-second timeout keeps the silent case under the three-second bound checked next.
  const GbkText body = fetch(url, out, {.url = "", .headers = headers, .timeout_seconds = 1});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  EXPECT_EQ(body, "");
  EXPECT_EQ(out.status_text, GetParam().failure);
  const OutParams untouched;
  EXPECT_EQ(out.cookies, untouched.cookies);
  EXPECT_EQ(out.returned_cookies, untouched.returned_cookies);
  EXPECT_EQ(out.returned_headers, untouched.returned_headers);
  EXPECT_EQ(out.location, untouched.location);
  EXPECT_EQ(out.response_bytes, untouched.response_bytes);
  // Exactly one event dispatch on each failure path, compared with one per header line plus two on
  // a full reply.
  EXPECT_EQ(platform::process_events_count(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyFailure,
    testing::Values(FailureCase{"empty url", std::string(FETCH_ERROR_BAD_URL)},
                    FailureCase{"other scheme", std::string(FETCH_ERROR_BAD_URL)},
                    FailureCase{"bad header", std::string(FETCH_ERROR_HEADERS)},
                    FailureCase{"closed port", std::string(FETCH_ERROR_SEND)},
                    FailureCase{"unanswered port", std::string(FETCH_ERROR_SEND)},
                    FailureCase{"silent server", std::string(FETCH_ERROR_NO_RESPONSE)},
                    FailureCase{"reply not http", std::string(FETCH_ERROR_NO_RESPONSE)}),
    [](const auto& info) {
      // Spaces become underscores, because gtest test names may hold only letters, digits and
      // underscores.
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(FetchWinHttp, FailureTextsAreTheSystemsOwn) {
  // Each status constant must equal the GBK form of the UTF-8 text; the number in front is part of
  // the text.
  const std::pair<std::string_view, const char*> texts[] = {
      {FETCH_ERROR_NO_WINHTTP, "700 当前系统不支持WinHttp服务!"},
      {FETCH_ERROR_BAD_URL, "701 解析URL地址失败!"},
      {FETCH_ERROR_OPEN, "702 创建WinHttp会话失败!"},
      {FETCH_ERROR_CONNECTION, "703 创建WinHttp连接失败!"},
      {FETCH_ERROR_REQUEST, "704 创建WinHttp请求失败!"},
      {FETCH_ERROR_TIMEOUTS, "705 设置超时时间失败!"},
      {FETCH_ERROR_CREDENTIALS, "707 设置代理凭证失败!"},
      {FETCH_ERROR_COOKIE_OPTION, "708 禁止自动设置Cookies失败!"},
      {FETCH_ERROR_REDIRECT_OPTION, "709 重定向设置失败!"},
      {FETCH_ERROR_HEADERS, "710 设置协议头失败!"},
      {FETCH_ERROR_SEND, "711 发送请求失败!"},
      {FETCH_ERROR_NO_RESPONSE, "712 服务器未响应!"},
      {FETCH_ERROR_READ, "713 读取数据失败!"},
  };
  // Streams the UTF-8 form on failure, which is readable where the GBK bytes would not be.
  for (const auto& [text, utf8] : texts) EXPECT_EQ(text, gbk(utf8)) << utf8;
}

TEST_F(FetchWinHttp, AnOverlongTimeoutIsTheLongestLimit) {
  RawServer server([](const RawRequest&) { return ok("in time"); });
  GbkText status;
  // The largest int32 second count cannot be expressed in 32-bit milliseconds, yet it must still
  // act as a long limit and let the reply through.
  EXPECT_EQ(fetch_winhttp({.url = server.url("/"),
                           .timeout_seconds = std::numeric_limits<std::int32_t>::max(),
                           .status_text = &status}),
            "in time");
  EXPECT_EQ(status, "200 OK");
}

TEST_F(FetchWinHttp, WithoutATimeoutWaitsLongerThanOneSecond) {
  // The reply comes after 1.5 s, so a timeout of zero must not mean a limit of one second or less.
  RawServer slow([](const RawRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return ok("late");
  });
  GbkText status;
  EXPECT_EQ(fetch_winhttp({.url = slow.url("/"), .timeout_seconds = 0, .status_text = &status}),
            "late");
  EXPECT_EQ(status, "200 OK");
}

}  // namespace
}  // namespace lilan
