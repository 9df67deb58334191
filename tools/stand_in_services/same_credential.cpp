/*
 * Compares credentials by length first, then with OpenSSL's CRYPTO_memcmp, whose time does not
 * depend on where the bytes differ.
 */
#include "stand_in_services/same_credential.h"

#include <openssl/crypto.h>

namespace lilan::tools {

bool same_credential(std::string_view given, std::string_view expected) {
  return !expected.empty() && given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

}  // namespace lilan::tools
