/*
 * Tests conversion between UTF-16 and the engine's text form, in which each UTF-16 unit, surrogate
 * halves included, is encoded alone as one to three bytes. Decoding joins surrogate pairs, also
 * accepts four-byte sequences, keeps a lone half as is, and turns each malformed byte into U+FFFD.
 */
#include "platform/com/duktape_text.h"

#include <gtest/gtest.h>

namespace lilan::platform {
namespace {

TEST(EngineText, EachUnitIsEncodedOnItsOwn) {
  EXPECT_EQ(utf16_to_engine_text(u"a\u00e9\u4e2d"), "a\xC3\xA9\xE4\xB8\xAD");
  // The emoji's two surrogate halves become two three-byte sequences rather than one four-byte
  // sequence.
  EXPECT_EQ(utf16_to_engine_text(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(utf16_to_engine_text(std::u16string(1, u'\0')), std::string(1, '\0'));
}

TEST(EngineText, DecodesHalvesPairsAndMalformedBytes) {
  EXPECT_EQ(engine_text_to_utf16("\xED\xA0\xBD\xED\xB8\x80"), u"\U0001F600");
  EXPECT_EQ(engine_text_to_utf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(engine_text_to_utf16("\xED\xA0\xBD"
                                 "x"),
            u"\xD83Dx");
  // The stray 0x80 gives one U+FFFD. The truncated sequence E4 B8 gives one U+FFFD per byte.
  EXPECT_EQ(engine_text_to_utf16("\x80"
                                 "a\xE4\xB8"),
            u"\uFFFDa\uFFFD\uFFFD");
}

TEST(EngineText, RoundTripsEveryUnit) {
  std::u16string all;
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) all.push_back(static_cast<char16_t>(unit));
  EXPECT_EQ(engine_text_to_utf16(utf16_to_engine_text(all)), all);
}

}  // namespace
}  // namespace lilan::platform
