// A certificate for 127.0.0.1 and its private key, made by openssl in a folder readable by
// its owner only and removed with the object. Clients trust it as their CA.
#pragma once

#include <filesystem>

#include "loopback/temp_dir.h"

namespace lilan::tools {

class SelfSignedCertificate {
 public:
  // Throws std::runtime_error when openssl cannot make them.
  SelfSignedCertificate();

  const std::filesystem::path& certificate_file() const { return certificate_; }
  const std::filesystem::path& key_file() const { return key_; }

 private:
  TempDir dir_{"lilan-certificate"};
  std::filesystem::path certificate_ = dir_.path() / "cert.pem";
  std::filesystem::path key_ = dir_.path() / "key.pem";
};

}  // namespace lilan::tools
