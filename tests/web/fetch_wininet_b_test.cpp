/*
 * Tests fetch_wininet_b and its UTF-8 wrapper fetch_wininet_utf8 against RawServer and
 * LoopbackServer. The tests check the request as sent, the cookie jar merge and the 301 handling.
 * They also check that requests made through this module and through fetch_wininet never share
 * cookies. BothWinInetModules runs one HTTPS case through fetch_wininet and fetch_wininet_utf8
 * with a TrustTestCa in scope.
 */
#include "web/fetch_wininet_b.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/config.h"
#include "support/bytes.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/raw_server.h"
#include "support/trust_test_ca.h"
#include "web/fetch_wininet.h"
#include "web/request_method.h"

namespace lilan {
namespace {

using test::http_reply;
using test::LoopbackServer;
using test::RawReply;
using test::RawRequest;
using test::RawServer;
using test::replying;
using test::text_of;

TEST(FetchWinInetBTest, TheChatRequestSendsTheDefaultHeaderTextDirectly) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "\xE4\xBD\xA0\xE5\xA5\xBD")));  // 你好
  // The query holds raw UTF-8 bytes, and the request line must show them unescaped.
  const std::string url = server.url("/api.php?question=\xE4\xBD\xA0&api_key=k");
  // fetch_wininet_utf8 decodes the UTF-8 body into GbkText.
  const GbkText answer = fetch_wininet_utf8({.url = url, .method = METHOD_GET});

  EXPECT_EQ(answer, test::gbk("你好"));
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.request_line, "GET /api.php?question=\xE4\xBD\xA0&api_key=k HTTP/1.1");
  // The default header text follows a Referer naming the request URL, in this order.
  EXPECT_THAT(got.head, testing::HasSubstr("Referer: " + url +
                                           "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                                           "Content-Type: application/x-www-form-urlencoded\r\n"));
  EXPECT_EQ(got.header("User-Agent"), DEFAULT_USER_AGENT_WININET_B);
  // A GET with no data sends no Content-Length, and with no jar it sends no Cookie.
  EXPECT_EQ(got.header_count("Content-Length"), 0u);
  EXPECT_EQ(got.header_count("Cookie"), 0u);
}

TEST(FetchWinInetBTest, A301MovedIsNotFollowed) {
  RawServer target(replying(http_reply("HTTP/1.1 200 OK", "elsewhere")));
  RawServer server(replying(http_reply("HTTP/1.1 301 Moved Permanently", "moved",
                                       "Location: " + target.url("/new") + "\r\n")));
  GbkText location;
  // no_redirect = 1 keeps the 301's own body and fills location from its header, so the target
  // receives no request.
  const GbkText answer =
      fetch_wininet_utf8({.url = server.url("/old"), .location = &location, .no_redirect = 1});
  EXPECT_EQ(answer, "moved");
  EXPECT_EQ(location, target.url("/new"));
  EXPECT_TRUE(target.requests().empty());
}

TEST(FetchWinInetBTest, AGivenJarKeepsRepeatedItems) {
  RawServer server(replying(http_reply(
      "HTTP/1.1 200 OK", "",
      "Set-Cookie: b=20; Path=/\r\nSet-Cookie: d=4; Path=/\r\nSet-Cookie: a=deleted; Path=/\r\n"
      "Set-Cookie: d=4; Path=/\r\n")));
  // The jar is sent as given and then rebuilt: items the reply sets come first in reply order,
  // a=deleted removes a, the repeated d stays twice, and the untouched c keeps its place at the
  // end.
  GbkText jar = "a=1; b=2; c=3", returned_cookies;
  fetch_wininet_b({.url = server.url("/"), .cookies = &jar, .returned_cookies = &returned_cookies});
  EXPECT_EQ(server.requests().at(0).header("Cookie"), "a=1; b=2; c=3");
  EXPECT_EQ(jar, "b=20; d=4; d=4; c=3");
  // returned_cookies lists every item of the reply, the deleted one and the repeat included,
  // joined by ';'.
  EXPECT_EQ(returned_cookies, "b=20;d=4;a=deleted;d=4");
}

TEST(FetchWinInetBTest, CookiesHoldingLineBreaksNeverReachTheNextRequest) {
  RawServer setter(replying(
      http_reply("HTTP/1.1 200 OK", "",
                 "Set-Cookie: a=1\rX-Injected: yes; Path=/\r\nSet-Cookie: c=3; Path=/\r\n")));
  RawServer next(replying(http_reply("HTTP/1.1 200 OK", "")));
  GbkText jar;
  fetch_wininet_b({.url = setter.url("/"), .cookies = &jar});
  // The value of a holds a bare CR, so it is dropped and only c enters the jar.
  EXPECT_EQ(jar, "c=3");
  jar += "; s=1\nX-Injected: yes";  // as a caller may have filled it
  fetch_wininet_b({.url = next.url("/"), .cookies = &jar});
  const RawRequest got = next.requests().at(0);
  EXPECT_EQ(got.header_count("X-Injected"), 0u);
  // The LF is removed when sending, joining the rest onto the Cookie value.
  EXPECT_EQ(got.header("Cookie"), "c=3; s=1X-Injected: yes");
}

TEST(FetchWinInetBTest, WithoutAJarTheCookiesAreStillReportedWithoutSpaces) {
  RawServer server(replying(
      http_reply("HTTP/1.1 200 OK", "", "Set-Cookie: x=1; Path=/\r\nSet-Cookie: y=2; a\r\n")));
  GbkText returned_cookies;
  fetch_wininet_b({.url = server.url("/"), .returned_cookies = &returned_cookies});
  // Everything after the first ';' of each line is cut, including the bare attribute 'a'.
  EXPECT_EQ(returned_cookies, "x=1;y=2");
}

TEST(FetchWinInetBTest, WinInetsCookieStoreIsNeverUsed) {
  LoopbackServer server;
  server.handle("/set", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "only_b=1; Path=/");
  });
  server.handle("/see", [](const httplib::Request&, httplib::Response&) {});
  // Checked in both directions: a cookie set through one function's request never reaches a
  // request made through the other.
  fetch_wininet_b({.url = server.url("/set")});
  fetch_wininet({.url = server.url("/see")});
  EXPECT_EQ(server.requests().at(1).header("Cookie").find("only_b"), std::string::npos);

  fetch_wininet({.url = server.url("/set")});  // stores only_b in WinInet's store
  fetch_wininet_b({.url = server.url("/see")});
  EXPECT_EQ(server.requests().at(3).header_count("Cookie"), 0u);
}

