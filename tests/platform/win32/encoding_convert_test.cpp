#include "platform/win32/encoding_convert.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/bytes.h"

namespace lilan::platform {
namespace {

using test::bytes_of;

struct ConvertCase {
  const char* what;
  std::string_view input;
  std::string_view from;
  std::string_view to;
  std::string_view output;
  bool succeeds;
};

const ConvertCase kCases[] = {
    {"gbk to utf-8", "A\xD6\xD0", "GBK", "UTF-8", "A\xE4\xB8\xAD", true},
    {"utf-8 to gbk", "\xE4\xB8\xAD", "UTF-8", "GBK", "\xD6\xD0", true},
    {"empty input", "", "GBK", "UTF-8", "", true},
    {"lone lead byte", "A\xD6", "GBK", "UTF-8", "", false},
    {"invalid gbk pair", "\xD6\x20", "GBK", "UTF-8", "", false},
    {"invalid utf-8", "\xFF", "UTF-8", "GBK", "", false},
    {"character gbk lacks", "\xEA\xB0\x80", "UTF-8", "GBK", "", false},
    {"encoding other than the two", "abc", "ISO-8859-1", "UTF-8", "", false},
};

TEST(EncodingConvert, ConvertsOrGivesTheEmptyByteSet) {
  for (const auto& c : kCases) {
    bool succeeded = !c.succeeds;
    EXPECT_EQ(encoding_convert(bytes_of(c.input), c.from, c.to, &succeeded), bytes_of(c.output))
        << c.what;
    EXPECT_EQ(succeeded, c.succeeds) << c.what;
  }
}

TEST(EncodingConvert, GrowsItsBufferForLongText) {
  std::string gbk;
  for (int i = 0; i < 10000; ++i) gbk += "\xD6\xD0";
  const ByteSet utf8 = encoding_convert(bytes_of(gbk), "GBK", "UTF-8");
  EXPECT_EQ(utf8.size(), 30000U);
  EXPECT_EQ(encoding_convert(utf8, "UTF-8", "GBK"), bytes_of(gbk));
}

}  // namespace
}  // namespace lilan::platform
