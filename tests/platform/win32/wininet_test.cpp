/*
 * Tests the WinInet functions from the platform header against local servers (a raw socket server,
 * a loopback HTTP or HTTPS server and a raw proxy), checking both what reaches the wire and what
 * the send, read and query calls return. The Handles helper opens the internet, connection and
 * request handles in that order and closes them in reverse when it leaves scope. Most tests send
 * once and then either read the body or query headers. Time limits are set through a platform
 * config guard that is held for the test's lifetime, either directly or through ShortTimeLimits.
 */
#include "platform/win32/wininet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "platform/config.h"
#include "platform/http/http_transport.h"
#include "support/loopback_server.h"
#include "support/platform_config_guard.h"
#include "support/raw_proxy.h"
#include "support/raw_server.h"
#include "support/trust_test_ca.h"

namespace lilan::win32 {
namespace {

using namespace std::chrono_literals;
using test::http_reply;
using test::LoopbackServer;
using test::RawReply;
using test::RawRequest;
using test::RawServer;
using test::replying;

// One request through its three handles, closed in WinInet's order at the end of a test.
struct Handles {
  // Each handle stays 0 if its open call fails, and the later opens are then given a 0 parent.
  HINTERNET internet = 0;
  HINTERNET connection = 0;
  HINTERNET request = 0;

  // A non-null proxy selects proxy access with an empty bypass list; otherwise access is direct
  // with no proxy. The host is always 127.0.0.1.
  Handles(int port, const char* verb, const char* path, DWORD flags, const char* proxy = nullptr) {
    internet =
        InternetOpenA("TestAgent/2", proxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                      proxy, proxy ? "" : nullptr, 0);
    connection = InternetConnectA(internet, "127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr,
                                  nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestA(connection, verb, path, "HTTP/1.1", nullptr, nullptr, flags, 0);
  }
  ~Handles() {
    // Closes child before parent: request, then connection, then the internet handle.
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(internet);
  }

  // Headers are passed with an explicit length. An empty body is sent as a null pointer with
  // length 0. Tests compare the returned BOOL with 1 for success and 0 for failure.
  BOOL send(std::string_view headers = "", std::string_view body = "") {
    return HttpSendRequestA(request, headers.data(), static_cast<DWORD>(headers.size()),
                            body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size()));
  }

  // Reads chunk-sized pieces until a read fails or returns 0 bytes, so a failed read silently ends
  // the loop and only what arrived so far is returned.
  std::string read_body(DWORD chunk = 1024) {
    std::string body;
    std::string buffer(chunk, '\0');
    DWORD count = 0;
    while (InternetReadFile(request, buffer.data(), chunk, &count) && count > 0) {
      body.append(buffer, 0, count);
    }
    return body;
  }

  // Uses a fixed 5000-byte buffer. On success the length tells how many bytes were written; on
  // failure the "(failed)" marker lets tests compare plain strings.
  std::string raw_headers() {
    std::string buffer(5000, ' ');
    DWORD length = 5000;
    if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr)) {
      return "(failed)";
    }
    return buffer.substr(0, length);
  }
};

// The common flags for plain http requests: reload, need file, and ignore redirects to https.
constexpr DWORD kPlain =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;

// Lowers WinInet's time limits for one test.
class ShortTimeLimits {
 public:
  // Connect limit 2s, send 1s and receive 1s, far below the defaults checked further down.
  ShortTimeLimits() {
    auto& config = guard_.config();
    config.wininet_connect_timeout = 2s;
    config.wininet_send_timeout = 1s;
    config.wininet_receive_timeout = 1s;
  }

 private:
  test::PlatformConfigGuard guard_;
};

