#include "web/url_parts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "web/url_parts_b.h"

namespace lilan {
namespace {

struct UrlCase {
  std::string_view url;
  std::string_view host;
  std::string_view host_with_port;
  std::string_view main_domain;
  std::int32_t port;
  std::string_view path;
};

const UrlCase kUrlCases[] = {
    {"HTTP://A.B.C:8080/Dir/F.htm?Q=1", "a.b.c", "a.b.c:8080", "b.c", 8080, "/Dir/F.htm?Q=1"},
    {"https://a.b.c", "a.b.c", "a.b.c", "b.c", 443, "/"},
    {"HTTPS://SRV/X", "srv", "srv", "srv", 443, "/X"},
    {"https://srv:8443/p", "srv", "srv:8443", "srv", 8443, "/p"},
    {"a.b.c/d/e", "a.b.c", "a.b.c", "b.c", 80, "/d/e"},
    {"srv", "srv", "srv", "srv", 80, "/"},
    {"10.1.2.3/x", "10.1.2.3", "10.1.2.3", "2.3", 80, "/x"},
    {"a.b.c.d.", "a.b.c.d.", "a.b.c.d.", "c.d", 80, "/"},
    {"http://srv//server_api?lan=zh", "srv", "srv", "srv", 80, "//server_api?lan=zh"},
    {"http://srv?q=1", "srv?q=1", "srv?q=1", "srv?q=1", 80, "/"},
    {"http://srv:/x", "srv", "srv:", "srv", 0, "/x"},
    {"httpsrv/x", "httpsrv", "httpsrv", "httpsrv", 443, "/x"},
    {"srv/r?u=http://a.b/c", "a.b", "a.b", "a.b", 80, "/c"},
    {"HTTP://T/X", "t", "t", "t", 80, "/X"},
    {"", "", "", "", 80, "/"},
    {"http://user:pw@host:81/p", "user", "user:pw@host:81", "user", 81, "/p"},
    {"http://user:pw@host/p", "user", "user:pw@host", "user", 0, "/p"},
    {"http://user:12pw@host/p", "user", "user:12pw@host", "user", 12, "/p"},
};

struct UrlModule {
  const char* name;
  GbkText (*host)(std::string_view, OptionalArg<bool>, OptionalArg<bool>);
  std::int32_t (*port)(std::string_view);
  GbkText (*path)(std::string_view);
};

void PrintTo(const UrlModule& module, std::ostream* out) { *out << module.name; }

class UrlParts : public ::testing::TestWithParam<UrlModule> {};

TEST_P(UrlParts, SplitTheWorkedUrls) {
  const UrlModule& module = GetParam();
  for (const auto& c : kUrlCases) {
    EXPECT_EQ(module.host(c.url, {}, {}), c.host) << c.url;
    EXPECT_EQ(module.host(c.url, {}, true), c.host_with_port) << c.url;
    EXPECT_EQ(module.host(c.url, true, {}), c.main_domain) << c.url;
    EXPECT_EQ(module.port(c.url), c.port) << c.url;
    EXPECT_EQ(module.path(c.url), c.path) << c.url;
  }
}

TEST_P(UrlParts, KeepThePortBehindTheMainDomainWhenAsked) {
  EXPECT_EQ(GetParam().host("http://x.a.b.c:8080/", true, true), "b.c:8080");
}

INSTANTIATE_TEST_SUITE_P(
    BothModules, UrlParts,
    ::testing::Values(UrlModule{"first WinInet module", url_host, url_port, url_path},
                      UrlModule{"second WinInet module", url_host_b, url_port_b, url_path_b}));

}  // namespace
}  // namespace lilan
