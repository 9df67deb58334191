// A fresh folder under the system's temporary folder, readable by its owner only, removed
// with everything in it.
#pragma once

#include <filesystem>
#include <string_view>

namespace lilan::tools {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "lilan-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace lilan::tools
