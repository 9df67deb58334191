#include "platform/win32/winhttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/gbk_utf16.h"
#include "platform/win32/wininet.h"  // the two families build side by side
#include "support/loopback_server.h"
#include "support/raw_proxy.h"
#include "support/raw_server.h"
#include "support/socket_io.h"
#include "support/trust_test_ca.h"

namespace lilan::win32 {
namespace {

struct CrackCase {
  std::u16string url;
  bool cracks;
  INTERNET_SCHEME scheme;
  std::u16string host;
  INTERNET_PORT port;
  std::u16string path;
  std::u16string extra;
};

void PrintTo(const CrackCase& c, std::ostream* os) {
  *os << testing::PrintToString(platform::utf16_to_gbk(c.url));
}

class CrackUrl : public testing::TestWithParam<CrackCase> {};

std::u16string part(const char16_t* text, DWORD length) {
  return text ? std::u16string(text, length) : std::u16string();
}

TEST_P(CrackUrl, PointsIntoTheUrl) {
  const auto& c = GetParam();
  URL_COMPONENTS parts;
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  ASSERT_EQ(WinHttpCrackUrl(c.url.c_str(), static_cast<DWORD>(c.url.size()), 0, &parts), c.cracks);
  if (!c.cracks) return;
  EXPECT_EQ(parts.nScheme, c.scheme);
  EXPECT_EQ(part(parts.lpszHostName, parts.dwHostNameLength), c.host);
  EXPECT_EQ(parts.nPort, c.port);
  EXPECT_EQ(part(parts.lpszUrlPath, parts.dwUrlPathLength), c.path);
  EXPECT_EQ(part(parts.lpszExtraInfo, parts.dwExtraInfoLength), c.extra);
  // Parts not asked for stay out.
  EXPECT_EQ(parts.lpszUserName, nullptr);
  EXPECT_EQ(parts.dwUserNameLength, 0u);
  EXPECT_GE(parts.lpszHostName, c.url.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Urls, CrackUrl,
    testing::Values(
        CrackCase{u"https://example.test/oauth/2.0/token?grant_type=x", true, INTERNET_SCHEME_HTTPS,
                  u"example.test", 443, u"/oauth/2.0/token", u"?grant_type=x"},
        CrackCase{u"http://127.0.0.1:8080/a/b#frag", true, INTERNET_SCHEME_HTTP, u"127.0.0.1", 8080,
                  u"/a/b", u"#frag"},
        CrackCase{u"HTTP://Host.Test", true, INTERNET_SCHEME_HTTP, u"Host.Test", 80, u"", u""},
        CrackCase{u"http://host.test?q=1", true, INTERNET_SCHEME_HTTP, u"host.test", 80, u"",
                  u"?q=1"},
        CrackCase{u"http://user:pw@host.test:81/p", true, INTERNET_SCHEME_HTTP, u"host.test", 81,
                  u"/p", u""},
        CrackCase{u"http://[::1]:9000/x", true, INTERNET_SCHEME_HTTP, u"[::1]", 9000, u"/x", u""},
        CrackCase{u"http://host.test:", true, INTERNET_SCHEME_HTTP, u"host.test", 80, u"", u""},
        CrackCase{u"https://host.test:/x", true, INTERNET_SCHEME_HTTPS, u"host.test", 443, u"/x",
                  u""},
        CrackCase{u"", false, 0, u"", 0, u"", u""},
        CrackCase{u"ftp://host.test/file", false, 0, u"", 0, u"", u""},
        CrackCase{u"host.test/path", false, 0, u"", 0, u"", u""},
        CrackCase{u"http:///path", false, 0, u"", 0, u"", u""},
        CrackCase{u"http://host.test:99999/", false, 0, u"", 0, u"", u""},
        CrackCase{u"http://host.test:8x/", false, 0, u"", 0, u"", u""}));

TEST(CrackUrl, RefusesARecordOfTheWrongSize) {
  URL_COMPONENTS parts;
  parts.dwStructSize = 4;
  EXPECT_FALSE(WinHttpCrackUrl(u"http://h/", 0, 0, &parts));
}

TEST(WinHttpHandles, OpenCloseAndRefuseWhatTheyCannotDo) {
  EXPECT_TRUE(WinHttpCheckPlatform());
  EXPECT_EQ(WinHttpOpen(nullptr, 7, nullptr, nullptr, 0), 0u);
  EXPECT_EQ(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, u"", nullptr, 0), 0u);
  const HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, u"", nullptr, 0);
  ASSERT_NE(session, 0u);
  EXPECT_EQ(WinHttpConnect(session, u"", 80, 0), 0u);
  const HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", 80, 0);
  ASSERT_NE(connection, 0u);
  EXPECT_EQ(WinHttpOpenRequest(session, u"GET", u"/", nullptr, nullptr, nullptr, 0), 0u);
  const HINTERNET request =
      WinHttpOpenRequest(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  ASSERT_NE(request, 0u);

  EXPECT_TRUE(WinHttpSetTimeouts(request, 1000, 1000, 1000, 1000));
  EXPECT_FALSE(WinHttpSetTimeouts(request, -2, 0, 0, 0));
  EXPECT_FALSE(WinHttpSetCredentials(request, 2, WINHTTP_AUTH_SCHEME_BASIC, u"u", u"p", nullptr));
  EXPECT_FALSE(WinHttpSetCredentials(request, 0, 2, u"u", u"p", nullptr));
  const DWORD both = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS, other = 4;
  EXPECT_TRUE(WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &both, 4));
  EXPECT_FALSE(WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &other, 4));
  EXPECT_FALSE(WinHttpSetOption(request, 64, &both, 4));
  EXPECT_FALSE(WinHttpAddRequestHeaders(request, u"no colon here\r\n", static_cast<DWORD>(-1),
                                        WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE));
  // Nothing was received yet.
  DWORD size = 0;
  EXPECT_FALSE(WinHttpQueryDataAvailable(request, &size));
  EXPECT_FALSE(WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size,
                                   nullptr));

  // Closing the session first leaves its children usable, as WinHttp does.
  EXPECT_TRUE(WinHttpCloseHandle(session));
  EXPECT_FALSE(WinHttpCloseHandle(session));
  EXPECT_TRUE(WinHttpSetTimeouts(request, 0, 0, 0, 0));
  EXPECT_TRUE(WinHttpCloseHandle(request));
  EXPECT_TRUE(WinHttpCloseHandle(connection));
  EXPECT_FALSE(WinHttpCloseHandle(0));
}

