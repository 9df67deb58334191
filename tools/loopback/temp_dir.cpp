/*
 * Makes a uniquely named folder with mkdtemp, which fills in the XXXXXX of the pattern in place,
 * and removes it with everything in it on destruction.
 */
#include "loopback/temp_dir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace lilan::tools {

TempDir::TempDir(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category());
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors are ignored, so the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace lilan::tools
