// What the service clients send when their service redirects them: to the same origin the
// request is followed as it was, while to another origin (localhost on another port) nothing
// of the credentials, the token or the posted body goes along, whether the request stand-in
// follows the redirect or leaves the 301 to the request routine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/chat_client.h"
#include "app/speech_client.h"
#include "app/speech_synthesis.h"
#include "app/speech_token.h"
#include "script/json_document.h"
#include "service_test_support.h"
#include "support/file_contents.h"

namespace lilan {
namespace {

using test::LoopbackServer;
using test::RecordedRequest;
using testing::IsEmpty;

constexpr const char* kToken = "24.secret-token-7f3a";
const std::string kRecording = "RIFF\x24secret-recording-bytes";

struct Client {
  const char* name;
  bool secure;        // on the speech service's HTTPS server, else on the chat robot's
  const char* path;   // where the client's request goes
  bool posts_a_body;  // a 307 or 308 would post it again
  // A reply from which the client takes `word` as its result.
  std::string (*reply_saying)(const std::string& word);
  // Runs the client and gives its result as text.
  std::string (*run)();
  std::vector<std::string> secrets;
};

const Client kClients[] = {
    {"Chat",
     false,
     "/api.php",
     false,
     [](const std::string& word) { return word; },
     [] { return ask_chat_robot("hi"); },
     {test::TEST_CHAT_KEY, test::TEST_CHAT_SECRET}},
    {"Recognition",
     true,
     "//server_api",
     true,
     [](const std::string& word) {
       return R"({"err_no":0,"result":[")" + word + "\xEF\xBC\x8C" + R"("],"sn":"1"})";
     },
     [] { return recognise_speech_file(kToken, GbkText(RECORDING_PATH), "wav"); },
     {kToken, kRecording}},
    {"Synthesis",
     true,
     "/text2audio",
     true,
     [](const std::string& word) { return word; },
     [] {
       const ByteSet audio = synthesise_speech(kToken, "hi");
       return std::string(audio.begin(), audio.end());
     },
     {kToken}},
    {"Token",
     true,
     "/oauth/2.0/token",
     false,
     [](const std::string& word) { return R"({"access_token":")" + word + R"("})"; },
     [] {
       JsonDocument document;
       document.init();
       return fetch_speech_token(document);
     },
     {test::TEST_CLIENT_ID, test::TEST_CLIENT_SECRET}},
};

// Each secret found in what one request carried, and where.
std::vector<std::string> secrets_carried(const RecordedRequest& request,
                                         const std::vector<std::string>& secrets) {
  std::vector<std::string> found;
  for (const std::string& secret : secrets) {
    const std::string where = request.method + " " + request.target + ": " + secret + " in ";
    if (request.target.find(secret) != std::string::npos) found.push_back(where + "the target");
    for (const auto& [name, value] : request.headers) {
      if (value.find(secret) != std::string::npos) found.push_back(where + name);
    }
    if (request.body.find(secret) != std::string::npos) found.push_back(where + "the body");
  }
  return found;
}

// Where the redirect leads: the first server, the second one, or the second one over plain HTTP
// from an HTTPS service.
enum class Landing { same_origin, other_origin, plain_http_elsewhere };

// How the redirect is written: as a plain URL, with a byte that the request stand-in cannot
// take in a URL (so it hands the 301 back to the routine), or as the last of a chain of
// redirects on the first server that is one longer than the stand-in follows.
enum class Route {
  direct,
  location_with_del,
  location_with_tab,
  location_with_backslash,
  long_chain
};

// The stand-in follows 10 redirects and hands back the 11th.
constexpr int kChainHops = 10;

struct RedirectCase {
  const Client* client;
  int status;
  Landing landing;
  Route route = Route::direct;
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
  static constexpr const char* kLandings[] = {"SameOrigin", "OtherOrigin", "PlainHttpElsewhere"};
  static constexpr const char* kRoutes[] = {"", "_LocationWithDel", "_LocationWithTab",
                                            "_LocationWithBackslash", "_AfterTenRedirects"};
  *os << c.client->name << "_" << c.status << "_" << kLandings[static_cast<int>(c.landing)]
      << kRoutes[static_cast<int>(c.route)];
}

// The Location value that leads to `origin` (scheme, host and port) as the route writes it.
std::string location_to(const std::string& origin, Route route) {
  switch (route) {
    case Route::location_with_del:
      return origin + "/landing\x7F";
    case Route::location_with_tab:
      return origin + "/\tlanding";
    case Route::location_with_backslash:
      return origin + "\\landing";
    default:
      return origin + "/landing";
  }
}

class CrossOriginRedirectTest : public testing::TestWithParam<RedirectCase>,
                                public test::ServiceFixture {
 protected:
  CrossOriginRedirectTest() { test::write_file(on_drive_d("识别.mp3"), kRecording); }
};

TEST_P(CrossOriginRedirectTest, CredentialsAndBodiesStayWithTheirOrigin) {
  const RedirectCase& c = GetParam();
  const Client& client = *c.client;
  const bool second_secure = client.secure && c.landing != Landing::plain_http_elsewhere;
  LoopbackServer& first = client.secure ? speech : chat;
  LoopbackServer second(second_secure ? LoopbackServer::Scheme::https
                                      : LoopbackServer::Scheme::http);
  const std::string landing = location_to(c.landing == Landing::same_origin
                                              ? first.url("")
                                              : std::string(second_secure ? "https" : "http") +
                                                    "://localhost:" + std::to_string(second.port()),
                                          c.route);
  const int hops = c.route == Route::long_chain ? kChainHops : 0;
  auto redirecting_to = [&](const std::string& location) {
    return [&, location](const httplib::Request&, httplib::Response& response) {
      response.status = c.status;
      response.set_header("Location", location);
      response.set_content(client.reply_saying("stayed"), "text/plain");
    };
  };
  const auto hop = [](int n) { return "/hop" + std::to_string(n); };
  first.handle(client.path, redirecting_to(hops == 0 ? landing : first.url(hop(1))));
  for (int n = 1; n <= hops; ++n) {
    first.handle(hop(n), redirecting_to(n == hops ? landing : first.url(hop(n + 1))));
  }
  for (LoopbackServer* server : {&first, &second}) {
    server->handle("/landing", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content(client.reply_saying("landed"), "text/plain");
    });
  }

