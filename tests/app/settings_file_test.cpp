/*
 * These tests cover the settings file. read_settings_file stores each KEY = value line into either
 * the GBK system settings or the UTF-8 platform config, as settings_keys() says, and returns the
 * problem lines. load_settings_file finds the file through settings_file_path() and writes those
 * problems on standard error. SettingsFileTest saves the system settings and puts them back
 * afterwards, guards the platform config, and writes settings.ini into a fresh folder. The tests
 * check that values come back unchanged, that missing keys return to their defaults, that bad
 * paths, oversized files and wrongly encoded files are refused with one line, that problems are
 * capped, and that no secret is ever printed.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "support/file_contents.h"
#include "support/gbk.h"
#include "support/platform_config_guard.h"
#include "support/temp_dir.h"

namespace lilan {
namespace {

// The value a key holds now, wherever the settings table says it lives.
std::string current_value(std::string_view name) {
  // Walks the table by name. Each key's field is a member pointer, either into SystemSettings (GBK
  // text) or into PlatformConfig (std::string), and this reads whichever one the key holds.
  for (const SettingsKey& key : settings_keys()) {
    if (key.name != name) continue;
    if (const auto* field = std::get_if<GbkText SystemSettings::*>(&key.field)) {
      return system_settings().*(*field);
    }
    return platform::platform_config().*
           std::get<std::string platform::PlatformConfig::*>(key.field);
  }
  // An unknown name fails the test but still returns, so the loops that call this go on checking
  // the other keys.
  ADD_FAILURE() << "no key " << name;
  return {};
}

// Every line gets its own "\n", so an empty problem list joins to "", which is how the tests say
// "no problems".
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Sets an environment variable for one test and puts back what was there.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // getenv's pointer is copied into saved_ before setenv or unsetenv can change the environment
    // it points into; nullopt means the variable was absent, so the destructor unsets it again.
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Not copyable, so only one destructor restores the variable.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // Holds the caller's pointer, so the name must outlive the EnvVar; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> saved_;
};

class SettingsFileTest : public ::testing::Test {
 protected:
  // Only the system settings are restored here; config_ restores the platform config.
  ~SettingsFileTest() override { system_settings() = saved_; }

  std::filesystem::path write(const std::string& content) {
    const auto path = dir_.path() / "settings.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned and read.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Initialised when the fixture is built, before the test body can change anything.
  SystemSettings saved_ = system_settings();
  test::PlatformConfigGuard config_;
  test::TempDir dir_;
};

struct AwkwardValue {
  const char* key;
  const char* written;  // UTF-8, as a desktop editor saves it
  bool gbk;             // the system's keys hold the GBK form
};

TEST_F(SettingsFileTest, ValuesReadBackExactlyAsWritten) {
  // The values hold commas, percent signs, backslashes, quotes, ";", "#", "=", non-ASCII text and
  // an empty value. Each must come back byte for byte, with no unescaping and no inline comment
  // cut off. System keys hold the GBK form; platform keys keep the UTF-8 as written.
  const AwkwardValue cases[] = {
      {"CHAT_API_SECRET", "a,b,c", true},
      {"CHAT_API_KEY", "100%25%zz%", true},
      {"SPEECH_CLIENT_SECRET", R"(back\slash\n\x41 "quoted")", true},
      {"SPEECH_CLIENT_ID", "key;not#a comment=still the value", true},
      {"WELCOME_SITE_ADDRESS", "https://砾岚.例子/欢迎", true},
      {"CHAT_ROBOT_ENDPOINT", "http://127.0.0.1:8080/api.php", true},
      {"SPEECH_TOKEN_ENDPOINT", "", true},
      {"drive_d_directory", "/tmp/砾岚 数据,1%", false},
      {"audio_input_device", "plughw:CARD=Mic,DEV=0", false},
      {"tls_ca_file", R"(/etc/ssl/a\b.pem)", false},
  };
  std::string content;
  for (const AwkwardValue& row : cases) content += std::string(row.key) + "=" + row.written + "\n";

  // A clean file yields no problems at all.
  EXPECT_EQ(joined(read_settings_file(write(content))), "");
  for (const AwkwardValue& row : cases) {
    const std::string expected = row.gbk ? test::gbk(row.written) : std::string(row.written);
    EXPECT_EQ(current_value(row.key), expected) << row.key;
  }
}

TEST_F(SettingsFileTest, LineLayoutIsNotPartOfTheValue) {
  // Every layout must give "k v": spaces, tabs and stray CRs around the key and the value are
  // trimmed, CRLF, CRCRLF and lone CR all end a line, a leading UTF-8 BOM and a missing final
  // newline are accepted, comments, blank lines and [General] are skipped, and a repeated key
  // keeps its last value without a problem.
  const char* layouts[] = {
      "CHAT_API_KEY=k v\n",
      "  CHAT_API_KEY \t=  k v \t\n",
      "CHAT_API_KEY=k v\r\nCHAT_API_SECRET=s\r\n",
      "CHAT_API_KEY=k v\r\r\nCHAT_API_SECRET=s\r\r\n",
      "CHAT_API_KEY \r= k v \r",
      "\xEF\xBB\xBF"
      "CHAT_API_KEY=k v",
      "; a comment\n# another\n\n[General]\nCHAT_API_KEY=k v\n",
      "CHAT_API_KEY=first\nCHAT_API_KEY=k v\n",
  };
  for (const char* layout : layouts) {
    EXPECT_EQ(joined(read_settings_file(write(layout))), "") << layout;
    EXPECT_EQ(system_settings().chat_api_key, "k v") << layout;
  }
}

TEST_F(SettingsFileTest, KeysTheFileLeavesOutTakeTheirDefaults) {
  // These are set away from their defaults first, so the read is shown to reset them rather than
  // simply leave them alone.
  system_settings().speech_token_endpoint = "changed";
  system_settings().chat_api_key = "changed";
  platform::platform_config().tls_ca_file = "changed";

  read_settings_file(write("CHAT_API_SECRET=s\n"));

  const SystemSettings defaults = default_system_settings();
  EXPECT_EQ(system_settings().speech_token_endpoint, defaults.speech_token_endpoint);
  // Without this check, an empty default would let the previous line pass whether or not the reset
  // happened.
  EXPECT_FALSE(defaults.speech_token_endpoint.empty());
  EXPECT_EQ(system_settings().chat_api_key, "");
  EXPECT_EQ(system_settings().chat_api_secret, "s");
  EXPECT_EQ(platform::platform_config().tls_ca_file, "");
}

TEST_F(SettingsFileTest, MissingFileGivesEveryDefaultWithoutComplaint) {
  system_settings().welcome_site_address = "changed";
  platform::platform_config().drive_d_directory = "changed";

  // Passed straight to read_settings_file, a missing file is silent; compare
  // LoadAtStartReportsANamedFileThatIsMissing, where a path named by the environment is reported.
  EXPECT_EQ(joined(read_settings_file(dir_.path() / "none.ini")), "");

  for (const SettingsKey& key : settings_keys()) {
    EXPECT_EQ(current_value(key.name), key.default_value) << key.name;
  }
}

// The problems load_settings_file writes on standard error for the file LILAN_VOICE_SETTINGS
// names; nullopt when loading has not ended after a minute, as when opening a FIFO waits for a
// writer that never comes. The load runs on a thread of its own so that such a wait fails the
// test instead of hanging it; that thread is left behind.
std::optional<std::string> stderr_of_loading(const std::filesystem::path& path) {
  const EnvVar named("LILAN_VOICE_SETTINGS", path.string());
  // The promise is shared with the detached thread, so it stays alive even when this function
  // gives up after the minute and returns.
  auto loaded = std::make_shared<std::promise<void>>();
  std::future<void> done = loaded->get_future();
  ::testing::internal::CaptureStderr();
  std::thread([loaded] {
    load_settings_file();
    loaded->set_value();
  }).detach();
  const bool ended = done.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  // Capture is ended whether or not the load finished, so a hang does not leave stderr captured
  // for later tests.
  std::string output = ::testing::internal::GetCapturedStderr();
  if (!ended) return std::nullopt;
  return output;
}

// A file of this size whose one setting is on its first line.
std::string file_of_size(std::size_t size) {
  // One setting line, then a comment line padded with 'x' up to the size. For 1024 * 1024 + 1, the
  // 18 leading bytes are followed by 1048559 'x's. Sizes below 18 would cut the setting off; none
  // are used.
  std::string content = "CHAT_API_KEY=big\n#";
  content.resize(size, 'x');
  return content;
}

struct NotASettingsFile {
  const char* name;
  std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
  const char* why;
};

// Each path must give exactly one line naming the path and the reason, with the defaults applied.
// The FIFO would block an open, and /dev/zero never ends, which is why stderr_of_loading has a
// timeout.
TEST_F(SettingsFileTest, PathThatIsNotASettingsFileGetsOneLineAndTheDefaults) {
  const NotASettingsFile cases[] = {
      {"fifo with no writer",
       [](const std::filesystem::path& dir) {
         const auto fifo = dir / "fifo.ini";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       "not a regular file"},
      {"device without end", [](const std::filesystem::path&) { return "/dev/zero"; },
       "not a regular file"},
      {"folder",
       [](const std::filesystem::path& dir) {
         std::filesystem::create_directory(dir / "folder.ini");
         return dir / "folder.ini";
       },
       "not a regular file"},
      {"file over 1 MiB",
       [](const std::filesystem::path& dir) {
         const auto big = dir / "big.ini";
         std::ofstream(big, std::ios::binary) << file_of_size(1024 * 1024 + 1);
         return big;
       },
       "larger than 1 MiB"},
  };
  for (const NotASettingsFile& row : cases) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path path = row.make(dir_.path());
    // Reset before every row, so each row shows on its own that the defaults were put back.
    system_settings().chat_api_key = "changed";

    const auto output = stderr_of_loading(path);

    // An ASSERT inside the loop ends the whole test at the first blocked row.
    ASSERT_TRUE(output.has_value()) << "loading the settings blocked";
    EXPECT_EQ(*output,
              "settings file " + path.string() + ": " + row.why + ", the defaults are used\n");
    EXPECT_EQ(system_settings().chat_api_key, "");
  }
}

struct UnreadablePath {
  const char* name;
  bool needs_permissions;  // root searches any folder
  std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
};

// gtest prints a parameter row with this, showing its name instead of the raw bytes of the struct.
void PrintTo(const UnreadablePath& row, std::ostream* out) { *out << row.name; }

class SettingsPathThatCannotBeLookedAt : public SettingsFileTest,
                                         public ::testing::WithParamInterface<UnreadablePath> {
 protected:
  // A folder a row locked is opened again, or the temporary folder could not be removed.
  ~SettingsPathThatCannotBeLookedAt() override {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path(), ignored)) {
      if (entry.is_directory(ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
      }
    }
  }
};

// Such a path is neither missing nor a file; saying both would contradict itself.
TEST_P(SettingsPathThatCannotBeLookedAt, GetsOneLineAndTheDefaults) {
  // Only the permission row depends on the user; the loop and long-name rows fail for root too.
  if (GetParam().needs_permissions && ::geteuid() == 0) {
    GTEST_SKIP() << "root searches a folder whatever its permissions";
  }
  const std::filesystem::path path = GetParam().make(dir_.path());
  system_settings().chat_api_key = "changed";

  const auto output = stderr_of_loading(path);

  ASSERT_TRUE(output.has_value()) << "loading the settings blocked";
  // All three rows share one reason, "cannot be read", rather than "not found" or "not a regular
  // file".
  EXPECT_EQ(*output,
            "settings file " + path.string() + ": cannot be read, the defaults are used\n");
  EXPECT_EQ(system_settings().chat_api_key, "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsPathThatCannotBeLookedAt,
    ::testing::Values(UnreadablePath{"SymlinkLoop", false,
                                     [](const std::filesystem::path& dir) {
                                       // The two links point at each other, so resolving either
                                       // one fails with too many levels of links.
                                       std::filesystem::create_symlink(dir / "b.ini",
                                                                       dir / "a.ini");
                                       std::filesystem::create_symlink(dir / "a.ini",
                                                                       dir / "b.ini");
                                       return dir / "a.ini";
                                     }},
                      UnreadablePath{"NameTooLong", false,
                                     [](const std::filesystem::path& dir) {
                                       // A 304-byte name, longer than the 255-byte name limit of
                                       // common Linux file systems.
                                       return dir / (std::string(300, 'x') + ".ini");
                                     }},
                      UnreadablePath{"InsideAFolderWithoutSearchPermission", true,
                                     [](const std::filesystem::path& dir) {
                                       const auto locked = dir / "locked";
                                       std::filesystem::create_directory(locked);
                                       std::ofstream(locked / "settings.ini") << "CHAT_API_KEY=k\n";
                                       // Read without execute permission lets the folder be listed
                                       // but not searched, so the file inside cannot be looked at.
                                       std::filesystem::permissions(
                                           locked, std::filesystem::perms::owner_read);
                                       return locked / "settings.ini";
                                     }}),
    ::testing::PrintToStringParamName());

TEST_F(SettingsFileTest, FileOfExactly1MiBIsRead) {
  // 1048576 bytes is accepted; one byte more is the "larger than 1 MiB" row above.
  EXPECT_EQ(joined(read_settings_file(write(file_of_size(1024 * 1024)))), "");
  EXPECT_EQ(system_settings().chat_api_key, "big");
}

TEST_F(SettingsFileTest, BinaryJunkGivesTwentyProblemLinesAndACount) {
  // A fixed seed keeps the junk the same on every run. Bytes 0x80–0xFF are never ASCII, never '='
  // and never '\n', so each junk piece stays within its line and any junk byte that got printed is
  // caught below.
  std::mt19937 random(19);
  std::uniform_int_distribution<int> junk_byte(0x80, 0xFF);
  const auto junk = [&] {
    std::string bytes(40, '\0');
    for (char& c : bytes) c = static_cast<char>(junk_byte(random));
    return bytes;
  };
  std::string content = "CHAT_API_KEY=good\n";
  // Lines with no "=" and lines whose key is junk too.
  for (int i = 0; i < 500; ++i) content += junk() + "\n" + junk() + "=" + junk() + "\n";
  content += "CHAT_API_SECRET=s3cr3t\n";

  const std::vector<std::string> problems = read_settings_file(write(content));

  ASSERT_EQ(problems.size(), 21U) << joined(problems);
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(problems[i].find(", line " + std::to_string(i + 2) + ": "), std::string::npos)
        << problems[i];
  }
  EXPECT_EQ(problems[20], "settings file " + (dir_.path() / "settings.ini").string() +
                              ": 980 more problems, not shown");
  const std::string all = joined(problems);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << "a junk byte was printed";
  // Reading goes on past the problems, so the first and last lines are both applied.
  EXPECT_EQ(system_settings().chat_api_key, "good");
  EXPECT_EQ(system_settings().chat_api_secret, "s3cr3t");
}

struct BadLine {
  std::string line;  // the secret "s3cr3t" in it must never be echoed
  const char* why;
};

TEST_F(SettingsFileTest, BadLinesAreReportedByNumberWithoutTheirValues) {
  // The faults are a ':' in place of '=', a lowercase key, a name with '=' signs in it, invalid
  // UTF-8, a character outside GBK, and a NUL. The last row is built with an explicit length of
  // 22: the 20 visible bytes plus the NUL and the 'x' after it, which a plain literal would cut at
  // the NUL.
  const BadLine cases[] = {
      {"CHAT_API_SECRET: s3cr3t", "not a KEY = value line"},
      {"chat_api_secret = s3cr3t", "unknown key \"chat_api_secret\", ignored"},
      {"CHAT_API_SECRET: s3cr3t==", "not a key name, ignored"},
      {"WELCOME_SITE_ADDRESS = \xFF\xFEs3cr3t", "not UTF-8"},
      {"WELCOME_SITE_ADDRESS = s3cr3t\xF0\x9F\x98\x80", "GBK cannot hold"},
      {std::string("tls_ca_file = s3cr3t\0x", 22), "NUL"},
  };
  for (const BadLine& row : cases) {
    const std::string content = "CHAT_API_KEY=good\n" + row.line + "\n";
    const std::string problems = joined(read_settings_file(write(content)));
    EXPECT_NE(problems.find("line 2: "), std::string::npos) << problems;
    EXPECT_NE(problems.find(row.why), std::string::npos) << problems;
    // The problem text may name the line and the reason, but never any part of the value.
    EXPECT_EQ(problems.find("s3cr3t"), std::string::npos) << problems;
    EXPECT_EQ(system_settings().chat_api_key, "good");
    EXPECT_EQ(system_settings().chat_api_secret, "");
    EXPECT_EQ(system_settings().welcome_site_address, "");
    EXPECT_EQ(platform::platform_config().tls_ca_file, "");
  }
}

struct UnknownKeyLine {
  const char* line;
  const char* problem;  // what follows "line 2: "
};

// A secret that wraps onto a line of its own reads like a key name, so a name is repeated only
// when it is plainly a known key misspelt.
TEST_F(SettingsFileTest, UnknownKeyIsNamedOnlyWhenItResemblesAKnownKey) {
  // A name is repeated, with a suggestion, only when it is close to a known key: a prefix, one
  // wrong or extra character, a small misspelling, or a different letter case. Far-off names, such
  // as "tls", "CHAT_AP_SCRT", base64-like text and a secret glued to a key, are reported without
  // the name. '-', '+' and '/' make the line "not a key name".
  const UnknownKeyLine cases[] = {
      {"  Zm9vYmFyc2VjcmV0a2V5MTIz==", "unknown key, ignored"},
      {"drive_d_dir = /srv/voice",
       "unknown key \"drive_d_dir\", ignored (did you mean drive_d_directory?)"},
      {"SPEECH_CLIENT = s3cr3t",
       "unknown key \"SPEECH_CLIENT\", ignored (did you mean SPEECH_CLIENT_ID?)"},
      {"tls_ = s3cr3t", "unknown key \"tls_\", ignored (did you mean tls_ca_file?)"},
      {"tls = s3cr3t", "unknown key, ignored"},
      {"SPEECH_CLIENT_lD = s3cr3t",
       "unknown key \"SPEECH_CLIENT_lD\", ignored (did you mean SPEECH_CLIENT_ID?)"},
      {"SPEECH_CLIENT_ID2 = s3cr3t",
       "unknown key \"SPEECH_CLIENT_ID2\", ignored (did you mean SPEECH_CLIENT_ID?)"},
      {"SPEECH_CLINT_lD = s3cr3t",
       "unknown key \"SPEECH_CLINT_lD\", ignored (did you mean SPEECH_CLIENT_ID?)"},
      {"chat_api_secret = s3cr3t",
       "unknown key \"chat_api_secret\", ignored (did you mean CHAT_API_SECRET?)"},
      {"Chat_Api_Secrt = s3cr3t",
       "unknown key \"Chat_Api_Secrt\", ignored (did you mean CHAT_API_SECRET?)"},
      {"CHAT_AP_SCRT = s3cr3t", "unknown key, ignored"},
      {"s3cr3tCHAT_API_KEY = x", "unknown key, ignored"},
      {"CHAT-API-KEY = s3cr3t", "not a key name, ignored"},
      {"Zm9vYmFy+c2VjcmV0/a2V5MTIz==", "not a key name, ignored"},
  };
  const std::string where = "settings file " + (dir_.path() / "settings.ini").string();
  for (const UnknownKeyLine& row : cases) {
    SCOPED_TRACE(row.line);
    const std::string content = "CHAT_API_KEY=good\n" + std::string(row.line) + "\n";

    EXPECT_EQ(joined(read_settings_file(write(content))),
              where + ", line 2: " + row.problem + "\n");
    EXPECT_EQ(system_settings().chat_api_key, "good");
    // The misspelt names must not fall through into the keys they resemble.
    EXPECT_EQ(system_settings().speech_client_id, "");
    EXPECT_EQ(system_settings().chat_api_secret, "");
  }
}

// Text as an editor that offers "Unicode" saves it.
std::string utf16(std::u16string_view text, std::endian order, bool byte_order_mark) {
  // Each 16-bit unit is split into its high and low byte and emitted in the chosen order. For
  // example, 'C' (0x0043) becomes 43 00 in little-endian and 00 43 in big-endian, and the BOM
  // becomes FF FE or FE FF. The text uses only single-unit characters.
  std::string bytes;
  const auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += order == std::endian::little ? std::string{low, high} : std::string{high, low};
  };
  if (byte_order_mark) put(u'\uFEFF');
  for (const char16_t unit : text) put(unit);
  return bytes;
}

struct WronglyEncodedFile {
  const char* name;
  std::string content;
  const char* problems;  // after "settings file PATH"
  const char* chat_api_key;
};

TEST_F(SettingsFileTest, FileNotSavedAsUtf8IsToldToBeSavedAsUtf8) {
  const std::u16string text = u"[General]\r\nCHAT_API_KEY = k\r\nWELCOME_SITE_ADDRESS = 砾岚\r\n";
  const char* utf16_problem =
      ": saved as UTF-16, not UTF-8 (save it as UTF-8), the defaults are used\n";
  const WronglyEncodedFile cases[] = {
      {"GBK",
       "[General]\nWELCOME_SITE_ADDRESS = " + test::gbk("https://砾岚.例子/") +
           "\ndrive_d_directory = " + test::gbk("/srv/砾岚") + "\nCHAT_API_KEY = k\n",
       ", line 2: not UTF-8 (save the file as UTF-8), ignored\n"
       ", line 3: not UTF-8 (save the file as UTF-8), ignored\n",
       "k"},
      {"UTF-16 LE with BOM", utf16(text, std::endian::little, true), utf16_problem, ""},
      {"UTF-16 LE", utf16(text, std::endian::little, false), utf16_problem, ""},
      {"UTF-16 BE with BOM", utf16(text, std::endian::big, true), utf16_problem, ""},
      {"UTF-16 BE", utf16(text, std::endian::big, false), utf16_problem, ""},
  };
  for (const WronglyEncodedFile& row : cases) {
    SCOPED_TRACE(row.name);
    system_settings().chat_api_key = "changed";
    const std::filesystem::path path = write(row.content);
    const std::string where = "settings file " + path.string();

    std::string expected;
    // Every piece of row.problems ends in '\n', and find + 1 keeps that newline in the piece
    // before the "settings file PATH" prefix goes in front of it.
    for (std::string_view rest = row.problems; !rest.empty();) {
      const auto end = rest.find('\n') + 1;
      expected += where + std::string(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    EXPECT_EQ(joined(read_settings_file(path)), expected);
    EXPECT_EQ(system_settings().chat_api_key, row.chat_api_key);
    // Neither the GBK values nor the UTF-16 ones get stored.
    EXPECT_EQ(system_settings().welcome_site_address, "");
    EXPECT_EQ(platform::platform_config().drive_d_directory, "");
  }
}

TEST_F(SettingsFileTest, KeysUnderAnotherSectionAreNotRead) {
  const std::string problems = joined(read_settings_file(write(
      "CHAT_API_KEY=top\n[Other]\nCHAT_API_SECRET=s3cr3t\n[General]\nSPEECH_CLIENT_ID=id\n")));

  EXPECT_NE(problems.find("line 3: key outside [General]"), std::string::npos) << problems;
  EXPECT_EQ(system_settings().chat_api_key, "top");
  EXPECT_EQ(system_settings().chat_api_secret, "");
  EXPECT_EQ(system_settings().speech_client_id, "id");
}

TEST(SettingsFilePath, FollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> named, config_home;
    std::string expected;
  } cases[] = {
      {"/srv/my settings.ini", "/cfg", "/srv/my settings.ini"},
      {std::nullopt, "/cfg", "/cfg/lilan-voice/settings.ini"},
      {"", "/cfg", "/cfg/lilan-voice/settings.ini"},
      {std::nullopt, std::nullopt, "/home/someone/.config/lilan-voice/settings.ini"},
  };
  const EnvVar home("HOME", "/home/someone");
  for (const Case& row : cases) {
    // These guards are scoped to one iteration, so each row starts from the HOME-only environment.
    const EnvVar named("LILAN_VOICE_SETTINGS", row.named);
    const EnvVar config_home("XDG_CONFIG_HOME", row.config_home);
    EXPECT_EQ(settings_file_path(), row.expected);
  }
}

TEST_F(SettingsFileTest, LoadAtStartReadsTheNamedFileAndNeverPrintsASecret) {
  const EnvVar named("LILAN_VOICE_SETTINGS",
                     write("CHAT_API_SECRET=s3cr3t\nSPEECH_CLIENT_SECRET s3cr3t\n").string());
  ::testing::internal::CaptureStderr();
  load_settings_file();
  const std::string output = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(system_settings().chat_api_secret, "s3cr3t");
  EXPECT_NE(output.find("line 2: not a KEY = value line"), std::string::npos) << output;
  EXPECT_EQ(output.find("s3cr3t"), std::string::npos) << output;
}

TEST_F(SettingsFileTest, LoadAtStartReportsANamedFileThatIsMissing) {
  // Unlike a missing path given to read_settings_file directly, a missing file named by the
  // environment is reported.
  const EnvVar named("LILAN_VOICE_SETTINGS", (dir_.path() / "gone.ini").string());
  ::testing::internal::CaptureStderr();
  load_settings_file();
  const std::string output = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(output.find("gone.ini: not found"), std::string::npos) << output;
}

// The README's table is what users read; it must name every key with its default.
TEST(SettingsKeys, ReadmeListsEveryKeyWithItsDefault) {
  const std::string all = test::read_file(std::filesystem::path(LILAN_SOURCE_DIR) / "README.md");
  for (const SettingsKey& key : settings_keys()) {
    // A README table row starts with the key in backticks between pipes; the row's text runs up to
    // the next newline.
    const std::string row_start = "| `" + std::string(key.name) + "` |";
    const auto row = all.find(row_start);
    ASSERT_NE(row, std::string::npos) << key.name;
    const std::string line = all.substr(row, all.find('\n', row) - row);
    // An empty default is not searched for, since find("") always succeeds.
    if (!key.default_value.empty()) {
      EXPECT_NE(line.find(key.default_value), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace lilan
