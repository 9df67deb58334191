/*
 * Checks MultiByteToWideChar and WideCharToMultiByte against tables of Windows results for GBK,
 * the ANSI page and UTF-8, then against their failure rules and a random run. Each table
 * conversion is done twice, first with no target to learn the size, then into a buffer of exactly
 * that size, and the two counts must agree. Replacement rules are pinned case by case: when
 * encoding, an unmappable character becomes a question mark. When decoding, a broken sequence
 * becomes a question mark or U+FFFD, depending on where the bad byte sits.
 */
#include "platform/win32/code_pages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lilan::win32 {
namespace {

// Measures with a null target, then converts into a buffer of that size and requires the same
// count. The explicit length means no terminating nul is read or counted.
std::u16string to_utf16(std::uint32_t code_page, std::string_view bytes) {
  const auto length = static_cast<std::int32_t>(bytes.size());
  const std::int32_t n = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  std::u16string units(static_cast<std::size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(code_page, 0, bytes.data(), length, units.data(), n), n);
  return units;
}

// flags goes to both the measuring and the converting call, so WC_COMPOSITECHECK can change the
// byte count.
std::string from_utf16(std::uint32_t code_page, std::u16string_view units,
                       std::uint32_t flags = 0) {
  const auto length = static_cast<std::int32_t>(units.size());
  const std::int32_t n =
      WideCharToMultiByte(code_page, flags, units.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(code_page, flags, units.data(), length, bytes.data(), n, nullptr,
                                nullptr),
            n);
  return bytes;
}

struct DecodeCase {
  const char* what;
  std::uint32_t code_page;
  std::string_view bytes;
  std::u16string_view units;
};

// A GBK lead byte with nothing after it becomes '?'. A lead byte followed by a byte that cannot
// trail it becomes U+FFFD, and that byte is then decoded on its own: A1 followed by a space gives
// U+FFFD then the space. In UTF-8, a cut-short sequence such as E4 B8 is one U+FFFD, while the
// overlong C0 AF gives two.
const DecodeCase kDecodeCases[] = {
    {"gbk character", CP_GBK, "\xD6\xD0", u"\u4E2D"},
    {"ansi is gbk", CP_ACP, "A\xD6\xD0", u"A\u4E2D"},
    {"euro sign at 0x80", CP_GBK, "\x80", u"\u20AC"},
    {"lone lead byte at the end is a question mark", CP_GBK, "A\x81", u"A?"},
    {"lead byte before the ending nul is a question mark", CP_GBK, std::string_view("A\x81\0", 3),
     std::u16string_view(u"A?\0", 3)},
    {"lead byte before a space keeps the space", CP_GBK, "\xA1 ", u"\uFFFD "},
    {"utf-8 three bytes", CP_UTF8, "\xE4\xB8\xAD", u"\u4E2D"},
    {"utf-8 four bytes", CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"utf-8 truncated sequence is one subpart", CP_UTF8, "\xE4\xB8", u"\uFFFD"},
    {"utf-8 truncated before ascii", CP_UTF8,
     "\xE4\xB8"
     "A",
     u"\uFFFDA"},
    {"utf-8 stray continuation", CP_UTF8,
     "a\x80"
     "b",
     u"a\uFFFDb"},
    {"utf-8 overlong", CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},
    // A lead byte of a longer sequence and a continuation byte that cannot follow it are one.
    {"utf-8 encoded surrogate", CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD"},
    {"utf-8 overlong four bytes", CP_UTF8, "\xF0\x80\x80\xAD", u"\uFFFD\uFFFD\uFFFD"},
    {"utf-8 overlong three bytes", CP_UTF8, "\xE0\x9F\xBF", u"\uFFFD\uFFFD"},
    {"utf-8 beyond U+10FFFF", CP_UTF8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"utf-8 forbidden pair then a valid character", CP_UTF8, "\xED\xBF\xE4\xB8\xAD",
     u"\uFFFD\u4E2D"},
    {"utf-8 four-byte start cut short", CP_UTF8, "\xF0\x9F\x98", u"\uFFFD"},
    {"utf-8 invalid byte", CP_UTF8, "\xFF", u"\uFFFD"},
    {"embedded nul converts", CP_UTF8, std::string_view("a\0b", 3),
     std::u16string_view(u"a\0b", 3)},
};

TEST(MultiByteToWideChar, ConvertsAsWindowsDoes) {
  for (const auto& c : kDecodeCases) {
    EXPECT_EQ(to_utf16(c.code_page, c.bytes), c.units) << c.what;
  }
}

struct EncodeCase {
  const char* what;
  std::uint32_t code_page;
  std::uint32_t flags;
  std::u16string_view units;
  std::string_view bytes;
};

// In GBK, an unmappable character becomes a single '?', while UTF-8 writes a lone surrogate as
// U+FFFD's three bytes. With WC_COMPOSITECHECK, a letter plus a combining acute becomes one
// two-byte GBK character when a precomposed form exists. Otherwise, the mark alone turns into '?'.
const EncodeCase kEncodeCases[] = {
    {"gbk character", CP_GBK, 0, u"\u4E2D", "\xD6\xD0"},
    {"ansi is gbk", CP_ACP, 0, u"A\u4E2D", "A\xD6\xD0"},
    {"euro sign", CP_GBK, 0, u"\u20AC", "\x80"},
    {"hangul lacks a gbk form", CP_GBK, 0, u"\uAC00", "?"},
    {"replacement character lacks a gbk form", CP_GBK, 0, u"\uFFFD", "?"},
    {"default-ignorable character is not dropped", CP_GBK, 0, u"a\u200Bb", "a?b"},
    {"lone surrogate in gbk", CP_GBK, 0,
     u"\xD800"
     "a",
     "?a"},
    {"composition check composes", CP_GBK, WC_COMPOSITECHECK, u"e\u0301", "\xA8\xA6"},
    {"without the check the mark stays apart", CP_GBK, 0, u"e\u0301", "e?"},
    {"no precomposed form keeps both", CP_GBK, WC_COMPOSITECHECK, u"x\u0301", "x?"},
    {"utf-8", CP_UTF8, 0, u"A\u4E2D\U0001F600", "A\xE4\xB8\xAD\xF0\x9F\x98\x80"},
    {"utf-8 lone surrogate", CP_UTF8, 0, u"\xDC00", "\xEF\xBF\xBD"},
};

TEST(WideCharToMultiByte, ConvertsAsWindowsDoes) {
  for (const auto& c : kEncodeCases) {
    EXPECT_EQ(from_utf16(c.code_page, c.units, c.flags), c.bytes) << c.what;
  }
}

// With length -1, the source runs through its nul, which is converted and counted. One character
// plus the nul gives 2, and the units past those 2 stay untouched.
TEST(MultiByteToWideChar, MinusOneRunsThroughTheNulAndCountsIt) {
  char16_t units[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "\xD6\xD0", -1, nullptr, 0), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "\xD6\xD0", -1, units, 4), 2);
  EXPECT_EQ(units[0], u'\u4E2D');
  EXPECT_EQ(units[1], u'\0');
  EXPECT_EQ(units[2], u'x');
}

