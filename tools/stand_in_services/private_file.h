// A file that holds credentials, readable by its owner only.
#pragma once

#include <filesystem>
#include <string_view>

namespace lilan::tools {

enum class PrivateWrite { replace, append };

// Writes the text into the file, creating it with mode 600; an existing file keeps its inode
// but loses any wider mode before the text goes in. A symbolic link is not followed. False
// when the text could not all be written.
bool write_private_file(const std::filesystem::path& path, std::string_view text, PrivateWrite how);

}  // namespace lilan::tools