// ---- Requests over the loopback servers ----

using test::LoopbackServer;
using test::RawReply;
using test::RawRequest;
using test::RawServer;

constexpr DWORD kAddOrReplace = WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE;

std::u16string wide(std::string_view text) { return platform::gbk_to_utf16(text); }

struct Outcome {
  bool sent = false;
  bool received = false;
  bool read_failed = false;
  std::string body;
  std::string raw_headers;
};

struct Exchange {
  std::string verb = "GET";
  std::string path = "/";
  bool secure = false;
  std::string proxy{};  // WinHttpOpen's proxy name; empty: no proxy
  std::string headers{};
  std::string body{};
  std::int32_t timeout_ms = 5000;
  // The resolve and connect limits, when they differ from timeout_ms.
  std::optional<std::int32_t> connect_timeout_ms{};
  DWORD disabled = WINHTTP_DISABLE_COOKIES;
  std::vector<std::pair<DWORD, std::pair<std::string, std::string>>> credentials{};
};

// Reads the body the way the request routine does: chunk by chunk, as much as is offered.
void read_everything(HINTERNET request, Outcome& out) {
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available) || available == 0) return;
    std::string chunk(available, '\0');
    DWORD got = 0;
    if (!WinHttpReadData(request, chunk.data(), available, &got)) {
      out.read_failed = true;
      return;
    }
    out.body.append(chunk, 0, got);
  }
}

std::string raw_headers_of(HINTERNET request) {
  DWORD size = 0;
  if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size,
                          nullptr)) {
    ADD_FAILURE() << "the size query must fail";
  }
  std::u16string units(size / 2, u'\0');
  EXPECT_TRUE(WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, units.data(),
                                  &size, nullptr));
  EXPECT_EQ(size, (units.size() - 1) * 2);  // without the terminator
  return platform::utf16_to_gbk(std::u16string_view(units.data(), size / 2));
}

Outcome run(HINTERNET session, int port, const Exchange& e) {
  Outcome out;
  const HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", port, 0);
  const HINTERNET request =
      WinHttpOpenRequest(connection, wide(e.verb).c_str(), wide(e.path).c_str(), nullptr, nullptr,
                         nullptr, e.secure ? WINHTTP_FLAG_SECURE : 0);
  const std::int32_t connect_ms = e.connect_timeout_ms.value_or(e.timeout_ms);
  EXPECT_TRUE(WinHttpSetTimeouts(request, connect_ms, connect_ms, e.timeout_ms, e.timeout_ms));
  for (const auto& [target, user_password] : e.credentials) {
    EXPECT_TRUE(WinHttpSetCredentials(request, target, WINHTTP_AUTH_SCHEME_BASIC,
                                      wide(user_password.first).c_str(),
                                      wide(user_password.second).c_str(), nullptr));
  }
  if (e.disabled != 0) {
    EXPECT_TRUE(WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &e.disabled, 4));
  }
  if (!e.headers.empty()) {
    const auto block = wide(e.headers);
    EXPECT_TRUE(WinHttpAddRequestHeaders(request, block.c_str(), static_cast<DWORD>(block.size()),
                                         kAddOrReplace));
  }
  const auto length = static_cast<DWORD>(e.body.size());
  out.sent = WinHttpSendRequest(request, nullptr, 0, e.body.empty() ? nullptr : e.body.data(),
                                length, length, 0);
  out.received = out.sent && WinHttpReceiveResponse(request, nullptr);
  if (out.received) {
    read_everything(request, out);
    out.raw_headers = raw_headers_of(request);
  }
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  return out;
}

