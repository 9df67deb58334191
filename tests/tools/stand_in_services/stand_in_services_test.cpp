/*
 * Drives each endpoint of StandInServices over HTTPS: the token endpoint's client-credentials
 * grant, recognition of WAV uploads, synthesis of form text to MP3, and the chat endpoint. Further
 * tests cover request recording, delays and logging. The fixture builds one instance from
 * test_config and opens a fresh certificate-checking client per request. configure edits the
 * config and pushes it with set_config, so a test can switch a service to fixed words, errors,
 * audio or a delay. Recordings come from speak_to_wav and sox, and MP3 replies are measured by
 * decoding them with libmpg123.
 */
#include "stand_in_services/stand_in_services.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <chrono>
#include <memory>

#include "loopback/child_process.h"
#include "platform/c_handle.h"
#include "stand_in_services/speech_synthesiser.h"

namespace lilan::tools {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The recognition reply appends this comma after the words, as the expected bodies below show.
constexpr std::string_view kFullWidthComma = "\xEF\xBC\x8C";

// Fixed values, so the expected bodies below can be built from them.
StandInConfig test_config() {
  StandInConfig config;
  config.client_id = "AbCdEfGhIjKlMnOpQrStUvWx";
  config.client_secret = "0123456789abcdef0123456789abcdef";
  config.access_token = "24.4f2c1a.2592000.1700000000.282335-12345678";
  config.chat_api_key = "fedcba9876543210fedcba9876543210";
  config.chat_api_secret = "abc123def456";
  return config;
}

// Escapes every byte, letters included, so any text arrives exactly; for example, "a" becomes %61.
std::string percent_encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 15];
  }
  return encoded;
}

// The service's error number: the digits after "err_no":, or -1.
int err_no_of(const std::string& body) {
  const std::size_t at = body.find("\"err_no\":");
  // 9 is the length of "err_no": with its quotes and colon; atoi then reads the digits and stops
  // at the following comma.
  return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + 9);
}

// PCM samples that libmpg123 decodes from the bytes.
std::size_t decoded_samples(const std::string& mp3) {
  int error = 0;
  // CHandle frees the decoder with mpg123_delete on every return path.
  const platform::CHandle<&mpg123_delete> decoder(mpg123_new(nullptr, &error));
  // A decoder that cannot be made gives 0 samples, which fails the caller's count check.
  if (!decoder || mpg123_open_feed(decoder.get()) != MPG123_OK) return 0;
  // The whole reply is fed at once, and the loop below then reads decoded output until the decoder
  // stops.
  mpg123_feed(decoder.get(), reinterpret_cast<const unsigned char*>(mp3.data()), mp3.size());
  std::size_t bytes = 0;
  unsigned char buffer[16384];
  while (true) {
    std::size_t done = 0;
    const int result = mpg123_read(decoder.get(), buffer, sizeof buffer, &done);
    bytes += done;
    // Anything but OK or a format change ends the loop, including running out of fed data.
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
  }
  // Counts 16-bit samples, two bytes each, across all channels.
  return bytes / 2;
}

class StandInServicesTest : public ::testing::Test {
 protected:
  // A client that checks the server's certificate against the services' CA.
  std::unique_ptr<httplib::Client> client_for(const std::string& url) {
    // The origin ends at the first slash after the scheme's ://.
    const std::size_t path = url.find('/', url.find("://") + 3);
    auto client = std::make_unique<httplib::Client>(url.substr(0, path));
    client->set_ca_cert_path(StandInServices::certificate_file().c_str());
    client->enable_server_certificate_verification(true);
    // A sixty-second read timeout gives recognition and synthesis time to answer.
    client->set_read_timeout(60, 0);
    return client;
  }
  static std::string path_of(const std::string& url) {
    // Everything from the first slash after the host, so the recognition path keeps its leading
    // double slash.
    return url.substr(url.find('/', url.find("://") + 3));
  }

