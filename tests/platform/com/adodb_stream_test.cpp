/*
 * Checks the ADODB.Stream object reached through the COM bridge: bytes written in binary mode are
 * read back as text decoded from a named charset into GBK. decode replays the program's call
 * sequence, and the parameterised suite runs it over several charset spellings of one text. The
 * remaining tests cover the stream's state rules: the type changes only at position 0, the
 * position cannot pass the end, and calls made before Open yield nothing.
 */
#include "platform/com/adodb_stream.h"

#include <gtest/gtest.h>

#include "platform/com/com_bridge.h"
#include "support/bytes.h"
#include "support/gbk.h"

namespace lilan::platform {
namespace {

using test::bytes_of;

// The stream sequence the program runs to decode a page.
std::string decode(const ByteSet& bytes, const std::string& charset) {
  ComObject stream;
  EXPECT_TRUE(com_object_create(stream, "ADODB.Stream"));
  // Type 1 is binary, so Write accepts the bytes; Mode 3 is set before Open.
  com_set_property(stream, "Type", 1);
  com_set_property(stream, "Mode", 3);
  com_call(stream, "Open");
  com_call(stream, "Write", bytes);
  // Rewinding has to come first because the type may change only at position 0, as
  // ReadsFromThePosition shows.
  com_set_property(stream, "Position", 0);
  com_set_property(stream, "Type", 2);
  com_set_property(stream, "Charset", charset);
  // Reads from the current position to the end, decoded from the charset; an unknown charset gives
  // an empty string.
  std::string text = com_call_text(stream, "ReadText");
  com_call(stream, "Close");
  return text;
}

struct CharsetCase {
  const char* name;
  const char* charset;
  std::string bytes;
};

void PrintTo(const CharsetCase& c, std::ostream* out) { *out << c.name; }

class StreamCharsets : public testing::TestWithParam<CharsetCase> {};

TEST_P(StreamCharsets, DecodeToTheSameText) {
  // Every case must decode to the same GBK text, whatever encoding or byte order mark it starts
  // from.
  EXPECT_EQ(decode(bytes_of(GetParam().bytes), GetParam().charset), test::gbk("中文 ok"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, StreamCharsets,
    testing::Values(CharsetCase{"utf-8", "utf-8", "\xE4\xB8\xAD\xE6\x96\x87 ok"},
                    CharsetCase{"UTF8", "UTF8", "\xE4\xB8\xAD\xE6\x96\x87 ok"},
                    CharsetCase{"utf-8 after a byte order mark", "utf-8",
                                "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87 ok"},
                    CharsetCase{"GBK", "GBK", "\xD6\xD0\xCE\xC4 ok"},
                    CharsetCase{"GB2312", "GB2312", "\xD6\xD0\xCE\xC4 ok"},
                    CharsetCase{"big5", "big5", "\xA4\xA4\xA4\xE5 ok"},
                    CharsetCase{"utf-16le", "utf-16le",
                                std::string("\x2D\x4E\x87\x65 \0o\0k\0", 10)}));

// GB2312 pages use GBK's further characters: 癨 (B0 5C) and 丂 (81 40) come through whole.
TEST(AdodbStream, Gb2312ReadsAsGbk) {
  // Each of these names is taken as GB2312 and read with GBK's wider table.
  for (const char* name : {"GB2312", "gb2312", "EUC-CN", "csGB2312"}) {
    EXPECT_EQ(decode(bytes_of("\xB0\x5C\x81\x40\xD6\xD0"), name), test::gbk("癨丂中")) << name;
  }
}

TEST(AdodbStream, UnknownCharsetFails) {
  EXPECT_EQ(decode(bytes_of("abc"), "no-such-charset"), "");
  EXPECT_EQ(decode(bytes_of("abc"), ""), "");
  // A name carrying parameters or a path prefix is not accepted as a charset name and fails like
  // an unknown one.
  EXPECT_EQ(decode(bytes_of("abc"), "utf-8,version=1"), "");
  EXPECT_EQ(decode(bytes_of("abc"), "icudt72l/utf-8"), "");
}

TEST(AdodbStream, ReadsFromThePosition) {
  ComObject stream;
  ASSERT_TRUE(com_object_create(stream, "Adodb.Stream"));
  EXPECT_TRUE(com_set_property(stream, "Type", 1));
  com_call(stream, "Open");
  com_call(stream, "Write", bytes_of("abc"));
  // After writing three bytes, the position sits at the end.
  EXPECT_EQ(com_get_number_property(stream, "Position"), 3);
  EXPECT_FALSE(com_set_property(stream, "Type", 2)) << "only at the start";
  EXPECT_FALSE(com_set_property(stream, "Position", 4));
  EXPECT_TRUE(com_set_property(stream, "Position", 0));
  EXPECT_TRUE(com_set_property(stream, "Type", 2));
  EXPECT_TRUE(com_set_property(stream, "Charset", "us-ascii"));
  // In text mode the position still counts bytes, so reading from 1 skips the a.
  EXPECT_TRUE(com_set_property(stream, "Position", 1));
  EXPECT_EQ(com_call_text(stream, "ReadText"), "bc");
}

TEST(AdodbStream, CallsOutOfOrderFail) {
  ComObject stream;
  ASSERT_TRUE(com_object_create(stream, "Adodb.Stream"));
  // Before Open, Write returns an empty variant and Position cannot be set.
  EXPECT_TRUE(com_call_variant(stream, "Write", bytes_of("x")).is_empty());
  EXPECT_FALSE(com_set_property(stream, "Position", 0));
  com_set_property(stream, "Charset", "utf-8");
  EXPECT_EQ(com_call_text(stream, "ReadText"), "");
  com_call(stream, "Open");
  // With no Type set, the opened stream is text (2), so it refuses bytes.
  EXPECT_EQ(com_get_text_property(stream, "Type"), "2");
  EXPECT_EQ(com_call_text(stream, "Write", bytes_of("x")), "") << "a text stream takes no bytes";
  EXPECT_EQ(com_call_text(stream, "ReadText"), "");
}

}  // namespace
}  // namespace lilan::platform
