/*
 * Tests JsonDocument, the script-engine-backed JSON holder: parse must accept only real JSON, and
 * a rejected text must leave the value null with none of the text run. Values are read back by
 * path with get_text, as plain text or as JSON text. Further tests cover what NUL characters and
 * GBK double-byte text come back as, and how a clone shares one engine with its source. The last
 * group tracks platform::com_init_count to show how init, parse, clone and get_object each move
 * the thread's COM initialisation count, and which tests put it back afterwards.
 */
#include "script/json_document.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/com_init.h"
#include "script_test_support.h"
#include "support/gbk.h"

namespace lilan {
namespace {

using test::gbk;

class JsonDocumentTest : public test::ComThreadTest {
 protected:
  // Every test builds its document here, so the COM count checks below include whatever init
  // itself adds.
  static std::unique_ptr<JsonDocument> make_document() {
    auto document = std::make_unique<JsonDocument>();
    document->init();
    return document;
  }
};

TEST_F(JsonDocumentTest, ReadsTheTokenReply) {
  auto document = make_document();
  ASSERT_TRUE(document->parse(R"({"access_token":"24.abc-def","expires_in":30})"));
  EXPECT_EQ(document->get_text("access_token"), "24.abc-def");
  // A number member still comes back as its text.
  EXPECT_EQ(document->get_text("expires_in"), "30");
  // An absent member gives empty text, not a failure.
  EXPECT_EQ(document->get_text("missing"), "");
}

TEST_F(JsonDocumentTest, FreshDocumentIsAnEmptyObject) {
  EXPECT_EQ(make_document()->to_text(), "{}");
}

struct RejectedText {
  const char* name;
  const char* text;
};

void PrintTo(const RejectedText& c, std::ostream* out) { *out << c.name; }

class JsonDocumentRejects : public JsonDocumentTest,
                            public ::testing::WithParamInterface<RejectedText> {};

// After a rejected parse the value is null rather than the previous or an empty object, and the
// canary global staying undefined shows that nothing in the text was executed.
TEST_P(JsonDocumentRejects, LeavesNullAndRunsNothing) {
  auto document = make_document();
  EXPECT_FALSE(document->parse(GetParam().text));
  EXPECT_EQ(document->to_text(), "null");
  EXPECT_EQ(document->get_text("access_token"), "");
  EXPECT_EQ(test::global_type(*document, "canary"), "undefined");
}

// Most cases are valid script but not JSON; the literal null is rejected too, even though it is
// JSON.
INSTANTIATE_TEST_SUITE_P(
    NotJson, JsonDocumentRejects,
    ::testing::Values(RejectedText{"empty", ""}, RejectedText{"null", "null"},
                      RejectedText{"assignment", "canary=1"},
                      RejectedText{"function call", "(function(){canary=1;return {}})()"},
                      RejectedText{"assignment inside an object", "{a:(canary=1)}"},
                      RejectedText{"text after the object", "{\"a\":1}x"},
                      RejectedText{"single-quoted string", "'x'"}));

TEST_F(JsonDocumentTest, PathsIntoAnArray) {
  auto document = make_document();
  ASSERT_TRUE(document->parse(R"([1,"b"])"));
  EXPECT_EQ(document->get_text("[1]"), "b");
  // The second argument asks for JSON text; for a number it reads the same as plain text.
  EXPECT_EQ(document->get_text("[0]", true), "1");
}

TEST_F(JsonDocumentTest, TextOrJsonOfAMember) {
  auto document = make_document();
  ASSERT_TRUE(document->parse(R"({"a":"x","list":[{"name":"n"}]})"));
  EXPECT_EQ(document->get_text("a"), "x");
  // As JSON text a string keeps its quotes.
  EXPECT_EQ(document->get_text("a", true), "\"x\"");
  EXPECT_EQ(document->get_text("list[0].name"), "n");
  // An empty path names no member and yields empty text.
  EXPECT_EQ(document->get_text(""), "");
}

TEST_F(JsonDocumentTest, StringsKeepWhatTheJsonDenotes) {
  auto document = make_document();
  // 癨 is B0 5C in GBK: its second byte is a backslash.
  const GbkText text = gbk(R"({"a":"back\\slash","b":"it's","c":"line\nbreak\r","d":"癨\"癨"})");
  ASSERT_TRUE(document->parse(text));
  // In C++ this is one backslash: the JSON escape has been decoded.
  EXPECT_EQ(document->get_text("a"), "back\\slash");
  EXPECT_EQ(document->get_text("b"), "it's");
  EXPECT_EQ(document->get_text("c"), "line\nbreak\r");
  EXPECT_EQ(document->get_text("d"), gbk("癨\"癨"));
}

TEST_F(JsonDocumentTest, ATextEndsAtItsFirstNul) {
  auto document = make_document();
  ASSERT_TRUE(document->parse(R"({"a":"before\u0000after","b":["\u0000x"]})"));
  EXPECT_EQ(document->get_text("a"), "before");
  // The string starts with NUL, so its text is empty, both by path and through get_array_item.
  EXPECT_EQ(document->get_text("b[0]"), "");
  EXPECT_EQ(document->get_array_item(0, "b"), "");
  EXPECT_EQ(document->get_text("a", true), "\"before\\u0000after\"") << "JSON names the NUL";
}

TEST_F(JsonDocumentTest, SecondParseReplacesTheDocument) {
  auto document = make_document();
  ASSERT_TRUE(document->parse(R"({"a":1})"));
  // The second parse replaces the first value wholesale instead of merging members into it.
  ASSERT_TRUE(document->parse(R"({"b":2})"));
  EXPECT_EQ(document->get_text("a"), "");
  EXPECT_EQ(document->get_text("b"), "2");
  EXPECT_EQ(document->to_text(), R"({"b":2})");
}

TEST_F(JsonDocumentTest, WithoutScriptControlEverythingFails) {
  // Both ProgIDs of the script control stay unregistered until the end of this scope.
  test::WithoutScriptControl absent;
  auto document = make_document();
  EXPECT_FALSE(document->create_engine());
  EXPECT_FALSE(document->parse(R"({"a":1})"));
  // With no engine the text is empty, unlike the "null" left by a rejected parse.
  EXPECT_EQ(document->to_text(), "");
  EXPECT_EQ(document->get_text("a"), "");
}

TEST_F(JsonDocumentTest, CloneSharesTheEngine) {
  auto source = make_document();
  ASSERT_TRUE(source->parse(R"({"a":1})"));
  auto copy = source->clone();
  source->set_member("b", "x");
  // Each document sees edits made through the other, and the copy keeps working after the source
  // is gone.
  EXPECT_EQ(copy->get_text("b"), "x");
  copy->set_member_number("a", 2);
  EXPECT_EQ(source->get_text("a"), "2");
  source.reset();
  EXPECT_EQ(copy->to_text(), R"({"a":2,"b":"x"})");
}

TEST_F(JsonDocumentTest, FreshDocumentLeavesTheComCountAsItWas) {
  const std::int32_t before = platform::com_init_count();
  auto document = make_document();
  EXPECT_EQ(platform::com_init_count(), before + 1);
  document.reset();
  EXPECT_EQ(platform::com_init_count(), before);
}

TEST_F(JsonDocumentTest, ParsedDocumentLeavesTheComCountOneHigher) {
  const std::int32_t before = platform::com_init_count();
  auto document = make_document();
  document->parse("{}");
  // Parsing raises the count a second time, but destruction lowers it only once, so the test calls
  // CoUninitialize itself to hand later tests the count it started with.
  EXPECT_EQ(platform::com_init_count(), before + 2);
  document.reset();
  EXPECT_EQ(platform::com_init_count(), before + 1);
  win32::CoUninitialize();
}

TEST_F(JsonDocumentTest, CloneUninitialisesWithoutHavingInitialised) {
  const std::int32_t before = platform::com_init_count();
  auto source = make_document();
  auto copy = source->clone();
  // Cloning adds nothing, yet each of the two documents lowers the count when destroyed: before +
  // 1 minus 2 gives before - 1, which CoInitialize then restores.
  EXPECT_EQ(platform::com_init_count(), before + 1);
  copy.reset();
  source.reset();
  EXPECT_EQ(platform::com_init_count(), before - 1);
  win32::CoInitialize(nullptr);
}

TEST_F(JsonDocumentTest, ReturnedObjectBalancesTheComCount) {
  auto document = make_document();
  ASSERT_TRUE(document->parse(R"({"a":{"b":1}})"));
  // The count is taken after parse, so only the returned member object is being measured.
  const std::int32_t before = platform::com_init_count();
  auto member = document->get_object("a");
  EXPECT_EQ(member->get_text("b"), "1");
  member.reset();
  EXPECT_EQ(platform::com_init_count(), before);
}

TEST_F(JsonDocumentTest, DestroyWithoutEngineReleasesNothing) {
  test::WithoutScriptControl absent;
  const std::int32_t before = platform::com_init_count();
  {
    JsonDocument document;
    document.init();
  }
  // Without the script control, init followed by destruction leaves the count where it was.
  EXPECT_EQ(platform::com_init_count(), before);
}

}  // namespace
}  // namespace lilan