  httplib::Result post_token(std::string_view query) {
    return client_for(services_.token_url())
        ->Post(path_of(services_.token_url()) + "?" + std::string(query), "", "text/plain");
  }
  httplib::Result post_recording(const std::string& query, const std::string& content_type,
                                 const std::string& wav) {
    return client_for(services_.recognition_url())
        ->Post(path_of(services_.recognition_url()) + "?" + query, wav, content_type.c_str());
  }
  // The well-formed request that the recognition cases below vary: zh language, a cuid, the issued
  // token, and a Content-length inside the content type.
  httplib::Result post_recording(const std::string& wav) {
    return post_recording("lan=zh&cuid=xxx&token=" + config_.access_token,
                          "audio/wav;rate=8000;Content-length=" + std::to_string(wav.size()), wav);
  }
  // The nine fields synthesis expects, with the text percent-encoded; the error cases drop, add or
  // repeat one.
  std::string form(std::string_view text) const {
    return "tex=" + percent_encoded(text) + "&lan=zh&tok=" + config_.access_token +
           "&ctp=1&cuid=xxx&spd=5&pit=5&vol=9&per=3";
  }
  httplib::Result post_form(const std::string& body,
                            const char* type = "application/x-www-form-urlencoded") {
    return client_for(services_.synthesis_url())
        ->Post(path_of(services_.synthesis_url()), body, type);
  }
  httplib::Result ask(const std::string& query) {
    return client_for(services_.chat_url())->Get(path_of(services_.chat_url()) + "?" + query);
  }
  // Pushes the whole config, so earlier changes made in the same test stay in force.
  void configure(const std::function<void(StandInConfig&)>& change) {
    change(config_);
    services_.set_config(config_);
  }

  StandInConfig config_ = test_config();
  // Declared after config_, so it is built from the already initialised config.
  StandInServices services_{config_};
};

std::string english_recording(std::string_view phrase) {
  SpeakingStyle english;
  english.voice = "en-us";
  // Empty text when speech cannot be made.
  return speak_to_wav(phrase, english, 8000).value_or("");
}

TEST_F(StandInServicesTest, TokenEndpointChecksTheClientCredentialsGrant) {
  struct Case {
    const char* name;
    std::string query;
    int status;
    std::string body;
  };
  const std::string id = config_.client_id;
  const std::string secret = config_.client_secret;
  // An unknown id is made by changing its first character. A wrong grant type gets 400, while an
  // unknown id and a wrong or missing secret get 401 with their own descriptions.
  const Case cases[] = {
      {"issued", "grant_type=client_credentials&client_id=" + id + "&client_secret=" + secret, 200,
       "{\"access_token\":\"" + config_.access_token + "\",\"expires_in\":2592000}"},
      {"other grant", "grant_type=password&client_id=" + id + "&client_secret=" + secret, 400,
       R"({"error":"unsupported_grant_type","error_description":"The authorization grant type is not supported"})"},
      {"unknown id",
       "grant_type=client_credentials&client_id=x" + id.substr(1) + "&client_secret=" + secret, 401,
       R"({"error":"invalid_client","error_description":"unknown client id"})"},
      {"wrong secret",
       "grant_type=client_credentials&client_id=" + id + "&client_secret=" + secret + "0", 401,
       R"({"error":"invalid_client","error_description":"Client authentication failed"})"},
      {"no secret", "grant_type=client_credentials&client_id=" + id, 401,
       R"({"error":"invalid_client","error_description":"Client authentication failed"})"},
  };
  for (const Case& c : cases) {
    const auto result = post_token(c.query);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_EQ(result->body, c.body) << c.name;
  }
}

TEST_F(StandInServicesTest, TokenEndpointIsRealTls) {
  // A client that trusts no CA must fail the handshake, which shows the server speaks TLS with a
  // certificate from the services' own CA.
  httplib::Client untrusting(services_.token_url().substr(0, services_.token_url().find("/oauth")));
  untrusting.enable_server_certificate_verification(true);
  untrusting.set_ca_cert_path("/dev/null");
  EXPECT_FALSE(untrusting.Post("/oauth/2.0/token?grant_type=client_credentials", "", "text/plain"));
  EXPECT_TRUE(services_.token_url().starts_with("https://127.0.0.1:"));
}

TEST_F(StandInServicesTest, RecognisesSpokenEnglish) {
  const std::string wav = english_recording("hello world");
  ASSERT_FALSE(wav.empty());
  const auto result = post_recording(wav);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
  const std::string& body = result->body;
  EXPECT_EQ(err_no_of(body), 0) << body;
  // The recognised words sit as the first result entry between these fixed pieces.
  const std::string start = R"("err_msg":"success.","err_no":0,"result":[")";
  const std::string end = std::string(kFullWidthComma) + R"("],"sn":"stand-in-)";
  const std::size_t words = body.find(start);
  ASSERT_NE(words, std::string::npos) << body;
  const std::size_t words_end = body.find(end, words);
  ASSERT_NE(words_end, std::string::npos) << body;
  // At least one byte of words must lie between the two pieces.
  EXPECT_GT(words_end, words + start.size()) << "no words in " << body;
}