// Both WinInet modules read the scheme without case.
struct WinInetModule {
  const char* name;
  // Turns a URL into body text, so both functions can be compared as strings.
  std::string (*fetch_text)(std::string_view url);
};

void PrintTo(const WinInetModule& module, std::ostream* out) { *out << module.name; }

class BothWinInetModules : public testing::TestWithParam<WinInetModule> {};

TEST_P(BothWinInetModules, AnHttpsUrlInCapitalsIsSecure) {
  const test::TrustTestCa trust;
  LoopbackServer server(LoopbackServer::Scheme::https);
  server.handle("/s", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secure", "text/plain");
  });
  // The scheme is in capitals; the body must still come back over TLS from the HTTPS server.
  const std::string url = "HTTPS://127.0.0.1:" + std::to_string(server.port()) + "/s";
  EXPECT_EQ(GetParam().fetch_text(url), "secure");
}

INSTANTIATE_TEST_SUITE_P(Modules, BothWinInetModules,
                         testing::Values(WinInetModule{"fetch_wininet",
                                                       [](std::string_view url) {
                                                         // fetch_wininet returns bytes, so text_of converts
                                                         // them for the comparison.
                                                         return text_of(
                                                             fetch_wininet({.url = url}));
                                                       }},
                                         WinInetModule{"fetch_wininet_utf8",
                                                       [](std::string_view url) {
                                                         return fetch_wininet_utf8({.url = url});
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FetchWinInetBTest, AFailedRequestGivesTheEmptyText) {
  const int port = test::unused_loopback_port();
  // Both a closed port and a URL with no host give the empty text.
  EXPECT_EQ(fetch_wininet_utf8({.url = "http://127.0.0.1:" + std::to_string(port) + "/"}), "");
  EXPECT_EQ(fetch_wininet_utf8({.url = "http:///nohost"}), "");
}

TEST(FetchWinInetBTest, APostSendsTheDataAsBody) {
  RawServer server(replying(http_reply("HTTP/1.1 200 OK", "ok")));
  ByteSet body_bytes;
  // A POST sends data as the body, and body_bytes receives that data.
  EXPECT_EQ(text_of(fetch_wininet_b({.url = server.url("/f"),
                                     .method = METHOD_POST,
                                     .data = "q=1",
                                     .body_bytes = &body_bytes})),
            "ok");
  EXPECT_EQ(server.requests().at(0).body, "q=1");
  EXPECT_EQ(text_of(body_bytes), "q=1");
}

}  // namespace
}  // namespace lilan
