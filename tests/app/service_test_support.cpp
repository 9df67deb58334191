/*
 * File helpers for the service tests: read_file returns every byte of a file and write_file
 * replaces a file's contents, both in binary mode so line ends are not translated.
 */
#include "service_test_support.h"

#include <fstream>
#include <iterator>

namespace lilan::test {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lilan::test