  const std::string result = client.run();

  const bool reposts = (c.status == 307 || c.status == 308) && client.posts_a_body;
  const auto at_first = first.requests();
  if (c.landing == Landing::same_origin) {
    EXPECT_EQ(result, "landed");
    ASSERT_EQ(at_first.size(), 2u);
    const RecordedRequest& followed = at_first[1];
    EXPECT_EQ(followed.path(), "/landing");
    EXPECT_EQ(followed.header("Referer"), at_first[0].header("Referer"));
    if (reposts) {
      EXPECT_EQ(followed.body, at_first[0].body);
    }
    return;
  }
  ASSERT_EQ(at_first.size(), 1u + hops);
  const auto at_second = second.requests();
  if (c.landing == Landing::plain_http_elsewhere) {
    // Neither the request stand-in nor the routine's own repeat of a 301 goes down to HTTP.
    EXPECT_EQ(at_second.size(), 0u);
  } else if (reposts || c.route != Route::direct) {
    // The routine's own repeat of a 301 stays with its origin too: the 301 is the answer.
    EXPECT_EQ(result, "stayed");
    EXPECT_EQ(at_second.size(), 0u);
  } else {
    EXPECT_EQ(result, "landed");
    ASSERT_EQ(at_second.size(), 1u);
  }
  for (const RecordedRequest& request : at_second) {
    EXPECT_THAT(secrets_carried(request, client.secrets), IsEmpty());
    if (request.header_count("Referer") > 0) {
      EXPECT_EQ(request.header("Referer"), first.url("/"));
    }
  }
}

std::vector<RedirectCase> all_cases() {
  std::vector<RedirectCase> cases;
  for (const Client& client : kClients) {
    for (const int status : {301, 302, 303, 307, 308}) {
      for (const Landing landing : {Landing::same_origin, Landing::other_origin}) {
        cases.push_back({&client, status, landing});
      }
      if (client.secure) cases.push_back({&client, status, Landing::plain_http_elsewhere});
    }
    for (const Route route : {Route::location_with_del, Route::location_with_tab,
                              Route::location_with_backslash, Route::long_chain}) {
      cases.push_back({&client, 301, Landing::other_origin, route});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Clients, CrossOriginRedirectTest, testing::ValuesIn(all_cases()),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace lilan
