#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/bytes.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "support/gbk.h"
#include "support/platform_config_guard.h"
#include "support/temp_dir.h"

namespace lilan::platform {
namespace {

using test::bytes_of;
using test::gbk;

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() { guard_.config().drive_d_directory = dir_.path().string(); }

  // Names in the folder, to show that no temporary file stays behind.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_.path()),
                                                  std::filesystem::directory_iterator()));
  }

  test::TempDir dir_;
  test::PlatformConfigGuard guard_;
};

TEST_F(FilesTest, WritesReadsSizesAndDeletesByGbkName) {
  // 淺 is 9C 5C in GBK: its second byte is a backslash.
  const GbkText path = gbk("D:\\淺識別.mp3");
  ASSERT_TRUE(file_write_all(path, bytes_of(std::string("RIFF\0x", 6))));
  EXPECT_EQ(test::read_file(dir_.path() / "淺識別.mp3"), std::string("RIFF\0x", 6));
  EXPECT_EQ(file_size(path), 6);
  EXPECT_EQ(file_read_all(path), bytes_of(std::string("RIFF\0x", 6)));

  ASSERT_TRUE(file_write_all(path, bytes_of("ab")));
  EXPECT_EQ(file_read_all(path), bytes_of("ab"));
  EXPECT_EQ(entries(), 1U);

  EXPECT_NE(win32::DeleteFileA(path), 0);
  EXPECT_EQ(file_size(path), -1);
}

TEST_F(FilesTest, EmptyFileHasSizeZero) {
  ASSERT_TRUE(file_write_all("D:\\empty", {}));
  EXPECT_EQ(file_size("D:\\empty"), 0);
  EXPECT_TRUE(file_read_all("D:\\empty").empty());
}

TEST_F(FilesTest, PathsThatMapNowhereBehaveLikeMissingFiles) {
  std::ofstream(dir_.path() / "present") << "x";
  for (const GbkText path : {"D:\\missing", "C:\\present", "D:\\..\\present", "D:\\"}) {
    EXPECT_EQ(file_size(path), -1) << path;
    EXPECT_TRUE(file_read_all(path).empty()) << path;
    EXPECT_EQ(win32::DeleteFileA(path), 0) << path;
  }
  EXPECT_FALSE(file_write_all("C:\\present", bytes_of("y")));
  EXPECT_FALSE(file_write_all("D:\\..\\present", bytes_of("y")));
  EXPECT_FALSE(file_write_all("D:\\no folder\\file", bytes_of("y")));
  EXPECT_EQ(test::read_file(dir_.path() / "present"), "x");
}

TEST_F(FilesTest, FailedWriteLeavesThePreviousFileWhole) {
  const GbkText path = gbk("D:\\识别.mp3");
  ASSERT_TRUE(file_write_all(path, bytes_of("previous recording")));
  {
    test::FileSizeLimit limit(4096);
    EXPECT_FALSE(file_write_all(path, ByteSet(8192, 0x11)));
  }
  EXPECT_EQ(file_read_all(path), bytes_of("previous recording"));
  EXPECT_EQ(entries(), 1U);
}

TEST_F(FilesTest, WriteOverAFolderFailsAndKeepsIt) {
  std::filesystem::create_directory(dir_.path() / "folder");
  EXPECT_FALSE(file_write_all("D:\\folder", bytes_of("x")));
  EXPECT_EQ(win32::DeleteFileA("D:\\folder"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "folder"));
  EXPECT_EQ(entries(), 1U);
}

// The folder behind drive D: as the settings name it, and what using it prints.
struct DriveFolderCase {
  const char* name;
  // Below a fresh temporary folder that holds a regular file "file"; absolute when it starts
  // with "/".
  const char* folder;
  bool usable;
  const char* line;  // after `drive_d_directory "<folder>" `; empty when usable
};

void PrintTo(const DriveFolderCase& c, std::ostream* os) { *os << c.name; }

class DriveFolderTest : public ::testing::TestWithParam<DriveFolderCase> {
 protected:
  DriveFolderTest() { std::ofstream(dir_.path() / "file") << "x"; }

  std::filesystem::path folder() const {
    const std::string folder = GetParam().folder;
    return folder.starts_with('/') ? std::filesystem::path(folder) : dir_.path() / folder;
  }

  test::TempDir dir_;
  test::PlatformConfigGuard guard_;
};

TEST_P(DriveFolderTest, IsCreatedWhenFirstUsedOrNamedOnceARun) {
  const DriveFolderCase& c = GetParam();
  if (!c.usable && std::filesystem::path(c.folder).is_absolute() &&
      !std::filesystem::is_directory(c.folder)) {
    GTEST_SKIP() << c.folder << " is not a folder on this machine";
  }
  guard_.config().drive_d_directory = folder().string();
  const GbkText recording = gbk("D:\\识别.mp3");

  ::testing::internal::CaptureStderr();
  const bool written = file_write_all(recording, bytes_of("RIFF"));
  // Every later use of the drive, a second turn's among them, adds no line.
  file_size(recording);
  file_write_all("D:\\1041.mp3", bytes_of("ID3"));
  win32::DeleteFileA("D:\\1041.mp3");
  const std::string output = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(written, c.usable);
  if (c.usable) {
    EXPECT_EQ(test::read_file(folder() / "识别.mp3"), "RIFF");
    EXPECT_EQ(output, "");
  } else {
    EXPECT_EQ(output,
              "drive_d_directory \"" + folder().string() + "\" " + std::string(c.line) + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DriveFolderTest,
    ::testing::Values(
        DriveFolderCase{"Existing", ".", true, ""}, DriveFolderCase{"Missing", "missing", true, ""},
        DriveFolderCase{"MissingWithParents", "a/b/c", true, ""},
        DriveFolderCase{"TrailingSlash", "a/b/", true, ""},
        DriveFolderCase{"UnderAFile", "file/sub", false, "cannot be created (not a directory)"},
        DriveFolderCase{"IsAFile", "file", false, "cannot be created (not a directory)"},
        // Not even root may make files at the top of sysfs.
        DriveFolderCase{"NotWritable", "/sys", false, "cannot be written (permission denied)"}),
    [](const ::testing::TestParamInfo<DriveFolderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lilan::platform