TEST_F(StandInServicesTest, RecognitionAnswersErrorNumbers) {
  // Fixed words make the accepted case not depend on what recognition would hear.
  configure([](StandInConfig& config) { config.recognition_words = "hello"; });
  const std::string wav = english_recording("hello");
  const std::string header = "audio/wav;rate=8000;Content-length=" + std::to_string(wav.size());
  const std::string query = "lan=zh&cuid=xxx&token=" + config_.access_token;
  // Two-channel 8 kHz 16-bit sine, which recognition must refuse.
  const std::string stereo =
      run_program({"sox", "-n", "-r", "8000", "-c", "2", "-b", "16", "-e", "signed-integer", "-t",
                   "wav", "-", "synth", "0.5", "sine", "440"})
          .output;
  struct Case {
    const char* name;
    std::string query;
    std::string content_type;
    std::string body;
    int err_no;
  };
  // 3302 marks any token fault, including an empty or missing token. 3300 marks every other bad
  // parameter: language, cuid, a missing rate, a Content-length that is not the body's size, the
  // media type, stereo, non-WAV bytes, or a rate that disagrees with the file.
  const Case cases[] = {
      {"as sent", query, header, wav, 0},
      {"wrong token", "lan=zh&cuid=xxx&token=" + config_.access_token + "x", header, wav, 3302},
      {"empty token", "lan=zh&cuid=xxx&token=", header, wav, 3302},
      {"no token", "lan=zh&cuid=xxx", header, wav, 3302},
      {"unknown language", "lan=fr&cuid=xxx&token=" + config_.access_token, header, wav, 3300},
      {"no cuid", "lan=zh&token=" + config_.access_token, header, wav, 3300},
      {"no rate", query, "audio/wav;Content-length=" + std::to_string(wav.size()), wav, 3300},
      {"size -1 of a missing file", query, "audio/wav;rate=8000;Content-length=-1", "", 3300},
      {"wrong size", query, "audio/wav;rate=8000;Content-length=1", wav, 3300},
      {"not audio/wav", query, "audio/pcm;rate=8000;Content-length=" + std::to_string(wav.size()),
       wav, 3300},
      {"stereo", query, "audio/wav;rate=8000;Content-length=" + std::to_string(stereo.size()),
       stereo, 3300},
      {"not a WAV", query, "audio/wav;rate=8000;Content-length=4", "abcd", 3300},
      {"rate not the file's", query,
       "audio/wav;rate=16000;Content-length=" + std::to_string(wav.size()), wav, 3300},
  };
  for (const Case& c : cases) {
    const auto result = post_recording(c.query, c.content_type, c.body);
    ASSERT_TRUE(result) << c.name;
    // Errors still come back with HTTP 200, told apart only by err_no in the body.
    EXPECT_EQ(result->status, 200) << c.name;
    EXPECT_EQ(err_no_of(result->body), c.err_no) << c.name << ": " << result->body;
  }
}

TEST_F(StandInServicesTest, RecognitionAnswersTheConfiguredErrorToTheRightTokenOnly) {
  const std::string wav = english_recording("hello");
  // Each configured number replaces the answer, and no result field is sent with it.
  for (const int number : {3300, 3301, 3302, 3303, 3304}) {
    configure([number](StandInConfig& config) { config.recognition_error = number; });
    const auto result = post_recording(wav);
    ASSERT_TRUE(result);
    EXPECT_EQ(err_no_of(result->body), number) << result->body;
    EXPECT_EQ(result->body.find("\"result\""), std::string::npos);
  }
  // A wrong token gets 3302 even though 3304 is still configured.
  const auto wrong_token = post_recording("lan=zh&cuid=xxx&token=x", "audio/wav;rate=8000", wav);
  ASSERT_TRUE(wrong_token);
  EXPECT_EQ(err_no_of(wrong_token->body), 3302);
}

TEST_F(StandInServicesTest, SilenceIsNotRecognised) {
  // One second of 8 kHz mono silence, 16000 data bytes plus the header.
  const std::string silence = run_program({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", "-e",
                                           "signed-integer", "-t", "wav", "-", "trim", "0", "1"})
                                  .output;
  ASSERT_GT(silence.size(), 16000u);
  const auto result = post_recording(silence);
  ASSERT_TRUE(result);
  // Silence gives 3301.
  EXPECT_EQ(err_no_of(result->body), 3301) << result->body;
}

