#include "app/speech_token.h"

#include <gtest/gtest.h>

#include <string>

#include "script/json_document.h"
#include "service_test_support.h"

namespace lilan {
namespace {

using test::answering;

class SpeechTokenTest : public testing::Test, public test::ServiceFixture {
 protected:
  // Gives every call a freshly initialised JsonDocument.
  GbkText fetch_token() {
    JsonDocument document;
    document.init();
    return fetch_speech_token(document);
  }
};

TEST_F(SpeechTokenTest, TheTokenRequestPostsTheClientCredentialsOverHttps) {
  speech.handle("/oauth/2.0/token",
                answering(R"({"access_token":"24.6c5e1ff1-abc","expires_in":2592000})"));

  EXPECT_EQ(fetch_token(), "24.6c5e1ff1-abc");

  const auto requests = speech.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, std::string("/oauth/2.0/token?grant_type=client_credentials") +
                                    "&client_id=" + test::TEST_CLIENT_ID +
                                    "&client_secret=" + test::TEST_CLIENT_SECRET);
  EXPECT_EQ(requests[0].body, "");
}

// An error object, an empty body and an HTML page each yield the empty token rather than a
// failure.
TEST_F(SpeechTokenTest, ATokenReplyWithoutAnAccessTokenGivesTheEmptyToken) {
  for (const std::string reply :
       {R"({"error":"invalid_client","error_description":"unknown client id"})", "",
        "<html>not json</html>"}) {
    SCOPED_TRACE(reply);
    speech.handle("/oauth/2.0/token", answering(reply));
    EXPECT_EQ(fetch_token(), "");
  }
}

TEST_F(SpeechTokenTest, AnUnreachableTokenServiceGivesTheEmptyToken) {
  system_settings().speech_token_endpoint = "https://127.0.0.1:1/oauth/2.0/token";
  EXPECT_EQ(fetch_token(), "");
}

}  // namespace
}  // namespace lilan
