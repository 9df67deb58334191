#include "platform/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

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

// A failed write in the drive folder, made in a child whose file size limit stops it: the
// child starts a run of its own, so the line it prints is the run's first for the folder.
struct WriteFailureCase {
  const char* name;
  std::size_t size_limit;
  std::vector<std::size_t> pieces;  // the sizes of the pieces the new content is written in
  bool written;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class FailedWriteDeathTest : public FilesTest,
                             public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(FailedWriteDeathTest, IsNamedOnceARunAndKeepsThePreviousFile) {
  const WriteFailureCase& c = GetParam();
  test::write_file(dir_.path() / "识别.mp3", "previous recording");
  std::vector<ByteSet> pieces;
  for (const std::size_t size : c.pieces) pieces.emplace_back(size, 0x11);
  const std::vector<std::span<const std::uint8_t>> spans(pieces.begin(), pieces.end());
  ByteSet whole;
  for (const ByteSet& piece : pieces) whole.insert(whole.end(), piece.begin(), piece.end());

  // The recording as the recorder saves it, then the answer as a turn writes it.
  const auto write_twice = [&] {
    const test::FileSizeLimit limit(c.size_limit);
    const bool recording = write_file_replacing(dir_.path() / "识别.mp3", spans);
    const bool answer = file_write_all("D:\\1041.mp3", whole);
    std::_Exit((recording ? 1 : 0) + (answer ? 2 : 0));
  };
  const std::string line = c.written ? ""
                                     : "drive_d_directory \"" + dir_.path().string() +
                                           "\" cannot be written (file too large)\n";
  EXPECT_EXIT(write_twice(), ::testing::ExitedWithCode(c.written ? 3 : 0), ::testing::Eq(line));

  const std::string expected(whole.begin(), whole.end());
  EXPECT_EQ(test::read_file(dir_.path() / "识别.mp3"), c.written ? expected : "previous recording");
  EXPECT_EQ(std::filesystem::exists(dir_.path() / "1041.mp3"), c.written);
  // No temporary file stays behind.
  EXPECT_EQ(entries(), c.written ? 2U : 1U);
}

// The limits stay well above the line's length: the test framework keeps the child's standard
// error in a file, under the same limit.
INSTANTIATE_TEST_SUITE_P(
    Limits, FailedWriteDeathTest,
    ::testing::Values(WriteFailureCase{"OnePieceCrossesTheLimit", 4096, {8192}, false},
                      WriteFailureCase{"LaterPieceCrossesTheLimit", 6000, {44, 4096, 4096}, false},
                      WriteFailureCase{"LastPieceStartsAtTheLimit", 4140, {44, 4096, 1}, false},
                      WriteFailureCase{"EndsAtTheLimit", 4140, {44, 4096}, true}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return info.param.name; });

// The folder behind drive D: as the settings name it, and what using it prints.
struct DriveFolderCase {
  const char* name;
  // Below a fresh temporary folder that holds a regular file "file"; absolute when it starts
  // with "/".
  const char* folder;
  bool usable;
  // After `drive_d_directory "<folder>" `; empty when usable; nullptr for "cannot be written"
  // with the reason this machine gives for a new file there.
  const char* line;
};

// Why a new file cannot be made in the folder, as the program words it: "/sys" refuses one with
// "permission denied", or with "read-only file system" where it is mounted read-only, as in a
// container; nullopt when it can be made.
std::optional<std::string> why_no_new_file_in(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / ".lilan-probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
  }
  std::string reason = std::error_code(errno, std::generic_category()).message();
  reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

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
  } else if (c.line != nullptr) {
    EXPECT_EQ(output,
              "drive_d_directory \"" + folder().string() + "\" " + std::string(c.line) + "\n");
  } else {
    const auto reason = why_no_new_file_in(folder());
    ASSERT_TRUE(reason.has_value()) << folder() << " takes new files on this machine";
    EXPECT_EQ(output, "drive_d_directory \"" + folder().string() + "\" cannot be written (" +
                          *reason + ")\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, DriveFolderTest,
                         ::testing::Values(DriveFolderCase{"Existing", ".", true, ""},
                                           DriveFolderCase{"Missing", "missing", true, ""},
                                           DriveFolderCase{"MissingWithParents", "a/b/c", true, ""},
                                           DriveFolderCase{"TrailingSlash", "a/b/", true, ""},
                                           DriveFolderCase{"UnderAFile", "file/sub", false,
                                                           "cannot be created (not a directory)"},
                                           DriveFolderCase{"IsAFile", "file", false,
                                                           "cannot be created (not a directory)"},
                                           // Not even root may make files at the top of sysfs.
                                           DriveFolderCase{"NotWritable", "/sys", false, nullptr}),
                         [](const ::testing::TestParamInfo<DriveFolderCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace lilan::platform
