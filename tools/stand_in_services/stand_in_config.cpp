/*
 * Draws fresh credentials from std::random_device, each a fixed-length string of characters picked
 * uniformly from one alphabet. Every call gives new values, and the behaviour fields keep their
 * defaults.
 */
#include "stand_in_services/stand_in_config.h"

#include <random>
#include <string_view>

namespace lilan::tools {

namespace {

// The alphabet must not be empty, since size() - 1 would wrap around. A length of 0 or less gives
// "".
std::string random_text(std::random_device& random, std::string_view alphabet, int length) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (int i = 0; i < length; ++i) text += alphabet[pick(random)];
  return text;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::string_view kLowerAlnum = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kAlnum =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

StandInConfig random_stand_in_config() {
  std::random_device random;
  StandInConfig config;
  config.client_id = random_text(random, kAlnum, 24);
  config.client_secret = random_text(random, kHex, 32);
  // Letters, digits, dots and a dash, as the real tokens are written.
  config.access_token = "24." + random_text(random, kHex, 32) + ".2592000." +
                        random_text(random, kDigits, 10) + "." + random_text(random, kDigits, 6) +
                        "-" + random_text(random, kDigits, 8);
  config.chat_api_key = random_text(random, kHex, 32);
  config.chat_api_secret = random_text(random, kLowerAlnum, 12);
  return config;
}

}  // namespace lilan::tools
