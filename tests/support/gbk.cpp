/*
 * Converts test text between UTF-8 and GBK with iconv and formats bytes as hex for failure
 * messages; a failed conversion adds a gtest failure instead of throwing.
 */
#include "support/gbk.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>

namespace lilan::test {
namespace {

std::string convert(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv_open " << from << " -> " << to;
    return {};
  }
  std::string in(text);
  // GBK to UTF-8 grows at most 2 bytes into 3, so four bytes per input byte is room enough for a
  // single iconv call.
  std::string out(in.size() * 4 + 4, '\0');
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  // On a byte with no form in the target, the output converted so far is still returned, cut where
  // iconv stopped.
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    ADD_FAILURE() << "text has no " << to << " form: " << hex(text);
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::string gbk(std::string_view utf8_text) { return convert("GBK", "UTF-8", utf8_text); }

std::string utf8(std::string_view gbk_text) { return convert("UTF-8", "GBK", gbk_text); }

std::string hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    // Each byte becomes two upper-case hex digits, with single spaces between; empty input gives
    // an empty string.
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace lilan::test
