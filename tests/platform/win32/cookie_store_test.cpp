// Each HTTP family keeps the cookies a server sets and sends them back, until a request turns
// its store off: the engine's own store, WinInet's store for the process and WinHttp's store
// for a session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/http/http_transport.h"
#include "platform/win32/winhttp.h"
#include "platform/win32/wininet.h"
#include "support/loopback_server.h"

namespace lilan::win32 {
namespace {

using test::LoopbackServer;

// A GET of the path, with or without the family's cookie store; one test's fetches share it.
using Fetch = std::function<void(int port, const char* path, bool with_store)>;

Fetch through_the_engine() {
  auto store = std::make_shared<platform::CookieStore>();
  return [store](int port, const char* path, bool with_store) {
    platform::perform_http_request({.url = "http://127.0.0.1:" + std::to_string(port) + path,
                                    .cookies = with_store ? store.get() : nullptr});
  };
}

void wininet_get(int port, const char* path, bool with_store) {
  const DWORD flags = INTERNET_FLAG_RELOAD | (with_store ? 0 : INTERNET_FLAG_NO_COOKIES);
  const HINTERNET internet = InternetOpenA("T", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  const HINTERNET connection =
      InternetConnectA(internet, "127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                       INTERNET_SERVICE_HTTP, 0, 0);
  const HINTERNET request =
      HttpOpenRequestA(connection, "GET", path, "HTTP/1.1", nullptr, nullptr, flags, 0);
  HttpSendRequestA(request, "", 0, nullptr, 0);
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(internet);
}

Fetch through_wininet() { return wininet_get; }

void winhttp_get(HINTERNET session, int port, const char* path, bool with_store) {
  const HINTERNET connection =
      WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(port), 0);
  const std::u16string object(path, path + std::char_traits<char>::length(path));
  const HINTERNET request =
      WinHttpOpenRequest(connection, u"GET", object.c_str(), nullptr, nullptr, nullptr, 0);
  const DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
  if (!with_store) {
    WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies);
  }
  WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0);
  WinHttpReceiveResponse(request, nullptr);
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
}

// WinHttp keeps cookies per session, so one test's fetches share a session.
Fetch through_winhttp() {
  const std::shared_ptr<const HINTERNET> session(
      new HINTERNET(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, u"", nullptr, 0)),
      [](const HINTERNET* handle) {
        WinHttpCloseHandle(*handle);
        delete handle;
      });
  return [session](int port, const char* path, bool with_store) {
    winhttp_get(*session, port, path, with_store);
  };
}

struct Family {
  const char* name;
  Fetch (*open)();
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

class CookieStoreTest : public testing::TestWithParam<Family> {};

TEST_P(CookieStoreTest, SendsBackWhatItKeptUnlessTurnedOff) {
  LoopbackServer server;
  server.handle("/set", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "kept=yes; Path=/");
  });
  server.handle("/see", [](const httplib::Request&, httplib::Response&) {});
  const Fetch fetch = GetParam().open();
  fetch(server.port(), "/set", true);
  fetch(server.port(), "/see", true);
  fetch(server.port(), "/see", false);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  // WinInet's store serves the whole process, so cookies of other tests may come along.
  EXPECT_THAT(requests[1].header("Cookie"), testing::HasSubstr("kept=yes"));
  EXPECT_EQ(requests[2].header_count("Cookie"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Families, CookieStoreTest,
                         testing::Values(Family{"engine", through_the_engine},
                                         Family{"WinInet", through_wininet},
                                         Family{"WinHttp", through_winhttp}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lilan::win32
