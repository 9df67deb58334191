#include "stand_in_services/json_text.h"

#include <gtest/gtest.h>

namespace lilan::tools {
namespace {

// The synthesis endpoint answers an error for text that is not UTF-8, as the real service
// does, so every ill-formed sequence must be caught.
TEST(JsonTextTest, TellsWellFormedUtf8) {
  struct Case {
    std::string_view what;
    std::string_view text;
    bool utf8;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "hello", true},
      {"two- to four-byte forms", "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80", true},
      {"stray continuation byte", "a\x80", false},
      {"byte never in UTF-8", "\xFF", false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate half", "\xED\xA0\x80", false},
      {"cut-off sequence", "\xE4\xBD", false},
      {"GBK bytes", "\xC4\xE3\xBA\xC3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_utf8(c.text), c.utf8) << c.what;
}

TEST(JsonTextTest, QuotesAndEscapesAString) {
  EXPECT_EQ(json_string("say \"hi\"\\\n\x01\xE4\xBD\xA0"),
            "\"say \\\"hi\\\"\\\\\\u000a\\u0001\xE4\xBD\xA0\"");
}

}  // namespace
}  // namespace lilan::tools
