/*
 * Tests the script control component, which runs JavaScript through the bridge. AddCode runs
 * statements for their effects; Eval returns the value of the last expression as a Variant. Script
 * objects that come back can be used as components. The fixture creates one control and sets its
 * language before each test, because Eval gives nothing until a language is set. The tests cover
 * value kinds, exact text round trips between GBK and UTF-16, object identity, engine lifetime,
 * heap release and separation between engines.
 */
#include "platform/com/script_control.h"

#include <gtest/gtest.h>

#include "platform/com/com_bridge.h"
#include "support/gbk.h"

namespace lilan::platform {
namespace {

class ScriptControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(com_object_create(engine_, "MSScriptControl.ScriptControl"));
    ASSERT_TRUE(com_set_property(engine_, "Language", "JavaScript"));
  }

  ComObject engine_;
};

TEST(ScriptControl, BothProgIdsAndBothLanguageNamesWork) {
  ComObject engine;
  ASSERT_TRUE(com_object_create(engine, "ScriptControl"));
  EXPECT_EQ(com_call_text(engine, "Eval", "1+1"), "") << "no language chosen yet";
  // Only the JavaScript names are accepted; "VBScript" is refused.
  EXPECT_FALSE(com_set_property(engine, "Language", "VBScript"));
  EXPECT_TRUE(com_set_property(engine, "Language", "JScript"));
  EXPECT_EQ(com_get_text_property(engine, "Language"), "JScript");
  EXPECT_EQ(com_call_text(engine, "Eval", "1+1"), "2");
}

TEST_F(ScriptControlTest, AddCodeDefinesGlobalsAndFailsOnErrors) {
  com_call(engine_, "AddCode", "var n = 4; function twice(x) { return 2 * x; }");
  EXPECT_EQ(com_call_number(engine_, "Eval", "twice(n)"), 8);
  // AddCode returns an empty variant even when the code runs.
  EXPECT_TRUE(com_call_variant(engine_, "AddCode", "var m = 1").is_empty());
  // A failed AddCode shows only in the status, so the script's effects tell.
  com_call(engine_, "AddCode", "m = 2; throw new Error('x'); m = 3;");
  // The statement before the throw ran and the one after it did not, so m is 2.
  EXPECT_EQ(com_call_number(engine_, "Eval", "m"), 2);
  com_call(engine_, "AddCode", "m = 5; )");
  // A syntax error runs none of the code, so m keeps its value 2.
  EXPECT_EQ(com_call_number(engine_, "Eval", "m"), 2);
}

TEST_F(ScriptControlTest, EvalGivesTheLastExpressionAndKeepsItsVars) {
  EXPECT_EQ(com_call_text(engine_, "Eval", "var a = 1; a + 1; if (a) { 'last'; }"), "last");
  // A var statement has no value, so the result is Empty, but da is still defined for later Evals.
  EXPECT_TRUE(com_call_variant(engine_, "Eval", "var da={}").is_empty());
  EXPECT_EQ(com_call_text(engine_, "Eval", "typeof da + a"), "object1");
  // A syntax error and a runtime error both come back as empty text.
  EXPECT_EQ(com_call_text(engine_, "Eval", "da."), "");
  EXPECT_EQ(com_call_text(engine_, "Eval", "null.x"), "");
  // Reading an undefined name fails, and the boolean helper turns the failure into false.
  EXPECT_FALSE(com_call_bool(engine_, "Eval", "undefinedName"));
}

struct ValueCase {
  const char* name;
  const char* script;
  Variant::Kind kind;
  const char* text;
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

// Combines the fixture's ready engine with one ValueCase per instance.
class ScriptValues : public ScriptControlTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(ScriptValues, ComeBackAsVariants) {
  const Variant value = com_call_variant(engine_, "Eval", GetParam().script);
  EXPECT_EQ(value.kind(), GetParam().kind);
  EXPECT_EQ(variant_to_text(value), GetParam().text);
}

// Integers that fit in 32 bits come back as Int32 and larger ones as Double. true is Bool with
// text "-1". Arrays are Objects whose text comes from the script's own toString, and a toString
// that throws gives "".
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptValues,
    testing::Values(ValueCase{"string", "'s'", Variant::Kind::String, "s"},
                    ValueCase{"integer", "30", Variant::Kind::Int32, "30"},
                    ValueCase{"integer beyond 32 bits", "-2147483649", Variant::Kind::Double,
                              "-2147483649"},
                    ValueCase{"fraction", "0.1 + 0.2", Variant::Kind::Double, "0.3"},
                    ValueCase{"boolean", "true", Variant::Kind::Bool, "-1"},
                    ValueCase{"null", "null", Variant::Kind::Null, ""},
                    ValueCase{"undefined", "undefined", Variant::Kind::Empty, ""},
                    ValueCase{"object", "({})", Variant::Kind::Object, "[object Object]"},
                    ValueCase{"array", "[1, 'b']", Variant::Kind::Object, "1,b"},
                    ValueCase{"object whose text throws", "({toString: function () { throw 1; }})",
                              Variant::Kind::Object, ""}));

