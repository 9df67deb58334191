/*
 * Checks url_origin's equality and its text. Scheme and host compare without regard to case, the
 * scheme's default port is dropped, and path and query are ignored. IPv6 hosts compare by address,
 * and a zone counts, case included, whether or not its percent sign is escaped.
 */
#include "platform/http/url_origin.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lilan::platform {
namespace {

struct OriginPair {
  const char* name;
  std::string a;
  std::string b;
  bool same;
};

// PrintToStringParamName prints each parameter through this, so every generated test takes the
// case's name, which must therefore stay a valid identifier with no spaces or punctuation.
void PrintTo(const OriginPair& c, std::ostream* os) { *os << c.name; }

class UrlOriginPairTest : public testing::TestWithParam<OriginPair> {};

TEST_P(UrlOriginPairTest, TellsOriginsApart) {
  const OriginPair& c = GetParam();
  EXPECT_EQ(url_origin(c.a) == url_origin(c.b), c.same) << c.a << " and " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, UrlOriginPairTest,
    testing::Values(
        OriginPair{"PathAndQueryDoNotCount", "http://h:8080/a?x=1", "http://h:8080/b", true},
        OriginPair{"CaseOfSchemeAndHostDoesNotCount", "HTTP://Host.Example/",
                   "http://host.example/", true},
        OriginPair{"TheSchemesOwnPortWrittenOut", "http://h:80/", "http://h/", true},
        OriginPair{"AnotherScheme", "http://h:8080/", "https://h:8080/", false},
        OriginPair{"AnotherPort", "http://h:8080/", "http://h:8081/", false},
        OriginPair{"AnotherHost", "http://h:8080/", "http://g:8080/", false},
        OriginPair{"OneIpv6AddressWrittenTwoWays", "http://[FE80::0:1%25a]:8080/",
                   "http://[fe80::1%25a]:8080/", true},
        OriginPair{"AZoneEscapedOrNot", "http://[fe80::1%25eth0]:8080/",
                   "http://[fe80::1%eth0]:8080/", true},
        OriginPair{"AnotherZone", "http://[fe80::1%25a]:8080/", "http://[fe80::1%25b]:8080/",
                   false},
        OriginPair{"AZoneAndNone", "http://[fe80::1%25a]:8080/", "http://[fe80::1]:8080/", false},
        // Interface names differ in case.
        OriginPair{"AZoneInAnotherCase", "http://[fe80::1%25eth0]/", "http://[fe80::1%25ETH0]/",
                   false}),
    testing::PrintToStringParamName());

// The text lowercases, leaves out port 443 for https and drops the zone; a URL with no scheme
// gives empty text.
TEST(UrlOriginTest, TheTextNamesTheOriginWithoutItsZone) {
  EXPECT_EQ(url_origin("HTTPS://Host:443/a?b").text, "https://host/");
  EXPECT_EQ(url_origin("http://[fe80::1%25eth0]:8080/x").text, "http://[fe80::1]:8080/");
  EXPECT_EQ(url_origin("/no/scheme").text, "");
}

}  // namespace
}  // namespace lilan::platform
