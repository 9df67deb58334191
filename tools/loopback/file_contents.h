// Whole files in and out, for tests that check what a program wrote or give it what to read,
// and for the tools that serve them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lilan::tools {

// The file's bytes as they are on disk; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held with these bytes.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lilan::tools
