#include "platform/win32/encoding_convert.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/win32/code_pages.h"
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
    {"gbk named in lower case", "\xD6\xD0", "gbk", "utf-8", "\xE4\xB8\xAD", true},
    {"gbk named gb2312", "\xE4\xB8\xAD", "UTF-8", "GB2312", "\xD6\xD0", true},
    {"gbk named cp936", "\xD6\xD0", "Cp936", "UTF-8", "\xE4\xB8\xAD", true},
    {"gbk to gbk checks the bytes", "\xD6\xD0", "GBK", "CP936", "\xD6\xD0", true},
    {"user-defined area", "\xA1\x40\xAA\xA1\xF8\xA1", "GBK", "UTF-8",
     "\xEE\x93\x86\xEE\x80\x80\xEE\x88\xB4", true},
    {"user-defined area back", "\xEE\x93\x86\xEE\x80\x80\xEE\x88\xB4", "UTF-8", "GBK",
     "\xA1\x40\xAA\xA1\xF8\xA1", true},
    {"euro sign of code page 936", "\x80", "GBK", "UTF-8", "\xE2\x82\xAC", true},
    {"nul inside", std::string_view("a\0\xD6\xD0", 4), "GBK", "UTF-8",
     std::string_view("a\0\xE4\xB8\xAD", 5), true},
    {"utf-8 surrogate", "\xED\xA0\x80", "UTF-8", "GBK", "", false},
    {"utf-8 overlong slash", "\xC0\xAF", "UTF-8", "GBK", "", false},
    {"utf-8 cut short", "\xE4\xB8", "UTF-8", "GBK", "", false},
    {"character outside the bmp", "\xF0\x9F\x98\x80", "UTF-8", "GBK", "", false},
    {"utf-8 to utf-8 checks the bytes", "\xC0\xAF", "UTF-8", "UTF-8", "", false},
    {"alias spelt with a blank", "abc", "GBK ", "UTF-8", "", false},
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

// The Windows conversions share the GBK table; a failed strict conversion must leave them
// writing "?" for a character the code page lacks.
TEST(EncodingConvert, LeavesTheWindowsConversionsTheirDefaultCharacter) {
  bool succeeded = true;
  encoding_convert(bytes_of("\xEA\xB0\x80"), "UTF-8", "GBK", &succeeded);
  ASSERT_FALSE(succeeded);
  EXPECT_EQ(utf16_to_gbk(u"a\uAC00b"), "a?b");
  EXPECT_EQ(gbk_to_utf16("\xD6\xD0\xD6"), u"\u4E2D?");
}

}  // namespace
}  // namespace lilan::platform
