// The stand-in services as the demo starts them: a program of their own, stopped by its
// process id.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "loopback/child_process.h"
#include "support/temp_dir.h"

namespace lilan::tools {
namespace {

using namespace std::chrono_literals;

// Splits each line at its first =, skips lines without one, and lets a later duplicate name
// overwrite an earlier one.
std::map<std::string, std::string> read_settings(const std::filesystem::path& path) {
  std::map<std::string, std::string> settings;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) settings[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return settings;
}

std::string origin_of(const std::string& url) {
  return url.substr(0, url.find('/', url.find("://") + 3));
}

TEST(StandInProgramTest, PrintsTheEndpointsWritesPrivateSettingsAndServesThem) {
  const test::TempDir dir;
  const auto settings_file = dir.path() / "settings.ini";
  {
    std::ofstream old(settings_file);
    old << "OLD=1\n";
  }
  // The existing file has an unrelated setting and a world-readable mode, so the test shows the
  // program replaces its contents and narrows its mode.
  chmod(settings_file.c_str(), 0644);

  ChildProcess program({LILAN_STAND_IN_PROGRAM, "--settings-file", settings_file.string()},
                       {.environment = {}, .output_file = {}, .error_file = {}},
                       ChildProcess::Output::to_reader);
  ASSERT_GT(program.pid(), 0);
  std::map<std::string, std::string> printed;
  std::string output;
  // Reads startup lines until Ready., keeping the first two words of each as a name and value; a
  // timeout or end of output also ends the loop.
  for (auto line = program.read_line(60s); line && *line != "Ready.";
       line = program.read_line(60s)) {
    output += *line + "\n";
    std::istringstream words(*line);
    std::string name, value;
    if (words >> name >> value) printed[name] = value;
  }
  ASSERT_NE(output.find("settings file"), std::string::npos) << output;

  struct stat status {};
  ASSERT_EQ(stat(settings_file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const auto settings = read_settings(settings_file);
  // Nine settings: the five compared below plus the speech client id and secret and the chat key
  // and secret.
  EXPECT_EQ(settings.size(), 9u);
  EXPECT_EQ(settings.count("OLD"), 0u);
  for (const char* name : {"SPEECH_TOKEN_ENDPOINT", "SPEECH_RECOGNITION_ENDPOINT",
                           "SPEECH_SYNTHESIS_ENDPOINT", "CHAT_ROBOT_ENDPOINT", "tls_ca_file"}) {
    // printed[name] inserts an empty value for a name that was never printed, so a missing line
    // fails here instead of throwing.
    EXPECT_EQ(printed[name], settings.at(name)) << name;
  }
  // The recognition path begins with two slashes.
  EXPECT_TRUE(settings.at("SPEECH_RECOGNITION_ENDPOINT").ends_with("//server_api"));
  const std::filesystem::path ca = settings.at("tls_ca_file");
  EXPECT_TRUE(std::filesystem::exists(ca));

  // The settings file alone is enough to use the services.
  httplib::Client speech(origin_of(settings.at("SPEECH_TOKEN_ENDPOINT")));
  // Verifying against the CA file named in the settings shows that file signs the running server.
  speech.set_ca_cert_path(ca.c_str());
  speech.enable_server_certificate_verification(true);
  const auto token = speech.Post("/oauth/2.0/token?grant_type=client_credentials&client_id=" +
                                     settings.at("SPEECH_CLIENT_ID") +
                                     "&client_secret=" + settings.at("SPEECH_CLIENT_SECRET"),
                                 "", "text/plain");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->status, 200);
  // 16 skips the quoted key, its colon and the opening quote of the value.
  const std::size_t start = token->body.find("\"access_token\":\"") + 16;
  const std::string access_token = token->body.substr(start, token->body.find('"', start) - start);
  EXPECT_GT(access_token.size(), 20u);
  httplib::Client chat(origin_of(settings.at("CHAT_ROBOT_ENDPOINT")));
  const auto answer = chat.Get("/api.php?question=hi&api_key=" + settings.at("CHAT_API_KEY") +
                               "&api_secret=" + settings.at("CHAT_API_SECRET"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  // Each request is logged as method, path and status, without its query.
  EXPECT_EQ(program.read_line(10s), "POST /oauth/2.0/token 200");
  EXPECT_EQ(program.read_line(10s), "GET /api.php 200");

  // After stop, rest_of_output adds what was printed while shutting down, so the credential check
  // below covers the whole run.
  EXPECT_EQ(program.stop(), 0);
  output += program.rest_of_output();
  for (const std::string& secret :
       {settings.at("SPEECH_CLIENT_ID"), settings.at("SPEECH_CLIENT_SECRET"),
        settings.at("CHAT_API_KEY"), settings.at("CHAT_API_SECRET"), access_token}) {
    // No credential or issued token may appear anywhere in the program's output.
    EXPECT_EQ(output.find(secret), std::string::npos) << "a credential was printed";
  }
  // The certificate and its key go with the program.
  EXPECT_FALSE(std::filesystem::exists(ca));
}

TEST(StandInProgramTest, RefusesAnUnknownArgument) {
  const ProgramResult result = run_program({LILAN_STAND_IN_PROGRAM, "--port"});
  // An unknown option ends the program with status 2.
  EXPECT_EQ(result.exit_status, 2);
}

}  // namespace
}  // namespace lilan::tools
