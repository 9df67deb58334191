/*
 * Checks write_services_settings, which writes a file naming a StandInServices instance's
 * endpoints, credentials and CA file. The first test reads that file back with the program's own
 * read_settings_file and compares every value. It restores the global system_settings straight
 * after reading. The second test checks that a value with a newline or surrounding whitespace is
 * refused.
 */
#include "stand_in_services/services_settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <string>

#include "app/settings.h"
#include "app/settings_file.h"
#include "stand_in_services/service_settings.h"
#include "support/file_contents.h"
#include "support/platform_config_guard.h"
#include "support/temp_dir.h"

namespace lilan::tools {
namespace {

// The program's own reader takes the file as written, so a demo can point at the services
// with it alone.
TEST(ServicesSettingsFileTest, TheProgramReadsItAsItsSettings) {
  // Later, platform_guard.config() shows the CA file that reading the settings set.
  test::PlatformConfigGuard platform_guard;
  const SystemSettings saved = system_settings();
  const test::TempDir dir;
  const auto file = dir.path() / "settings.ini";
  StandInServices services(random_stand_in_config());
  ASSERT_TRUE(write_services_settings(file, services));
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // Only the owner may read or write the file, which holds credentials.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  EXPECT_EQ(read_settings_file(file), std::vector<std::string>{});
  const StandInConfig config = services.config();
  const SystemSettings read = system_settings();
  // Restored at once, so the comparisons below work on a copy and a failing expectation leaves no
  // changed settings behind.
  system_settings() = saved;
  EXPECT_EQ(read.speech_token_endpoint, services.token_url());
  EXPECT_EQ(read.speech_recognition_endpoint, services.recognition_url());
  EXPECT_EQ(read.speech_synthesis_endpoint, services.synthesis_url());
  EXPECT_EQ(read.speech_client_id, config.client_id);
  EXPECT_EQ(read.speech_client_secret, config.client_secret);
  EXPECT_EQ(read.chat_robot_endpoint, services.chat_url());
  EXPECT_EQ(read.chat_api_key, config.chat_api_key);
  EXPECT_EQ(read.chat_api_secret, config.chat_api_secret);
  EXPECT_EQ(platform_guard.config().tls_ca_file, StandInServices::certificate_file().string());

  // ./run carries the user's settings by these names, so the file holds those and no other.
  std::set<std::string> expected{std::string(kCaFileSetting)};
  for (const Service service : kServices) {
    for (const std::string_view name : service_setting_names(service)) expected.emplace(name);
  }
  std::set<std::string> written;
  std::istringstream lines(test::read_file(file));
  // Keeps each line's name up to =, or the whole line if it has none.
  for (std::string line; std::getline(lines, line);) written.insert(line.substr(0, line.find('=')));
  EXPECT_EQ(written, expected);
}

TEST(ServicesSettingsFileTest, RefusesAValueThatWouldNotReadBackWhole) {
  const test::TempDir dir;
  StandInConfig config = random_stand_in_config();
  // A newline would smuggle in a second setting, and leading or trailing whitespace would not
  // survive reading, so each must be refused.
  for (const std::string secret : {"a\nCHAT_API_KEY=x", " padded", "padded\t"}) {
    config.client_secret = secret;
    StandInServices services(config);
    EXPECT_FALSE(write_services_settings(dir.path() / "settings.ini", services)) << secret;
  }
}

}  // namespace
}  // namespace lilan::tools
