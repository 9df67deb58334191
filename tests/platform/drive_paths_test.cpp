/*
 * Tests how GBK paths on drive D: map into the configured folder, and how the default folder is
 * made. Only rooted D: paths map. Either slash separates, doubled separators and "." drop out, and
 * ".." resolves. Paths that would leave the folder are rejected, as are other drives, relative
 * paths, shares and invalid GBK.
 */
#include "platform/drive_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/gbk.h"
#include "support/platform_config_guard.h"
#include "support/temp_dir.h"

namespace lilan::platform {
namespace {

using test::gbk;

struct MapCase {
  const char* what;
  std::string path;                     // GBK
  std::optional<std::string> relative;  // UTF-8, below the drive's folder
};

TEST(DrivePaths, MapsDriveDUnderItsFolder) {
  test::TempDir dir;
  // The guard restores the platform settings when the test ends.
  test::PlatformConfigGuard guard;
  guard.config().drive_d_directory = dir.path().string();
  // In GBK, 淺 and 禱 end in byte 0x5C, the backslash, which must not split the name.
  const MapCase cases[] = {
      {"recording", gbk("D:\\识别.mp3"), "识别.mp3"},
      {"lower-case drive, slashes", "d:/a/b.txt", "a/b.txt"},
      {"second byte 0x5C stays inside the name", gbk("D:\\淺\\禱.mp3"), "淺/禱.mp3"},
      {"doubled and dot separators", "D:\\a\\\\.\\b", "a/b"},
      {"climbs back inside", "D:\\a\\..\\b", "b"},
      {"climbs out", "D:\\..\\x", std::nullopt},
      {"climbs out further down", "D:\\a\\..\\..\\x", std::nullopt},
      {"another drive", "C:\\x.mp3", std::nullopt},
      {"relative", "x.mp3", std::nullopt},
      {"drive without root", "D:x.mp3", std::nullopt},
      {"network share", "\\\\server\\share\\x", std::nullopt},
      {"not GBK", "D:\\\x81", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto mapped = map_drive_path(c.path);
    ASSERT_EQ(mapped.has_value(), c.relative.has_value()) << c.what;
    if (mapped) {
      // The expected path is the UTF-8 relative part under the folder, so mapping also decodes
      // names from GBK.
      EXPECT_EQ(*mapped, dir.path() / *c.relative) << c.what;
    }
  }
}

TEST(DrivePaths, DefaultFolderIsCreatedUnderXdgDataHome) {
  test::TempDir dir;
  test::PlatformConfigGuard guard;
  guard.config().drive_d_directory.clear();
  // The variable is saved and restored before any check, so a failing check does not leave it
  // changed for later tests.
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  const auto folder = drive_d_folder();
  if (saved != nullptr) {
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  // With no folder configured, the default is "lilan-voice" under XDG_DATA_HOME, and asking for it
  // creates it.
  EXPECT_EQ(folder, dir.path() / "lilan-voice");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
}  // namespace lilan::platform