TEST(WinInetTest, SendsTheHeaderTextLineByLineWithAgentHostAndLength) {
  RawServer server([](const RawRequest&) { return RawReply{http_reply("HTTP/1.1 200 OK", "ok")}; });
  Handles h(server.port(), "POST", "/p?q=1", kPlain | INTERNET_FLAG_NO_COOKIES);
  ASSERT_NE(h.request, 0u);
  // The empty line in the middle of the header text does not end it: "Accept" after it is still
  // sent as its own header.
  EXPECT_EQ(h.send("Referer: http://x/\r\nContent-Type:audio/wav;rate=8000\r\n\r\nAccept: */*"), 1);
  EXPECT_EQ(h.read_body(), "ok");

  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.request_line, "POST /p?q=1 HTTP/1.1");
  std::vector<std::string> lines = got.header_lines;
  // Sorted so that only the set of header lines is compared, not their order. The POST has no
  // body, so "Content-Length: 0" is added alongside the agent and host.
  std::ranges::sort(lines);
  std::vector<std::string> expected{"Accept: */*",
                                    "Content-Length: 0",
                                    "Content-Type:audio/wav;rate=8000",
                                    "Host: 127.0.0.1:" + std::to_string(server.port()),
                                    "Referer: http://x/",
                                    "User-Agent: TestAgent/2"};
  EXPECT_EQ(lines, expected);
}

// The caller's own User-Agent line, named in any case, goes in place of the agent, both in the
// engine itself and through WinInet's header text.
TEST(WinInetTest, AUserAgentLineInTheHeaderTextWins) {
  // Two ways of sending one request; each case reports its name when it fails.
  const struct {
    const char* through;
    void (*send)(const RawServer& server);
  } cases[] = {
      {"the engine",
       [](const RawServer& server) {
         platform::perform_http_request(
             {.url = server.url(), .header_lines = {"user-agent: Own"}, .agent = "X"});
       }},
      {"WinInet",
       [](const RawServer& server) {
         Handles(server.port(), "GET", "/", kPlain).send("user-agent: Own");
       }},
  };
  for (const auto& c : cases) {
    // A fresh server per case keeps requests().at(0) tied to that case.
    RawServer server(test::replying(http_reply("HTTP/1.1 200 OK", "")));
    c.send(server);
    const RawRequest got = server.requests().at(0);
    EXPECT_EQ(got.header_count("User-Agent"), 1u) << c.through;
    EXPECT_EQ(got.header("User-Agent"), "Own") << c.through;
  }
}

TEST(WinInetTest, AGetWithABodyCarriesIt) {
  RawServer server([](const RawRequest&) { return RawReply{http_reply("HTTP/1.1 200 OK", "")}; });
  Handles h(server.port(), "GET", "/", kPlain);
  // A GET is sent with a body: the 3-byte "a=1" yields Content-Length 3 and reaches the server
  // unchanged.
  h.send("", "a=1");
  const RawRequest got = server.requests().at(0);
  EXPECT_EQ(got.request_line, "GET / HTTP/1.1");
  EXPECT_EQ(got.header("Content-Length"), "3");
  EXPECT_EQ(got.body, "a=1");
}

TEST(WinInetTest, RawHeadersAreTheFinalResponseEndedByAnEmptyLine) {
  RawServer server([](const RawRequest&) {
    return RawReply{"HTTP/1.1 200 Fine\r\nSet-Cookie: a=1; Path=/\r\nContent-Length: 3\r\n\r\nabc"};
  });
  Handles h(server.port(), "GET", "/", kPlain);
  h.send();
  // The raw headers end with the empty CRLF line and exclude the "abc" body.
  EXPECT_EQ(h.raw_headers(),
            "HTTP/1.1 200 Fine\r\nSet-Cookie: a=1; Path=/\r\nContent-Length: 3\r\n\r\n");
}

struct AnnouncedLengthCase {
  std::string name;
  std::string reply;
  bool known;
  DWORD length;
};

// Makes gtest print the case name instead of the struct's bytes.
void PrintTo(const AnnouncedLengthCase& c, std::ostream* os) { *os << c.name; }

class AnnouncedLength : public testing::TestWithParam<AnnouncedLengthCase> {};

