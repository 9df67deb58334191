#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include "platform/drive_paths.h"
#include "platform/file_descriptor.h"

namespace lilan::platform {
namespace {

// 0 when every byte was written, otherwise the error that stopped it.
int write_fully(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // A regular file never takes nothing without an error; should one, the bytes are lost all
    // the same.
    if (written == 0) return EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

// A new file beside the target, made with O_EXCL so that two writers never share one; the
// umask applies as it would to the target itself. -1 when none can be made.
int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path* temporary) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    *temporary = target;
    std::string name(1, '.');
    name += target.filename().string();
    name += ".tmp-" + std::to_string(random());
    temporary->replace_filename(name);
    const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool is_plain_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The folder behind drive D: is a setting the user may have got wrong, or its disk may be full:
// say so, once, or the recording or the answer would be lost without a word.
void report_if_drive_folder(const std::filesystem::path& folder, int error) {
  if (folder == drive_d_folder()) {
    report_unusable_drive_folder(folder, "cannot be written",
                                 std::error_code(error, std::generic_category()));
  }
}

}  // namespace

std::int32_t file_size(const GbkText& path) {
  const auto mapped = map_drive_path(path);
  if (!mapped || !is_plain_file(*mapped)) return -1;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(*mapped, error);
  // A size the 32-bit result cannot hold is reported as unknown rather than as a wrong number.
  if (error || size > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(size);
}

ByteSet file_read_all(const GbkText& path) {
  const auto mapped = map_drive_path(path);
  if (!mapped || !is_plain_file(*mapped)) return {};
  std::ifstream in(*mapped, std::ios::binary);
  if (!in) return {};
  ByteSet bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (in.gcount() != size) return {};
  return bytes;
}

bool file_write_all(const GbkText& path, const ByteSet& bytes) {
  const auto mapped = map_drive_path(path);
  if (!mapped) return false;
  const std::span<const std::uint8_t> pieces[] = {bytes};
  return write_file_replacing(*mapped, pieces);
}

bool write_file_replacing(const std::filesystem::path& target,
                          std::span<const std::span<const std::uint8_t>> pieces) {
  std::error_code status_error;
  if (std::filesystem::is_directory(target, status_error)) return false;
  std::filesystem::path temporary;
  FileDescriptor file(create_temporary_beside(target, &temporary));
  if (file.get() < 0) {
    const int create_error = errno;
    report_if_drive_folder(target.parent_path(), create_error);
    return false;
  }
  int failure = 0;
  for (const auto& piece : pieces) {
    if ((failure = write_fully(file.get(), piece)) != 0) break;
  }
  // Close reports what a network or quota-bound file system only learns once the data leaves.
  if (!file.close() && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure == 0) return true;
  ::unlink(temporary.c_str());
  report_if_drive_folder(target.parent_path(), failure);
  return false;
}

}  // namespace lilan::platform

namespace lilan::win32 {

BOOL DeleteFileA(const GbkText& path) {
  const auto mapped = platform::map_drive_path(path);
  if (!mapped) return 0;
  std::error_code error;
  const auto status = std::filesystem::symlink_status(*mapped, error);
  // Windows deletes files only; a folder stays.
  if (error || std::filesystem::is_directory(status) || !std::filesystem::exists(status)) return 0;
  return std::filesystem::remove(*mapped, error) && !error ? 1 : 0;
}

}  // namespace lilan::win32
