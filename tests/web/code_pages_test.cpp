/*
 * Pins down the conversions between GBK text, UTF-8 and UTF-16 byte sets that the web modules rely
 * on. Single functions get plain tests. The UTF-16 reader and the code-page step pairs that two
 * modules each export run through value-parameterised suites, so every expectation runs once per
 * module and a failure names the module. Byte sets are compared as hex strings so a mismatch
 * prints the units. The step tests turn on the output buffer being sized by the ANSI reading of
 * the input, and on what happens when that size is too small.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/bytes.h"
#include "support/gbk.h"
#include "web/code_page_winhttp.h"
#include "web/code_page_wininet.h"
#include "web/code_page_wininet_b.h"

namespace lilan {
namespace {

using test::bytes_of;
using namespace std::string_view_literals;

// Reinterprets the byte set's storage as chars so test::hex can render it. Expectations then read
// as two-digit bytes, and UTF-16 units appear low byte first, as in 41 00.
std::string hex_of(const ByteSet& bytes) {
  return test::hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The default form appends one zero unit (two zero bytes) and passing true drops it. Empty input
// gives an empty set either way, so no lone terminator is ever produced.
TEST(TextToUtf16Bytes, EndsWithTheZeroUnitUnlessDropped) {
  EXPECT_EQ(hex_of(text_to_utf16_bytes("AB")), "41 00 42 00 00 00");
  EXPECT_EQ(hex_of(text_to_utf16_bytes("AB", true)), "41 00 42 00");
  EXPECT_EQ(hex_of(text_to_utf16_bytes(test::gbk("中"))), "2D 4E 00 00");
  EXPECT_EQ(hex_of(text_to_utf16_bytes("\x80")), "AC 20 00 00") << "the euro sign";
  EXPECT_TRUE(text_to_utf16_bytes("").empty());
  EXPECT_TRUE(text_to_utf16_bytes("", true).empty());
  // 0x81 starts a two-byte character that has no trail byte here, so it becomes 3F 00 and the
  // terminator still follows.
  EXPECT_EQ(hex_of(text_to_utf16_bytes("A\x81")), "41 00 3F 00 00 00")
      << "a text cut after a lead byte ends in a question mark";
}

// Pairs a display name with a module's UTF-16 reader so one suite can run the same cases against
// each function.
struct Utf16Reader {
  const char* name;
  GbkText (*read)(const ByteSet&);
};

// gtest finds this overload by argument-dependent lookup and prints the name instead of dumping
// the struct's raw bytes.
void PrintTo(const Utf16Reader& reader, std::ostream* out) { *out << reader.name; }

class Utf16BytesToText : public ::testing::TestWithParam<Utf16Reader> {};

struct Utf16Case {
  const char* what;
  std::string_view utf16;
  std::string_view text;
};

// Each utf16 field holds little-endian bytes and each text field the expected GBK bytes. The sv
// suffix keeps embedded zero bytes that a plain literal would cut off at the first NUL.
const Utf16Case kUtf16Cases[] = {
    {"the text ends at the first zero unit", "A\0\0\0B\0"sv, "A"},
    {"an odd last byte is ignored", "A\0B"sv, "A"},
    {"a byte set without a zero unit is converted whole", "\x2D\x4E", "\xD6\xD0"},
    {"e and a combining acute become the precomposed character", "e\0\x01\x03"sv, "\xA8\xA6"},
    {"a character gbk lacks becomes a question mark", "\x00\xAC"sv, "?"},
    {"a lone surrogate becomes a question mark",
     "\x00\xD8"
     "A\0"sv,
     "?A"},
    {"the empty byte set", "", ""},
    {"a single byte", "A", ""},
};

// Compares as hex so wrong non-ASCII output shows its bytes, and c.what names the failing case.
TEST_P(Utf16BytesToText, ReadsOnlyTheWholeUnitsBeforeTheFirstZero) {
  for (const auto& c : kUtf16Cases) {
    EXPECT_EQ(test::hex(GetParam().read(bytes_of(c.utf16))), test::hex(c.text)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModules, Utf16BytesToText,
                         ::testing::Values(Utf16Reader{"utf16_bytes_to_text", utf16_bytes_to_text},
                                           Utf16Reader{"utf16_bytes_to_text_b",
                                                       utf16_bytes_to_text_b}));

using ToUtf16 = ByteSet (*)(const GbkText&, OptionalArg<std::int32_t>);
using FromUtf16 = GbkText (*)(const ByteSet&, OptionalArg<std::int32_t>);

// Bundles one module's to- and from-UTF-16 steps. Both take an optional code page: {} means ANSI,
// and the tests also pass 0, 936 and 65001.
struct CodePagePair {
  const char* module;
  ToUtf16 to_utf16;
  FromUtf16 from_utf16;
};

void PrintTo(const CodePagePair& pair, std::ostream* out) { *out << pair.module; }

class CodePageSteps : public ::testing::TestWithParam<CodePagePair> {};

TEST_P(CodePageSteps, SizeTheBufferByTheAnsiReading) {
  const GbkText utf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文 in UTF-8
  // Read as GBK the six bytes make three characters, so the buffer holds four units.
  const ByteSet units = GetParam().to_utf16(utf8, {});
  // The UTF-8 decoding fills only two of the four units the GBK reading sized, so the last two
  // units are zero.
  EXPECT_EQ(hex_of(units), "2D 4E 87 65 00 00 00 00");
  // Reading back must stop at the first zero unit, so the padded buffer and the bare two units
  // give the same text.
  EXPECT_EQ(GetParam().from_utf16(units, 936),
            GetParam().from_utf16(bytes_of("\x2D\x4E\x87\x65"), 936));
  EXPECT_EQ(GetParam().from_utf16(units, 936), test::gbk("中文"));
}

// With 936 or 0 the input is read as GBK. On the way back the default gives GBK, and 65001 gives
// UTF-8.
TEST_P(CodePageSteps, ReadTheGivenCodePage) {
  EXPECT_EQ(hex_of(GetParam().to_utf16(test::gbk("中"), 936)), "2D 4E 00 00");
  EXPECT_EQ(hex_of(GetParam().to_utf16(test::gbk("中"), 0)), "2D 4E 00 00") << "a given 0 is ANSI";
  EXPECT_TRUE(GetParam().to_utf16("", {}).empty()) << "the empty text is a missing one";
  EXPECT_TRUE(GetParam().to_utf16("", 936).empty()) << "the empty text is a missing one";
  EXPECT_EQ(GetParam().from_utf16(bytes_of("\x2D\x4E"), {}), "\xD6\xD0") << "default ANSI";
  EXPECT_EQ(GetParam().from_utf16(bytes_of("\x2D\x4E"), 65001), "\xE4\xB8\xAD");
  // An empty byte set gives empty text even when a code page is given.
  EXPECT_EQ(GetParam().from_utf16({}, 65001), "");
}

TEST_P(CodePageSteps, FitIllFormedUtf8InTheAnsiSize) {
  // Read as GBK, ED A0 is one character and 80 another; as UTF-8 they are two U+FFFD too, so
  // the buffer the ANSI reading sizes holds them with the zero unit and nothing more.
  EXPECT_EQ(hex_of(GetParam().to_utf16("\xED\xA0\x80", {})), "FD FF FD FF 00 00");
  // Here four bytes decode as UTF-8 to three U+FFFD units, one per ill-formed part, and all three
  // must be kept along with the terminator.
  EXPECT_EQ(hex_of(GetParam().to_utf16("\xF0\x80\x80\xAD", {})), "FD FF FD FF FD FF 00 00");
}

TEST_P(CodePageSteps, LoseNoCharacterWhereTheAnsiSizeIsTooSmall) {
  // GBK bytes read as UTF-8 decode to more units than their GBK reading.
  const ByteSet units = GetParam().to_utf16(test::gbk("中文"), {});
  // Four GBK bytes make two characters, so the ANSI size is three units. The UTF-8 decoding still
  // yields four U+FFFD, and all four come back as ? at 936.
  EXPECT_EQ(GetParam().from_utf16(units, 936), "????");
  // The euro sign takes one GBK byte but three UTF-8 bytes.
  const ByteSet euros = GetParam().to_utf16("\x80\x80\x80\x80", 936);
  // Four units come back as twelve UTF-8 bytes, three times the unit count, so the output side
  // cannot be sized by the input either.
  EXPECT_EQ(GetParam().from_utf16(euros, 65001),
            "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
}

INSTANTIATE_TEST_SUITE_P(
    BothModules, CodePageSteps,
    ::testing::Values(CodePagePair{"first WinInet module", multibyte_to_utf16, utf16_to_multibyte},
                      CodePagePair{"second WinInet module", multibyte_to_utf16_b,
                                   utf16_to_multibyte_b}));

struct TextCase {
  const char* what;
  std::string_view input;
  std::string_view output;
};

// Both the text and the byte-set forms of the UTF-8-to-GBK conversion run over this table, so they
// must agree on every row, invalid input included.
const TextCase kUtf8ToGbk[] = {
    {"chinese", "\xE4\xB8\xAD", "\xD6\xD0"},
    {"hangul lacks a gbk form", "\xEA\xB0\x80", "?"},
    {"empty", "", ""},
    {"ascii", "Hello, world", "Hello, world"},
    {"an invalid subpart is one question mark",
     "a\xE4\xB8"
     "b",
     "a?b"},
    {"a surrogate's bytes are two question marks", "\xED\xA0\x80", "??"},
    {"gbk taken for utf-8 loses nothing", "\xD6\xD0\xCE\xC4", "????"},
    {"euro sign", "\xE2\x82\xAC", "\x80"},
};

TEST(Utf8TextToGbk, ConvertsThroughUtf16) {
  for (const auto& c : kUtf8ToGbk) {
    EXPECT_EQ(test::hex(utf8_text_to_gbk(GbkText(c.input))), test::hex(c.output)) << c.what;
  }
}

TEST(Utf8BytesToGbk, ConvertsThroughUtf16) {
  for (const auto& c : kUtf8ToGbk) {
    EXPECT_EQ(test::hex(utf8_bytes_to_gbk(bytes_of(c.input))), test::hex(c.output)) << c.what;
  }
  // The explicit length 3 keeps the NUL inside the byte set. Conversion stops there, so only the a
  // remains.
  EXPECT_EQ(utf8_bytes_to_gbk(bytes_of(std::string_view("a\0b", 3))), "a") << "a NUL ends it";
}

// Unlike text_to_utf16_bytes, this appends no zero unit. A four-byte UTF-8 sequence becomes the
// surrogate pair 3D D8 00 DE.
TEST(Utf8BytesToUtf16, GivesExactlyTheUnits) {
  EXPECT_EQ(hex_of(utf8_bytes_to_utf16(bytes_of("\xE4\xB8\xAD"))), "2D 4E");
  EXPECT_EQ(hex_of(utf8_bytes_to_utf16(bytes_of("\xF0\x9F\x98\x80"))), "3D D8 00 DE");
  EXPECT_TRUE(utf8_bytes_to_utf16({}).empty());
}

const TextCase kGbkToUtf8[] = {
    {"chinese", "\xD6\xD0", "\xE4\xB8\xAD"},
    {"empty", "", ""},
    {"ascii", "abc", "abc"},
    {"a text cut after a lead byte ends in a question mark", "\xBF\xB4\xC7", "\xE7\x9C\x8B?"},
    {"euro signs need more than twice their gbk size", "\x80\x80\x80",
     "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
};

TEST(GbkTextToUtf8, ConvertsThroughUtf16) {
  for (const auto& c : kGbkToUtf8) {
    EXPECT_EQ(test::hex(gbk_text_to_utf8(GbkText(c.input))), test::hex(c.output)) << c.what;
  }
  const GbkText chinese = test::gbk("砾岚语音机器人，你好！");
  // The round trip through UTF-8 and back must give the same GBK bytes for ordinary Chinese text
  // with full-width punctuation.
  EXPECT_EQ(utf8_text_to_gbk(gbk_text_to_utf8(chinese)), chinese);
}

}  // namespace
}  // namespace lilan
