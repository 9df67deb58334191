/*
 * Tests ask_chat_robot against the fixture's loopback chat server. The client must send exactly
 * one GET with an empty body. Its target carries the question, converted from GBK to UTF-8 and
 * percent-encoded, followed by the test key and secret. The reply body is returned converted to
 * GBK whatever the status, and an empty answer comes back when the body is empty or the endpoint
 * cannot be reached.
 */
#include "app/chat_client.h"

#include <gtest/gtest.h>

#include <string>

#include "service_test_support.h"
#include "support/gbk.h"

namespace lilan {
namespace {

using test::answering;
using test::gbk;

class ChatClientTest : public testing::Test, public test::ServiceFixture {
 protected:
  // The exact credentials suffix that every target must end with, after the encoded question.
  std::string credentials() const {
    return std::string("&api_key=") + test::TEST_CHAT_KEY + "&api_secret=" + test::TEST_CHAT_SECRET;
  }
};

TEST_F(ChatClientTest, AsksWithAGetAndReturnsTheWholeReplyInGbk) {
  chat.handle("/api.php", answering("你好呀！ I am here.\r\n", "text/plain"));

  EXPECT_EQ(ask_chat_robot(gbk("你好")), gbk("你好呀！ I am here.\r\n"));

  const auto requests = chat.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The GBK question is sent as UTF-8: "你好" becomes the six bytes E4 BD A0 E5 A5 BD.
  EXPECT_EQ(requests[0].target, "/api.php?question=%E4%BD%A0%E5%A5%BD" + credentials());
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(ChatClientTest, TheQuestionCannotChangeTheRequest) {
  struct Case {
    std::string question;  // UTF-8
    std::string sent;
  };
  // Each case shows the escaping that keeps the question inside its parameter. "&" and "=" cannot
  // add an api_key, and "#" cannot cut the target. "%" becomes %25 and a line break cannot split
  // the request line. "+" and "/" are escaped, while "-._~" and alphanumerics pass unchanged.
  const Case cases[] = {
      {"", ""},
      {"a&api_key=x#y", "a%26api_key%3Dx%23y"},
      {"100% sure?", "100%25%20sure%3F"},
      {"请求 GPS 过大，超过限额",
       "%E8%AF%B7%E6%B1%82%20GPS%20%E8%BF%87%E5%A4%A7%EF%BC%8C%E8%B6%85%E8%BF%87%E9%99%90%E9%A2%"
       "9D"},
      {"line\r\nbreak", "line%0D%0Abreak"},
      {"Az09-._~+/", "Az09-._~%2B%2F"},
  };
  // One handler serves every case, so requests().back() is the request of the case just run.
  chat.handle("/api.php", answering("ok", "text/plain"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    ask_chat_robot(gbk(c.question));
    EXPECT_EQ(chat.requests().back().target, "/api.php?question=" + c.sent + credentials());
  }
}

TEST_F(ChatClientTest, TheAnswerIsTakenWhateverTheStatus) {
  chat.handle("/api.php", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("出错了", "text/plain");
  });
  // "hi" is passed without conversion because ASCII text is the same in GBK.
  EXPECT_EQ(ask_chat_robot("hi"), gbk("出错了"));
}

TEST_F(ChatClientTest, NothingBackGivesTheEmptyAnswer) {
  chat.handle("/api.php", answering("", "text/plain"));
  EXPECT_EQ(ask_chat_robot("hi"), "");

  // Port 1 on loopback has no test server, so the connection fails and the answer is still empty.
  system_settings().chat_robot_endpoint = "http://127.0.0.1:1/api.php";
  EXPECT_EQ(ask_chat_robot("hi"), "");
}

}  // namespace
}  // namespace lilan
