// Received texts are data: whatever they hold, handing them to the document runs none of it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "platform/gbk_utf16.h"
#include "script/json_document.h"
#include "script_test_support.h"

namespace lilan {
namespace {

// Pieces that end a string literal, a comment, a script block or a call, escape the next
// character, or run code; 癨 (B0 5C) and the lead byte 81 with 5C hide a backslash in a
// double-byte character.
constexpr std::array<std::string_view, 34> kPieces = {"'",
                                                      "\"",
                                                      "\\",
                                                      "\\\\",
                                                      "\xB0\x5C",
                                                      "\x81\x5C",
                                                      "\xB0\x5C'",
                                                      "\xD6\xD0",  // 中
                                                      "\n",
                                                      "\r",
                                                      "\r\n",
                                                      "\t",
                                                      "\x01",
                                                      "*/",
                                                      "/*",
                                                      "//",
                                                      "</script>",
                                                      "<script>",
                                                      ")",
                                                      "))",
                                                      "}",
                                                      "]",
                                                      ";",
                                                      "canary=1",
                                                      "canary=1;//",
                                                      "');canary=1;('",
                                                      "\");canary=1;(\"",
                                                      "'+(canary=1)+'",
                                                      "\\u0027",
                                                      "\\x27",
                                                      "\\'",
                                                      "eval('canary=1')",
                                                      "{\"a\":",
                                                      "x"};

std::string random_text(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> count(0, 12);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) {
    text += kPieces[piece(random)];
  }
  return text;
}

// JSON text of a string: only the quote, the backslash and control bytes need escapes.
std::string json_string(std::string_view text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
      json.append(text.substr(i++, 2));
    } else if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
    } else if (byte < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else {
      json += static_cast<char>(byte);
    }
  }
  return json + "\"";
}

class JsonSecurityTest : public test::ComThreadTest {
 protected:
  void SetUp() override {
    ComThreadTest::SetUp();
    document.init();
  }

  JsonDocument document;
};

// One engine for all stores keeps the run short; each store's text is the engine's only input.
TEST_F(JsonSecurityTest, StoredValuesAreDataAndReadBackExactly) {
  constexpr int kTexts = 100000;
  std::mt19937 random(20240611);
  for (int i = 0; i < kTexts; ++i) {
    const std::string text = random_text(random);
    document.clear();
    document.set_member("s", text);
    ASSERT_EQ(document.get_text("s"), text) << "text " << i;
    document.set_member_json("j", text);
    document.assign(json_string(text), true);
    ASSERT_EQ(document.get_text("valueOf()"), text) << "text " << i;
    ASSERT_EQ(test::global_type(document, "canary"), "undefined") << "text " << i;
  }
}

// Every parse starts a new engine, so fewer texts go through it; the texts are the same kind.
TEST_F(JsonSecurityTest, ParsedTextsAreDataAndReadBackExactly) {
  constexpr int kTexts = 2000;
  std::mt19937 random(20240612);
  for (int i = 0; i < kTexts; ++i) {
    const std::string text = random_text(random);
    document.parse(text);
    ASSERT_EQ(test::global_type(document, "canary"), "undefined") << "text " << i;
    ASSERT_TRUE(document.parse("{\"v\":" + json_string(text) + "}"));
    ASSERT_EQ(document.get_text("v"), text) << "text " << i;
  }
}

// A lead byte without a valid second byte never pairs with an escape's backslash.
TEST_F(JsonSecurityTest, BrokenDoubleByteCharactersCannotFreeAQuote) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (const char* tail : {"'", "\\", "\\'", "\n"}) {
      const std::string text = std::string(1, static_cast<char>(lead)) + tail + ";canary=1;//";
      document.set_member("s", text);
      document.assign(text, true);
      document.parse(text);
      ASSERT_EQ(test::global_type(document, "canary"), "undefined") << lead;
    }
  }
}

// The literal keeps a double-byte character whole; that is safe only while the conversion
// reads every lead byte and second byte as one character, never as a quote or a backslash.
TEST(ScriptStringLiteral, DoubleByteCharactersConvertWhole) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) {
        continue;
      }
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string converted = platform::gbk_to_utf16(pair + "'");
      ASSERT_EQ(converted.size(), 2u) << lead << " " << trail;
      ASSERT_EQ(converted[1], u'\'') << lead << " " << trail;
    }
  }
}

struct LiteralCase {
  const char* name;
  const char* text;
  const char* literal;
};

void PrintTo(const LiteralCase& c, std::ostream* out) { *out << c.name; }

class ScriptStringLiteralCase : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ScriptStringLiteralCase, Escapes) {
  EXPECT_EQ(script_string_literal(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    Literals, ScriptStringLiteralCase,
    ::testing::Values(LiteralCase{"empty", "", "''"}, LiteralCase{"single quote", "a'b", "'a\\'b'"},
                      LiteralCase{"backslash", "\\", "'\\\\'"},
                      LiteralCase{"control characters", "\r\n\t\x1f", "'\\r\\n\\u0009\\u001f'"},
                      LiteralCase{"double quote and comment start", "\"/*", "'\"/*'"},
                      LiteralCase{"double-byte character ending in a backslash byte", "\xB0\x5C'",
                                  "'\xB0\x5C\\''"},
                      LiteralCase{"lead byte before a quote", "\x81'", "'?\\''"},
                      LiteralCase{"lead byte at the end", "x\xFE", "'x?'"},
                      LiteralCase{"bytes that lead nothing", "\x80\xFF", "'\x80\xFF'"}));

}  // namespace
}  // namespace lilan
