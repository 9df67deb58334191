/*
 * Tests JsonDocument's member, number, type, array and copy operations in a fixture that runs on a
 * COM thread and initialises a fresh document in SetUp. Paths use dots and brackets, for example
 * "b[1].c", and an empty path means the document itself. The names helper collects member names
 * into a TextArray; each listing ends with the "toJSONString" and "parseJSON" entries after the
 * document's own members. The last test removes the script control and checks that every operation
 * then returns its empty or zero result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/json_document.h"
#include "script_test_support.h"
#include "text/text_array.h"

namespace lilan {
namespace {

class JsonOperationsTest : public test::ComThreadTest {
 protected:
  void SetUp() override {
    ComThreadTest::SetUp();
    document.init();
  }

  void load(const char* json) { ASSERT_TRUE(document.parse(json)) << json; }

  // The array starts with "stale", and no expected result contains it, so member_names replaces
  // the array's contents rather than appending to them.
  std::vector<GbkText> names(OptionalArg<GbkText> path = {}) {
    TextArray found;
    found.append("stale");
    document.member_names(&found, path);
    return found.items();
  }

  JsonDocument document;
};

TEST_F(JsonOperationsTest, SetMemberStoresTheTextExactly) {
  // Quotes, a backslash, control characters and line breaks must all come back byte for byte.
  const GbkText value = "it's a \\ back\nslash\r\t\x01 \"q\"";
  document.set_member("a", value);
  EXPECT_TRUE(document.has_member("a"));
  EXPECT_EQ(document.get_text("a"), value);
}

TEST_F(JsonOperationsTest, SetMemberAsScriptReadsJson) {
  // With the script flag set, empty text becomes an empty object.
  document.set_member("a", "", true);
  EXPECT_EQ(document.get_member_json("a"), "{}");
  document.set_member("b", "[1,{\"c\":2}]", true);
  EXPECT_EQ(document.get_text("b[1].c"), "2");
}

TEST_F(JsonOperationsTest, SetMemberJsonKeepsTheMemberOnBadJson) {
  document.set_member("a", "x");
  // Empty or non-JSON text leaves the old value in place. The "canary" global staying undefined
  // shows the bad text was never run as script.
  document.set_member_json("a", "");
  EXPECT_EQ(document.get_text("a"), "x");
  document.set_member_json("a", "(canary=1)");
  EXPECT_EQ(document.get_text("a"), "x");
  document.set_member_json("a", "{\"n\":[true]}");
  EXPECT_EQ(document.get_member_json("a"), "{\"n\":[true]}");
  EXPECT_EQ(test::global_type(document, "canary"), "undefined");
}

TEST_F(JsonOperationsTest, HasMemberSeesZeroAndEmptyButNotNull) {
  // Zero and "" count as present; null counts as absent, just like a missing member.
  load(R"({"zero":0,"empty":"","nothing":null})");
  EXPECT_TRUE(document.has_member("zero"));
  EXPECT_TRUE(document.has_member("empty"));
  EXPECT_FALSE(document.has_member("nothing"));
  EXPECT_FALSE(document.has_member("absent"));
}

TEST_F(JsonOperationsTest, GetNumberReadsNumericStrings) {
  load(R"({"n":2.5,"s":"42","t":"abc"})");
  EXPECT_EQ(document.get_number("n"), 2.5);
  // A numeric string converts to its number; a non-numeric string reads as 0.
  EXPECT_EQ(document.get_number("s"), 42);
  EXPECT_EQ(document.get_number("t"), 0);
  document.set_member_number("m", -7.25);
  EXPECT_EQ(document.get_number("m"), -7.25);
}

TEST_F(JsonOperationsTest, CountsAndNamesMembers) {
  load(R"({"a":1,"b":2})");
  EXPECT_EQ(document.count_members(), 2);
  EXPECT_EQ(names(), (std::vector<GbkText>{"a", "b", "toJSONString", "parseJSON"}));
  document.clear();
  EXPECT_EQ(document.count_members(), 0);
  EXPECT_EQ(names(), (std::vector<GbkText>{"toJSONString", "parseJSON"}));
}

TEST_F(JsonOperationsTest, MissingTargetCountsMinusTwoAndHasNoNames) {
  // A missing member counts as -2, but a path one level below it counts as 0.
  EXPECT_EQ(document.count_members("missing"), -2);
  EXPECT_TRUE(names("missing").empty());
  EXPECT_EQ(document.count_members("missing.deeper"), 0);
  EXPECT_TRUE(names("missing.deeper").empty());
}

TEST_F(JsonOperationsTest, NamesOfAnArrayAndACommaInAName) {
  load(R"({"list":[7,8],"x,y":1})");
  EXPECT_EQ(names("list"), (std::vector<GbkText>{"0", "1", "toJSONString", "parseJSON"}));
  // A name containing a comma comes back split into two entries, "x" and "y".
  EXPECT_EQ(names(), (std::vector<GbkText>{"list", "x", "y", "toJSONString", "parseJSON"}));
  EXPECT_EQ(document.count_members("list"), 2);
}

struct TypeCase {
  const char* name;
  const char* json;
  const char* path;
  std::int32_t type;
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }

// Reuses the fixture's document and helpers for each parameter case.
class MemberTypeTest : public JsonOperationsTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(MemberTypeTest, ClassifiesTheTarget) {
  load(GetParam().json);
  EXPECT_EQ(document.member_type(GbkText(GetParam().path)), GetParam().type);
}

// Note that true classifies as an object and null as no type.
INSTANTIATE_TEST_SUITE_P(
    Types, MemberTypeTest,
    ::testing::Values(TypeCase{"the document itself", "{}", "", JSON_TYPE_OBJECT},
                      TypeCase{"missing member", "{}", "a", JSON_TYPE_NONE},
                      TypeCase{"null member", R"({"a":null})", "a", JSON_TYPE_NONE},
                      TypeCase{"true member", R"({"a":true})", "a", JSON_TYPE_OBJECT},
                      TypeCase{"string member", R"({"a":"s"})", "a", JSON_TYPE_STRING},
                      TypeCase{"number member", R"({"a":1})", "a", JSON_TYPE_NUMBER},
                      TypeCase{"array member", R"({"a":[]})", "a", JSON_TYPE_ARRAY},
                      TypeCase{"array document", "[1]", "", JSON_TYPE_ARRAY},
                      TypeCase{"below a missing member", "{}", "a.b", JSON_TYPE_NONE}));

TEST_F(JsonOperationsTest, ResetAs) {
  document.reset_as(JSON_TYPE_ARRAY);
  EXPECT_EQ(document.to_text(), "[]");
  document.reset_as(JSON_TYPE_STRING);
  // String, number and the out-of-range 99 leave the document unchanged; only JSON_TYPE_NONE
  // resets it to an empty object.
  EXPECT_EQ(document.to_text(), "[]");
  document.reset_as(JSON_TYPE_NUMBER);
  document.reset_as(99);
  EXPECT_EQ(document.to_text(), "[]");
  document.reset_as(JSON_TYPE_NONE);
  EXPECT_EQ(document.to_text(), "{}");
}

TEST_F(JsonOperationsTest, PushTurnsTheTargetIntoAnArray) {
  // With no path the document itself is the target, so the empty object becomes an array.
  document.push("x");
  document.push("5", {}, true);
  EXPECT_EQ(document.to_text(), R"(["x",5])");
  document.reset_as(JSON_TYPE_OBJECT);
  document.push("a", GbkText("list"));
  EXPECT_EQ(document.to_text(), R"({"list":["a"]})");
  // The target becomes an array before the value is read, so bad JSON leaves it empty.
  document.push("not json", GbkText("other"), true);
  EXPECT_EQ(document.to_text(), R"({"list":["a"],"other":[]})");
}

TEST_F(JsonOperationsTest, ArrayItems) {
  load(R"([{"a":1},"s"])");
  EXPECT_EQ(document.get_array_item(1), "s");
  EXPECT_EQ(document.get_array_item(0, {}, true), R"({"a":1})");
  // Index 5 is past the end and reads as "".
  EXPECT_EQ(document.get_array_item(5), "");
  document.set_array_item(3, "x");
  // Setting index 3 on a two-item array pads index 2 with null.
  EXPECT_EQ(document.to_text(), R"([{"a":1},"s",null,"x"])");
  document.set_array_item(2, "[true]", true);
  // -1 removes the last item.
  document.remove_array_item(-1);
  EXPECT_EQ(document.to_text(), R"([{"a":1},"s",[true]])");
}

TEST_F(JsonOperationsTest, RemoveArrayItemOnAnObjectChangesNothing) {
  load(R"({"a":1})");
  document.remove_array_item(-1);
  EXPECT_EQ(document.to_text(), R"({"a":1})");
}

TEST_F(JsonOperationsTest, AssignReplacesTheDocument) {
  document.assign("text");
  EXPECT_EQ(document.to_text(), R"("text")");
  document.assign(R"({"k":[1]})", true);
  EXPECT_EQ(document.get_text("k", true), "[1]");
}

TEST_F(JsonOperationsTest, GetObjectReturnsAnIndependentCopy) {
  load(R"({"a":{"b":1}})");
  auto copy = document.get_object("a");
  // Changes to the copy do not reach the document, and clearing the document does not reach the
  // copy.
  copy->set_member_number("b", 2);
  EXPECT_EQ(document.get_text("a.b"), "1");
  document.clear();
  EXPECT_EQ(copy->to_text(), R"({"b":2})");
}

TEST_F(JsonOperationsTest, GetArrayObjectBeyondTheEndIsNull) {
  load(R"([{"a":1}])");
  EXPECT_EQ(document.get_array_object(0)->to_text(), R"({"a":1})");
  // An index past the end yields a document whose text is "null".
  EXPECT_EQ(document.get_array_object(5)->to_text(), "null");
}

TEST_F(JsonOperationsTest, LeadingBracketPathFailsOutsideGetTextAndGetObject) {
  load(R"([[1,2]])");
  // A path that starts with a bracket only works for get_object; the other calls return their
  // empty or zero results.
  EXPECT_EQ(document.get_object("[0]")->to_text(), "[1,2]");
  EXPECT_EQ(document.count_members(GbkText("[0]")), 0);
  EXPECT_EQ(document.get_array_item(1, GbkText("[0]")), "");
  EXPECT_EQ(document.member_type(GbkText("[0]")), JSON_TYPE_NONE);
  EXPECT_TRUE(names("[0]").empty());
}

TEST_F(JsonOperationsTest, WithoutEngineEveryOperationFails) {
  // The engine is absent for this object's lifetime.
  test::WithoutScriptControl absent;
  JsonDocument bare;
  bare.init();
  bare.set_member("a", "x");
  EXPECT_FALSE(bare.has_member("a"));
  EXPECT_EQ(bare.get_number("a"), 0);
  EXPECT_EQ(bare.count_members(), 0);
  EXPECT_EQ(bare.member_type(), JSON_TYPE_NONE);
  // An object taken from an engineless document has empty text, not "null".
  EXPECT_EQ(bare.get_object("a")->to_text(), "");
  TextArray found;
  bare.member_names(&found);
  EXPECT_EQ(found.count(), 0);
}

}  // namespace
}  // namespace lilan
