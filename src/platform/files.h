// The file operations the program calls by a Windows path such as "D:\识别.mp3" (GBK).
// Paths are mapped to this machine's folders by drive_paths.h; a path that maps nowhere
// behaves like a missing file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/types.h"

namespace lilan::platform {

// The file's size in bytes; -1 when it is missing or the path maps nowhere.
std::int32_t file_size(const GbkText& path);

// The whole file; the empty ByteSet when it is missing, empty or unreadable.
ByteSet file_read_all(const GbkText& path);

// Creates the file or replaces its whole content with exactly these bytes. The bytes go to a
// temporary file in the same folder that is renamed over the target, so a failed write gives
// false and leaves the previous file whole.
bool file_write_all(const GbkText& path, const ByteSet& bytes);

// The same replacement for a file already mapped, from pieces written one after another (the
// recorder saves its header and its captured blocks without first joining them). False, with
// the temporary file removed and the target untouched, when any step fails. A failure in the
// drive D: folder (the file cannot be made, written, closed or renamed: a full disk, a quota,
// a file-size limit, an I/O error) is reported on standard error, once a run for the folder.
bool write_file_replacing(const std::filesystem::path& target,
                          std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace lilan::platform

namespace lilan::win32 {

using BOOL = std::int32_t;

// Nonzero when the file was deleted; 0 when it is missing, the path maps nowhere, or it
// cannot be deleted.
BOOL DeleteFileA(const GbkText& path);

}  // namespace lilan::win32