TEST_F(ScriptControlTest, TextsRoundTripExactly) {
  // Quotes, backslash and CRLF in the text would show any escaping that happened as the text
  // crossed into the script.
  const std::string text =
      test::gbk("中文 '单' \"双\" \\ 反斜杠\r\n") + "\x95\x5C";  // 昞 ends in a backslash byte
  com_call(engine_, "AddCode", "function same(s) { return s; }");
  // The global object fetched with Eval("this") lets functions added by AddCode be called as its
  // members.
  const ComObject global = com_call_object(engine_, "Eval", "this");
  EXPECT_EQ(com_call_text(global, "same", text), text);
  // A length of 2 shows the GBK source reaches the engine as two UTF-16 units, not four bytes.
  EXPECT_EQ(com_call_number(engine_, "Eval", test::gbk("'中文'.length")), 2);
}

TEST_F(ScriptControlTest, CharactersOutsideTheBmpAreTwoUnits) {
  const Variant emoji = com_call_variant(engine_, "Eval", "'\\ud83d\\ude00'");
  ASSERT_NE(emoji.as_string(), nullptr);
  EXPECT_EQ(*emoji.as_string(), u"\U0001F600");
  const ComObject global = com_call_object(engine_, "Eval", "this");
  com_call(engine_, "AddCode", "function describe(s) { return s.length + ':' + s.charCodeAt(1); }");
  // 56832 is 0xDE00, the low surrogate half, so the emoji arrives as two units.
  EXPECT_EQ(com_call_text(global, "describe", Variant(std::u16string(u"\U0001F600"))), "2:56832");
}

TEST_F(ScriptControlTest, ObjectsAreUsableThroughTheBridge) {
  ComObject object = com_call_object(
      engine_, "Eval", "var o = {a: 'x', n: 2, add: function (k) { return this.n + k; }}; o");
  ASSERT_FALSE(com_object_is_empty(object));
  EXPECT_EQ(com_get_text_property(object, "a"), "x");
  EXPECT_EQ(com_call_number(object, "add", 3), 5);
  EXPECT_TRUE(com_set_property(object, "a", "y"));
  EXPECT_EQ(com_call_text(engine_, "Eval", "o.a"), "y");
  EXPECT_EQ(com_call_text(object, "missing"), "");
  // An object handed back in is the same script object.
  com_call(engine_, "AddCode", "function isO(x) { return x === o; }");
  const ComObject global = com_call_object(engine_, "Eval", "this");
  EXPECT_TRUE(com_call_bool(global, "isO", object));
}

TEST_F(ScriptControlTest, ObjectsKeepTheEngineAlive) {
  ComObject object = com_call_object(engine_, "Eval", "({v: 'kept'})");
  // Clearing the engine's holder must not end the engine while an object from it is still held.
  com_object_clear(engine_);
  EXPECT_EQ(com_get_text_property(object, "v"), "kept");
}

TEST_F(ScriptControlTest, ReleasedObjectsLeaveTheHeap) {
  com_call(engine_, "Eval", "1");
  // Measured after one Eval, so allocations made by the first evaluation are already in the
  // baseline.
  const std::size_t before = script_control_heap_bytes(engine_);
  for (int i = 0; i < 1000; ++i) com_call(engine_, "Eval", "({})");
  com_call(engine_, "AddCode", "Duktape.gc()");
  // 1000 discarded objects must be collected back to within 4096 bytes of the baseline.
  EXPECT_LT(script_control_heap_bytes(engine_), before + 4096);
}

TEST(ScriptControl, EnginesAreSeparate) {
  ComObject first, second;
  ASSERT_TRUE(com_object_create(first, "ScriptControl"));
  ASSERT_TRUE(com_object_create(second, "ScriptControl"));
  com_set_property(first, "Language", "JScript");
  com_set_property(second, "Language", "JScript");
  com_call(first, "AddCode", "var only = 1");
  // A global added to one engine is invisible in the other.
  EXPECT_EQ(com_call_text(second, "Eval", "typeof only"), "undefined");
  EXPECT_GT(script_control_heap_bytes(first), 0u);
  EXPECT_LT(script_control_heap_bytes(first), 1024u * 1024u);
}

}  // namespace
}  // namespace lilan::platform