TEST_P(AnnouncedLength, IsTheContentLengthAsANumberWhenOneFits) {
  const auto& c = GetParam();
  RawServer server([&](const RawRequest&) { return RawReply{c.reply}; });
  Handles h(server.port(), "GET", "/", kPlain);
  ASSERT_TRUE(h.send());
  // Pre-filled so the known cases show that the query actually overwrote the value.
  DWORD length = 12345;
  DWORD size = sizeof length;
  EXPECT_EQ(HttpQueryInfoA(h.request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length,
                           &size, nullptr),
            c.known ? 1 : 0);
  if (c.known) {
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(size, sizeof length);
  }
}

// Cases with no length, chunked encoding, or 4294967296 (2^32, one more than a DWORD holds) all
// fail the numeric query.
INSTANTIATE_TEST_SUITE_P(
    Replies, AnnouncedLength,
    testing::Values(
        AnnouncedLengthCase{"plain", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", true, 3},
        AnnouncedLengthCase{"any case, blanks around",
                            "HTTP/1.1 200 OK\r\ncontent-LENGTH:  \t3 \r\n\r\nabc", true, 3},
        AnnouncedLengthCase{"none, body until the close",
                            "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", false, 0},
        AnnouncedLengthCase{
            "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
            false, 0},
        AnnouncedLengthCase{"beyond 32 bits",
                            "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\nabc", false, 0}));

TEST(WinInetTest, TheAnnouncedLengthNeedsRoomForANumberAndAResponse) {
  RawServer server(replying("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"));
  Handles h(server.port(), "GET", "/", kPlain);
  const DWORD level = HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER;
  DWORD length = 0;
  DWORD size = sizeof length;
  // Before any send there is no response to query.
  EXPECT_FALSE(HttpQueryInfoA(h.request, level, &length, &size, nullptr));  // nothing sent yet
  h.send();
  // Two bytes is less than a DWORD's four, so the query fails and writes nothing; length stays 0.
  size = 2;
  EXPECT_FALSE(HttpQueryInfoA(h.request, level, &length, &size, nullptr));
  EXPECT_EQ(length, 0u);
}

TEST(WinInetTest, RawHeadersTooLargeForTheBufferWriteNothing) {
  // A 6000-byte header value cannot fit the 5000-byte buffer.
  const std::string big(6000, 'v');
  RawServer server([&](const RawRequest&) {
    return RawReply{http_reply("HTTP/1.1 200 OK", "body", "X-Big: " + big + "\r\n")};
  });
  Handles h(server.port(), "GET", "/", kPlain);
  h.send();
  std::string buffer(5000, ' ');
  DWORD length = 5000;
  EXPECT_EQ(HttpQueryInfoA(h.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr),
            0);
  // On failure the buffer is left untouched while length reports the size needed, which is over
  // 6000. The body can still be read afterwards.
  EXPECT_EQ(buffer, std::string(5000, ' '));
  EXPECT_GT(length, 6000u);
  EXPECT_EQ(h.read_body(), "body");
}

TEST(WinInetTest, ReadsHandOutTheBodyInTheSizesAsked) {
  const std::string body(2500, 'b');
  LoopbackServer server;
  server.handle("/", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "text/plain");
  });
  Handles h(server.port(), "GET", "/", kPlain);
  h.send();
  std::vector<DWORD> counts;
  char buffer[1024];
  DWORD count = 0;
  while (InternetReadFile(h.request, buffer, sizeof buffer, &count) && count > 0) {
    counts.push_back(count);
  }
  // 2500 bytes read with a 1024-byte buffer: 1024 + 1024 + 452, since 2500 - 2048 = 452. The read
  // that ends the loop succeeds with 0 bytes.
  EXPECT_EQ(counts, (std::vector<DWORD>{1024, 1024, 452}));
  EXPECT_EQ(count, 0u);
}