Outcome run_once(int port, const Exchange& e) {
  const auto proxy = wide(e.proxy);
  const HINTERNET session = WinHttpOpen(
      nullptr, e.proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
      proxy.c_str(), nullptr, 0);
  Outcome out = run(session, port, e);
  WinHttpCloseHandle(session);
  return out;
}

class WinHttpRequest : public testing::Test {
 protected:
  test::TrustTestCa config_;
};

TEST_F(WinHttpRequest, PostsOverHttpsWithTheHeadersAsAddedAndNoneOfItsOwn) {
  LoopbackServer server(LoopbackServer::Scheme::https);
  server.handle("/oauth/2.0/token", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Seen", "yes");
    response.set_content("{\"access_token\":\"t\"}", "application/json");
  });
  const Outcome out = run_once(server.port(), {.verb = "POST",
                                               .path = "/oauth/2.0/token?grant_type=x",
                                               .secure = true,
                                               .headers = "Accept: a\r\nX-One: 1\r\nx-one: 2\r\n"});
  ASSERT_TRUE(out.received);
  EXPECT_FALSE(out.read_failed);
  EXPECT_EQ(out.body, "{\"access_token\":\"t\"}");
  EXPECT_TRUE(out.raw_headers.starts_with("HTTP/1.1 200 OK\r\n")) << out.raw_headers;
  EXPECT_NE(out.raw_headers.find("X-Seen: yes\r\n"), std::string::npos);
  EXPECT_TRUE(out.raw_headers.ends_with("\r\n\r\n"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& seen = requests[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/oauth/2.0/token?grant_type=x");
  EXPECT_EQ(seen.header("Content-Length"), "0");
  EXPECT_EQ(seen.header("Accept"), "a");
  EXPECT_EQ(seen.header("X-One"), "2");  // the later line replaced the earlier
  EXPECT_EQ(seen.header_count("X-One"), 1u);
  EXPECT_EQ(seen.header_count("User-Agent"), 0u);
  EXPECT_EQ(seen.header_count("Content-Type"), 0u);
  EXPECT_EQ(seen.header_count("Expect"), 0u);
}

TEST_F(WinHttpRequest, RefusesAServerWhoseCertificateIsNotTrusted) {
  LoopbackServer server(LoopbackServer::Scheme::https);
  config_.config().tls_ca_file.clear();
  const Outcome out = run_once(server.port(), {.secure = true});
  EXPECT_FALSE(out.sent);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(WinHttpRequest, SendsBasicCredentialsToTheServer) {
  LoopbackServer server;
  const Outcome out = run_once(
      server.port(), {.credentials = {{WINHTTP_AUTH_TARGET_SERVER, {"aladdin", "opensesame"}}}});
  ASSERT_TRUE(out.received);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Basic YWxhZGRpbjpvcGVuc2VzYW1l");
}

TEST_F(WinHttpRequest, GoesThroughANamedProxyWithItsCredentials) {
  LoopbackServer origin;
  origin.handle("/via", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("proxied", "text/plain");
  });
  test::RawProxy proxy;
  for (const std::string& name : {proxy.address(), "http=" + proxy.address()}) {
    const Outcome out =
        run_once(origin.port(), {.path = "/via?q=1",
                                 .proxy = name,
                                 .credentials = {{WINHTTP_AUTH_TARGET_PROXY, {"pu", "pp"}}}});
    ASSERT_TRUE(out.received) << name;
    EXPECT_EQ(out.body, "proxied");
  }
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.request_line,
              "GET http://127.0.0.1:" + std::to_string(origin.port()) + "/via?q=1 HTTP/1.1");
    EXPECT_EQ(request.header("Proxy-Authorization"), "Basic cHU6cHA=");
  }
}

