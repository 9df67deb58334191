#include "platform/gbk_utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/encoding_convert.h"
#include "support/bytes.h"

namespace lilan::platform {
namespace {

TEST(WholeTextConversions, RoundTripGbk) {
  const std::string gbk = "A\xD6\xD0\x80";
  EXPECT_EQ(gbk_to_utf16(gbk), u"A\u4E2D\u20AC");
  EXPECT_EQ(utf16_to_gbk(u"A\u4E2D\u20AC"), gbk);
  EXPECT_EQ(gbk_to_utf16(""), u"");
  EXPECT_EQ(utf16_to_gbk(u""), "");
  EXPECT_EQ(utf16_to_gbk(u"\uAC00\U0001F600"), "??");
}

// The Windows conversions count first and then convert into a buffer of that size, so the
// count must be what the conversion writes, and a buffer one short must fail rather than cut.
struct IntoCase {
  const char* what;
  std::string_view gbk;
  std::u16string_view utf16;
  std::string_view gbk_back;
};

const IntoCase kIntoCases[] = {
    {"ascii", "abc", u"abc", "abc"},
    {"double-byte characters", "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
    {"lead byte that ends the text", "A\x81", u"A?", "A?"},
};

TEST(ConversionsIntoABuffer, CountWhatTheyWriteAndFailWhenItDoesNotFit) {
  for (const auto& c : kIntoCases) {
    const auto units = static_cast<std::int32_t>(c.utf16.size());
    std::u16string decoded(c.utf16.size(), u'\0');
    EXPECT_EQ(gbk_to_utf16_into(c.gbk, nullptr, 0), units) << c.what;
    EXPECT_EQ(gbk_to_utf16_into(c.gbk, decoded.data(), units), units) << c.what;
    EXPECT_EQ(decoded, c.utf16) << c.what;
    EXPECT_EQ(gbk_to_utf16_into(c.gbk, decoded.data(), units - 1), -1) << c.what;

    const auto bytes = static_cast<std::int32_t>(c.gbk_back.size());
    std::string encoded(c.gbk_back.size(), '\0');
    EXPECT_EQ(utf16_to_gbk_into(c.utf16, nullptr, 0), bytes) << c.what;
    EXPECT_EQ(utf16_to_gbk_into(c.utf16, encoded.data(), bytes), bytes) << c.what;
    EXPECT_EQ(encoded, c.gbk_back) << c.what;
    EXPECT_EQ(utf16_to_gbk_into(c.utf16, encoded.data(), bytes - 1), -1) << c.what;
  }
}

// encoding_convert shares the GBK table with these conversions; a failed strict conversion
// must leave them writing "?" for a character the code page lacks.
TEST(EncodingConvert, LeavesTheWholeTextConversionsTheirDefaultCharacter) {
  bool succeeded = true;
  encoding_convert(test::bytes_of("\xEA\xB0\x80"), "UTF-8", "GBK", &succeeded);
  ASSERT_FALSE(succeeded);
  EXPECT_EQ(utf16_to_gbk(u"a\uAC00b"), "a?b");
  EXPECT_EQ(gbk_to_utf16("\xD6\xD0\xD6"), u"\u4E2D?");
}

}  // namespace
}  // namespace lilan::platform