TEST(WinInetTest, ABodyCutShortEndsReadingWithAFailure) {
  RawServer server([](const RawRequest&) {
    // The announced length is 1000 but only 9 bytes arrive before the server closes.
    return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this"};
  });
  Handles h(server.port(), "GET", "/", kPlain);
  EXPECT_EQ(h.send(), 1);
  char buffer[1024];
  // Pre-set to 99 to show each read overwrites it.
  DWORD count = 99;
  EXPECT_EQ(InternetReadFile(h.request, buffer, sizeof buffer, &count), 1);
  EXPECT_EQ(std::string(buffer, count), "only this");
  // The shortfall shows up as a failed read with a count of 0, not as a silent end of data.
  EXPECT_EQ(InternetReadFile(h.request, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0u);
}

TEST(WinInetTest, ConnectingTouchesNoNetworkAndAFailedSendReadsNothing) {
  // Nothing listens on this port, yet opening the connection and the request still succeeds; only
  // the send fails.
  const int port = test::unused_loopback_port();
  Handles h(port, "GET", "/", kPlain);
  EXPECT_NE(h.connection, 0u);
  EXPECT_NE(h.request, 0u);
  EXPECT_EQ(h.send(), 0);
  char buffer[16];
  // Pre-set to 5 to show that the failed read zeroes it.
  DWORD count = 5;
  EXPECT_EQ(InternetReadFile(h.request, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(h.raw_headers(), "(failed)");
}

TEST(WinInetTest, AServerNameNoNameServiceKnowsReachesNoOtherHost) {
  RawServer server([](const RawRequest&) { return RawReply{http_reply("HTTP/1.1 200 OK", "x")}; });
  const HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  const HINTERNET connection =
      InternetConnectA(internet, "user@127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
                       nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  const HINTERNET request =
      HttpOpenRequestA(connection, "GET", "/", "HTTP/1.1", nullptr, nullptr, kPlain, 0);
  EXPECT_NE(request, 0u);
  EXPECT_EQ(HttpSendRequestA(request, "", 0, nullptr, 0), 0);
  char buffer[16];
  DWORD count = 5;
  EXPECT_EQ(InternetReadFile(request, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0u);
  // The unresolvable name makes the send fail without any request reaching the local server.
  EXPECT_TRUE(server.requests().empty());
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(internet);
}

TEST(WinInetTest, AReplyThatNeverComesEndsAtTheLoweredReceiveLimit) {
  ShortTimeLimits limits;
  RawServer server([](const RawRequest&) { return RawReply{.hang = true}; });
  Handles h(server.port(), "GET", "/", kPlain);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(h.send(), 0);
  // The server never replies; the 1s receive limit ends the send well inside this 10s bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

struct SilentPeerCase {
  std::string name;
  DWORD flags;
};

void PrintTo(const SilentPeerCase& c, std::ostream* os) { *os << c.name; }

class WinInetSilentPeerTest : public testing::TestWithParam<SilentPeerCase> {};

// A peer that accepts and never writes stalls the reply over http and the TLS handshake over
// https: either way the send fails at the receive limit, long before the connect limit.
TEST_P(WinInetSilentPeerTest, EndsAtTheReceiveLimit) {
  // The 60s connect limit and the 20s bound together show that the 1s receive limit, not the
  // connect limit, ended the send.
  test::PlatformConfigGuard guard;
  guard.config().wininet_connect_timeout = 60s;
  guard.config().wininet_receive_timeout = 1s;
  RawServer silent([](const RawRequest&) { return RawReply{.hang = true}; });
  Handles h(silent.port(), "POST", "/", GetParam().flags);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(h.send("", "a=1"), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_EQ(h.read_body(), "");
  EXPECT_EQ(h.raw_headers(), "(failed)");
}

// The https case omits the ignore-redirect flag. The last argument names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Schemes, WinInetSilentPeerTest,
    testing::Values(SilentPeerCase{"Reply", kPlain},
                    SilentPeerCase{"TlsHandshake", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE |
                                                       INTERNET_FLAG_SECURE}),
    [](const testing::TestParamInfo<SilentPeerCase>& info) { return info.param.name; });

// A default-constructed config holds 60s connect, 30s send and 30s receive.
TEST(WinInetTest, WinInetsOwnTimeLimitsAreTheDefaults) {
  const platform::PlatformConfig defaults;
  EXPECT_EQ(defaults.wininet_connect_timeout, 60s);
  EXPECT_EQ(defaults.wininet_send_timeout, 30s);
  EXPECT_EQ(defaults.wininet_receive_timeout, 30s);
}

TEST(WinInetTest, RedirectsAreFollowedUnlessForbidden) {
  LoopbackServer server;
  server.handle("/from", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/to", 302);
  });
  server.handle("/to", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("moved here", "text/plain");
  });
  {
    // Inner scope closes these handles before the second request is opened.
    Handles h(server.port(), "POST", "/from", kPlain);
    h.send("", "x=1");
    EXPECT_EQ(h.read_body(), "moved here");
    // Following the 302 turns the POST into a GET to /to.
    EXPECT_EQ(server.requests().back().method, "GET");
  }
  // With auto-redirect forbidden, the 302 response itself is what the query reports.
  Handles h(server.port(), "GET", "/from", kPlain | INTERNET_FLAG_NO_AUTO_REDIRECT);
  h.send();
  EXPECT_TRUE(h.raw_headers().starts_with("HTTP/1.1 302 Found\r\n"));
}

TEST(WinInetTest, SecureRequestsVerifyTheCertificate) {
  LoopbackServer server(LoopbackServer::Scheme::https);
  server.handle("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("tls", "text/plain");
  });
  const DWORD secure = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_SECURE;
  // The test CA is not trusted yet, so certificate verification makes the send fail.
  EXPECT_EQ(Handles(server.port(), "GET", "/", secure).send(), 0);

  // Trust is held only for the lifetime of this object.
  const test::TrustTestCa trust;
  Handles h(server.port(), "GET", "/", secure);
  EXPECT_EQ(h.send(), 1);
  EXPECT_EQ(h.read_body(), "tls");
}

TEST(WinInetTest, TheHttpProxyOfTheListCarriesHttpRequests) {
  LoopbackServer origin;
  origin.handle("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("proxied", "text/plain");
  });
  test::RawProxy proxy;
  // "http=" scopes the proxy to http requests in WinInet's proxy list format.
  const std::string list = "http=" + proxy.address();
  Handles h(origin.port(), "GET", "/page", kPlain, list.c_str());
  h.send();
  EXPECT_EQ(h.read_body(), "proxied");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // Through a proxy, the request line carries the absolute URL instead of just the path.
  EXPECT_EQ(proxy.requests()[0].request_line, "GET " + origin.url("/page") + " HTTP/1.1");
}

TEST(WinInetTest, AnEmptyProxyListMeansDirectAccess) {
  LoopbackServer server;
  server.handle("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("direct", "text/plain");
  });
  // An "http=" entry with no address leaves requests going direct.
  Handles h(server.port(), "GET", "/", kPlain, "http=");
  h.send();
  EXPECT_EQ(h.read_body(), "direct");
}

TEST(WinInetTest, HandlesOpenInOrderAndCloseOnce) {
  // Connecting with a 0 parent fails.
  EXPECT_EQ(InternetConnectA(0, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
            0u);
  const HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  // A request needs a connection handle as its parent; an internet handle is refused.
  EXPECT_EQ(HttpOpenRequestA(internet, "GET", "/", nullptr, nullptr, nullptr, 0, 0), 0u);
  EXPECT_EQ(InternetCloseHandle(internet), 1);
  // A second close of the same handle fails.
  EXPECT_EQ(InternetCloseHandle(internet), 0);
}

}  // namespace
}  // namespace lilan::win32