TEST_F(StandInServicesTest, FixedWordsComeBackAsOneJsonString) {
  // Quotes and a backslash in the words must come back escaped inside one JSON string.
  configure([](StandInConfig& config) { config.recognition_words = "你好 \"3301\"\\"; });
  const auto result = post_recording(english_recording("hello"));
  ASSERT_TRUE(result);
  EXPECT_NE(result->body.find(R"("err_no":0,"result":["你好 \"3301\"\\)" +
                              std::string(kFullWidthComma) + R"("],"sn":")"),
            std::string::npos)
      << result->body;
}

TEST_F(StandInServicesTest, SynthesisSpeaksTheTextAsMp3) {
  const auto result = post_form(form("你好，今天天气很好。"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Type"), "audio/mp3");
  // More than half a second of speech.
  EXPECT_GT(decoded_samples(result->body), 11025u) << result->body.substr(0, 80);
}

TEST_F(StandInServicesTest, SynthesisAnswersErrorJson) {
  const std::string good = form("你好");
  const std::string tail = "&lan=zh&tok=" + config_.access_token + "&ctp=1&cuid=xxx";
  struct Case {
    const char* name;
    std::string body;
    std::string reply;
  };
  // Most malformed forms share this reply; a wrong token, non-UTF-8 text and empty text each get
  // their own.
  const std::string invalid = R"({"err_msg":"Invalid parameter","err_no":501})";
  // Numbers must be whole and in range: 10 for speed and -1 for pitch are out, 9x is not a number,
  // and a broken escape makes the form unreadable.
  const Case cases[] = {
      {"wrong token", "tex=%E4%BD%A0&lan=zh&tok=x&ctp=1&cuid=xxx&spd=5&pit=5&vol=9&per=3",
       R"({"err_msg":"Token verification failed","err_no":502})"},
      {"eight fields", "tex=%E4%BD%A0" + tail + "&spd=5&pit=5&vol=9", invalid},
      {"a tenth field", good + "&x=1", invalid},
      {"a field twice", good + "&tex=%E4%BD%A0", invalid},
      {"speed 10", "tex=%E4%BD%A0" + tail + "&spd=10&pit=5&vol=9&per=3", invalid},
      {"negative pitch", "tex=%E4%BD%A0" + tail + "&spd=5&pit=-1&vol=9&per=3", invalid},
      {"volume not a number", "tex=%E4%BD%A0" + tail + "&spd=5&pit=5&vol=9x&per=3", invalid},
      {"broken escape", "tex=%E4%B" + tail + "&spd=5&pit=5&vol=9&per=3", invalid},
      {"not UTF-8", "tex=%C4%E3" + tail + "&spd=5&pit=5&vol=9&per=3",
       R"({"err_msg":"Not supported input","err_no":500})"},
      {"empty text", "tex=" + tail + "&spd=5&pit=5&vol=9&per=3",
       R"({"err_msg":"Not supported input","err_no":500})"},
  };
  for (const Case& c : cases) {
    const auto result = post_form(c.body);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->body, c.reply) << c.name;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << c.name;
  }
  // The same fields under a non-form content type are refused as invalid.
  const auto not_a_form = post_form(good, "text/plain");
  ASSERT_TRUE(not_a_form);
  EXPECT_EQ(not_a_form->body, invalid);
}

TEST_F(StandInServicesTest, SynthesisAnswersTheConfiguredErrorEitherWayRound) {
  configure([](StandInConfig& config) { config.synthesis_error = 503; });
  auto result = post_form(form("你好"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, R"({"err_msg":"Synthesis server error","err_no":503})");
  // The 503 from the first configure is still set, so only the field order changes.
  configure([](StandInConfig& config) { config.synthesis_error_number_first = true; });
  result = post_form(form("你好"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, R"({"err_no":503,"err_msg":"Synthesis server error"})");
}

TEST_F(StandInServicesTest, SynthesisAnswersFixedAudioVerbatim) {
  // The s suffix keeps the zero byte, so the reply must be the raw 5 bytes.
  const std::string audio = "\xFF\xF3\x00\x01\x02"s;
  configure([&audio](StandInConfig& config) { config.synthesis_audio = audio; });
  const auto result = post_form(form("你好"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, audio);
  EXPECT_EQ(result->get_header_value("Content-Type"), "audio/mp3");
}

TEST_F(StandInServicesTest, ChatAnswersFromTheQuestionInUtf8) {
  // Characters special in a query check that the question is decoded before the answer echoes it
  // after a fixed prefix.
  const std::string question = "你好 & = # % ?";
  const std::string keys =
      "&api_key=" + config_.chat_api_key + "&api_secret=" + config_.chat_api_secret;
  auto result = ask("question=" + percent_encoded(question) + keys);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(result->body, " 我听到你说：" + question);

  // An empty question gives the prefix alone.
  result = ask("question=" + keys);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, " 我听到你说：");

  // A fixed answer is returned as is, even one starting with ?.
  configure([](StandInConfig& config) { config.chat_answer = "?fixed"; });
  result = ask("question=x" + keys);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "?fixed");
}

TEST_F(StandInServicesTest, ChatRefusesAWrongKeyPair) {
  const std::string key = config_.chat_api_key;
  const std::string secret = config_.chat_api_secret;
  // A wrong or missing key or secret, including both missing, gets 401 with the same body.
  for (const std::string& query :
       {"question=q&api_key=" + key + "&api_secret=x", "question=q&api_key=x&api_secret=" + secret,
        "question=q&api_key=" + key, "question=q"s}) {
    const auto result = ask(query);
    ASSERT_TRUE(result) << query;
    EXPECT_EQ(result->status, 401) << query;
    EXPECT_EQ(result->body, " 接口密钥不对。") << query;
  }
}

TEST_F(StandInServicesTest, RecordsEveryRequestInArrivalOrder) {
  // Fixed words and audio make those two replies not depend on the recording or the text.
  configure([](StandInConfig& config) {
    config.recognition_words = "hello";
    config.synthesis_audio = "mp3";
  });
  const std::string wav = english_recording("hello");
  ASSERT_TRUE(post_token("grant_type=client_credentials"));
  ASSERT_TRUE(post_recording(wav));
  ASSERT_TRUE(post_form(form("你好")));
  ASSERT_TRUE(ask("question=q"));

  const std::vector<RecordedRequest> requests = services_.requests();
  // Requests are recorded even when refused: the token call lacks credentials and the chat call
  // lacks keys.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/oauth/2.0/token?grant_type=client_credentials");
  // target keeps the query, while path() drops it.
  EXPECT_EQ(requests[1].target, "//server_api?lan=zh&cuid=xxx&token=" + config_.access_token);
  EXPECT_EQ(requests[1].header("Content-Type"),
            "audio/wav;rate=8000;Content-length=" + std::to_string(wav.size()));
  EXPECT_EQ(requests[1].body, wav);
  EXPECT_EQ(requests[2].path(), "/text2audio");
  EXPECT_EQ(requests[2].body, form("你好"));
  EXPECT_EQ(requests[3].method, "GET");
  EXPECT_EQ(requests[3].target, "/api.php?question=q");
}

TEST_F(StandInServicesTest, AConfiguredDelayHoldsTheAnswer) {
  configure([](StandInConfig& config) { config.chat_delay = 300ms; });
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(ask("question=q"));
  // The reply must take at least the delay, timed on a steady clock.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

TEST(StandInServicesLogTest, LogsMethodPathAndStatusWithoutCredentials) {
  std::mutex mutex;
  std::vector<std::string> lines;
  const StandInConfig config = test_config();
  // Lines are appended under the mutex, which the final comparison also takes.
  StandInServices services(config, [&](const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  httplib::Client speech(services.token_url().substr(0, services.token_url().find("/oauth")));
  speech.set_ca_cert_path(StandInServices::certificate_file().c_str());
  speech.enable_server_certificate_verification(true);
  ASSERT_TRUE(speech.Post("/oauth/2.0/token?grant_type=client_credentials&client_id=" +
                              config.client_id + "&client_secret=" + config.client_secret,
                          "", "text/plain"));
  httplib::Client chat(services.chat_url().substr(0, services.chat_url().find("/api.php")));
  ASSERT_TRUE(chat.Get("/api.php?question=q&api_key=" + config.chat_api_key +
                       "&api_secret=" + config.chat_api_secret));

  std::lock_guard lock(mutex);
  // Only method, path and status are logged, so neither the query's credentials nor the issued
  // token appears.
  EXPECT_EQ(lines, (std::vector<std::string>{"POST /oauth/2.0/token 200", "GET /api.php 200"}));
}

}  // namespace
}  // namespace lilan::tools