// Each failure returns 0. This covers a target too small for the whole result (nothing is written
// past the capacity, so units[2] stays 'x'), an explicit length of 0, a negative length other than
// -1, a null source, a null target with non-zero capacity, and a code page the conversions do not
// take, here 1252.
TEST(MultiByteToWideChar, FailuresGiveZeroAndWriteNothingBeyondTheCapacity) {
  char16_t units[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, units, 2), 0) << "capacity too small";
  EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "abc", 3, units, 2), 0) << "capacity too small";
  EXPECT_EQ(units[2], u'x');
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0), 0) << "explicit length 0";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, nullptr, 0), 0) << "missing source";
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 0), 0) << "unknown code page";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 3), 0) << "missing target";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -2, nullptr, 0), 0) << "negative length";
}

TEST(WideCharToMultiByte, MinusOneAndFailures) {
  char bytes[4] = {'x', 'x', 'x', 'x'};
  // One GBK character plus the nul needs 3 bytes, so capacity 2 fails. In UTF-8 the same character
  // needs 3 bytes plus the nul, so capacity 3 fails too.
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"\u4E2D", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"\u4E2D", -1, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u4E2D", -1, bytes, 3, nullptr, nullptr), 0);
  EXPECT_EQ(bytes[3], 'x');
  // Capacity 4 takes the 3 bytes and leaves the fourth byte as it was.
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"\u4E2D", -1, bytes, 4, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(bytes, 4), std::string("\xD6\xD0\0x", 4));
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"a", 0, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, nullptr, -1, nullptr, 0, nullptr, nullptr), 0);
}

TEST(CodePages, SizeQueriesMatchTheConversionsOnRandomBytes) {
  // The fixed seed keeps the 20000 random strings the same on every run.
  std::mt19937 engine(936);
  std::uniform_int_distribution<int> length(1, 16);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes(static_cast<std::size_t>(length(engine)), '\0');
    for (char& b : bytes) b = static_cast<char>(byte(engine));
    for (const std::uint32_t page : {CP_GBK, CP_UTF8}) {
      const auto n = static_cast<std::int32_t>(bytes.size());
      std::u16string units(bytes.size() * 2, u'\0');
      const std::int32_t written =
          MultiByteToWideChar(page, 0, bytes.data(), n, units.data(), n * 2);
      // For each page, the measured decode size must equal the written count. Re-encoding the
      // decoded units must then measure and write the same byte count.
      ASSERT_EQ(MultiByteToWideChar(page, 0, bytes.data(), n, nullptr, 0), written)
          << page << ": " << ::testing::PrintToString(bytes);
      const std::int32_t back = WideCharToMultiByte(page, WC_COMPOSITECHECK, units.data(), written,
                                                    nullptr, 0, nullptr, nullptr);
      std::string out(static_cast<std::size_t>(back), '\0');
      ASSERT_EQ(WideCharToMultiByte(page, WC_COMPOSITECHECK, units.data(), written, out.data(),
                                    back, nullptr, nullptr),
                back);
    }
  }
}

}  // namespace
}  // namespace lilan::win32