TEST_F(WinHttpRequest, FollowsRedirectsUnlessDisabled) {
  LoopbackServer server;
  server.handle("/from", [](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", "/to");
  });
  server.handle("/to", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content("arrived by " + request.method, "text/plain");
  });
  const Outcome followed = run_once(server.port(), {.verb = "POST", .path = "/from", .body = "x"});
  EXPECT_EQ(followed.body, "arrived by GET");
  EXPECT_TRUE(followed.raw_headers.starts_with("HTTP/1.1 200 OK\r\n"));

  const Outcome stopped =
      run_once(server.port(),
               {.path = "/from", .disabled = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS});
  EXPECT_TRUE(stopped.raw_headers.starts_with("HTTP/1.1 302 Found\r\n")) << stopped.raw_headers;
  EXPECT_NE(stopped.raw_headers.find("Location: /to\r\n"), std::string::npos);
}

TEST_F(WinHttpRequest, NeverFollowsFromHttpsToHttp) {
  LoopbackServer plain;
  LoopbackServer secure(LoopbackServer::Scheme::https);
  const std::string target = plain.url("/plain");
  secure.handle("/down", [&](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", target);
  });
  const Outcome out = run_once(secure.port(), {.path = "/down", .secure = true});
  ASSERT_TRUE(out.received);
  EXPECT_TRUE(out.raw_headers.starts_with("HTTP/1.1 302")) << out.raw_headers;
  EXPECT_TRUE(plain.requests().empty());
}

TEST_F(WinHttpRequest, ASilentServerFailsTheReceiveWithinItsTimeLimit) {
  RawServer server([](const RawRequest&) { return RawReply{.hang = true}; });
  const auto start = std::chrono::steady_clock::now();
  const Outcome out = run_once(server.port(), {.timeout_ms = 1000});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(out.sent);
  EXPECT_FALSE(out.received);
  EXPECT_LT(took, std::chrono::seconds(3));
}

struct SilentPeerCase {
  std::string name;
  bool secure;
};

void PrintTo(const SilentPeerCase& c, std::ostream* os) { *os << c.name; }

class WinHttpSilentPeer : public WinHttpRequest,
                          public testing::WithParamInterface<SilentPeerCase> {};

// Over https a peer that accepts and never writes stalls the TLS handshake: it fails the
// receive at the receive limit, as a silent reply does over http, though the resolve and
// connect limits together allow a minute.
TEST_P(WinHttpSilentPeer, FailsTheReceiveAtTheReceiveLimit) {
  RawServer silent([](const RawRequest&) { return RawReply{.hang = true}; });
  const auto start = std::chrono::steady_clock::now();
  const Outcome out = run_once(silent.port(), {.verb = "POST",
                                               .secure = GetParam().secure,
                                               .body = "a=1",
                                               .timeout_ms = 1000,
                                               .connect_timeout_ms = 30'000});
  EXPECT_TRUE(out.sent);
  EXPECT_FALSE(out.received);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

INSTANTIATE_TEST_SUITE_P(Schemes, WinHttpSilentPeer,
                         testing::Values(SilentPeerCase{"Reply", false},
                                         SilentPeerCase{"TlsHandshake", true}),
                         [](const testing::TestParamInfo<SilentPeerCase>& info) {
                           return info.param.name;
                         });

TEST_F(WinHttpRequest, ABodyCutShortFailsTheReadAfterItsBytes) {
  RawServer server([](const RawRequest&) {
    return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial"};
  });
  const Outcome out = run_once(server.port(), {});
  ASSERT_TRUE(out.received);
  EXPECT_EQ(out.body, "partial");
  EXPECT_TRUE(out.read_failed);
}

TEST_F(WinHttpRequest, TellsTheAnnouncedLengthAsANumber) {
  const DWORD level = WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER;
  struct Case {
    std::string reply;
    bool known;
  };
  for (const Case& c : {Case{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", true},
                        Case{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", false}}) {
    RawServer server([&](const RawRequest&) { return RawReply{c.reply}; });
    const HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, u"", nullptr, 0);
    const HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", server.port(), 0);
    const HINTERNET request =
        WinHttpOpenRequest(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0));
    ASSERT_TRUE(WinHttpReceiveResponse(request, nullptr));
    DWORD length = 0;
    DWORD size = 2;
    EXPECT_FALSE(WinHttpQueryHeaders(request, level, nullptr, &length, &size, nullptr));
    size = sizeof length;
    EXPECT_EQ(WinHttpQueryHeaders(request, level, nullptr, &length, &size, nullptr), c.known)
        << c.reply;
    EXPECT_EQ(length, c.known ? 3u : 0u);
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
  }
}

TEST_F(WinHttpRequest, AClosedPortFailsTheSend) {
  EXPECT_FALSE(run_once(test::unused_loopback_port(), {}).sent);
}

TEST_F(WinHttpRequest, AConnectionNeverAnsweredFailsTheSendWithinItsTimeLimit) {
  const test::UnansweredPort unanswered;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run_once(unanswered.port(), {.timeout_ms = 500}).sent);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
}  // namespace lilan::win32
