/*
 * Tests JSON_PRELUDE_SCRIPT, script source that supplies JSON.parse and JSON.stringify to an
 * engine lacking them. The fixture deletes the engine's own functions and Date.prototype.toJSON
 * before adding the prelude, but first keeps the originals in engine_json, so the fallback's
 * output can be compared with the engine's. Parameterised cases pin down particular stringify and
 * parse behaviour, and a bad-input list checks that every rejection is a SyntaxError whose message
 * is "JSON.parse". Separate tests check that the prelude is pure ASCII and that on the JavaScript
 * engine it keeps the native JSON.
 */
#include "script/json_prelude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/com/com_bridge.h"

namespace lilan {
namespace {

// An engine that lacks the JSON functions when the prelude runs, so the prelude's own
// JSON.parse and JSON.stringify are the ones in use; the engine's are kept to compare with.
class JsonFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::com_object_create(engine, "ScriptControl"));
    // The prelude is run under JScript here; KeepsTheEnginesOwnJson uses the other ProgID with
    // JavaScript.
    platform::com_set_property(engine, "Language", "JScript");
    // The Eval result is true only if both deletions took effect, so a passing SetUp guarantees
    // the prelude's functions are the ones under test.
    ASSERT_TRUE(platform::com_call_bool(
        engine, "Eval",
        "var engine_json = {parse: JSON.parse, stringify: JSON.stringify};"
        "delete JSON.parse; delete JSON.stringify; delete Date.prototype.toJSON;"
        "typeof JSON.parse === 'undefined' && typeof JSON.stringify === 'undefined'"));
    // The prelude must be added after the deletions, otherwise it would find the engine's
    // functions present.
    platform::com_call(engine, "AddCode", JSON_PRELUDE_SCRIPT);
  }

  std::string eval(const std::string& script) {
    // Results come back as text; a JScript true reads "-1" and false reads "0", as the
    // expectations below rely on.
    return platform::com_call_text(engine, "Eval", script);
  }

  platform::ComObject engine;
};

TEST_F(JsonFallbackTest, PreludeSuppliesBothFunctions) {
  EXPECT_EQ(eval("typeof JSON.parse + ' ' + typeof JSON.stringify"), "function function");
  EXPECT_EQ(eval("JSON.parse === engine_json.parse"), "0");
}

// Values written by the fallback as the engine writes them, compactly and indented.
TEST_F(JsonFallbackTest, StringifyAgreesWithTheEngine) {
  // Every sample is written with each of three space arguments, and "i/j" is recorded for any pair
  // where fallback and engine disagree, so an empty join means full agreement.
  eval(
      "var samples = [null, true, 1, -0.5, 1e21, 'a\"b\\\\c\\n\\t', [], {}, [1, [2, {a: 3}]],"
      "  {a: undefined, b: function () {}, c: [undefined, function () {}], d: NaN, e: Infinity},"
      "  {x: new Number(3), y: new String('s'), z: new Boolean(false)}];"
      "var differing = [];"
      "for (var i = 0; i < samples.length; i++) {"
      "  var spaces = [undefined, 2, '--'];"
      "  for (var j = 0; j < spaces.length; j++) {"
      "    if (JSON.stringify(samples[i], null, spaces[j]) !=="
      "        engine_json.stringify(samples[i], null, spaces[j])) differing.push(i + '/' + j);"
      "  }"
      "}");
  EXPECT_EQ(eval("differing.join(',')"), "");
}

struct Expression {
  const char* name;
  const char* script;
  const char* expected;
};

void PrintTo(const Expression& c, std::ostream* out) { *out << c.name; }

class JsonFallbackCase : public JsonFallbackTest,
                         public ::testing::WithParamInterface<Expression> {};

TEST_P(JsonFallbackCase, Evaluates) { EXPECT_EQ(eval(GetParam().script), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Stringify, JsonFallbackCase,
    ::testing::Values(
        Expression{"names pick the members in their order",
                   "JSON.stringify({a: 1, b: 2, c: 3}, ['c', 'a'])", R"({"c":3,"a":1})"},
        Expression{"replacer function",
                   "JSON.stringify({a: 1, b: 2}, function (k, v) {"
                   "  return typeof v === 'number' ? v * 2 : v; })",
                   R"({"a":2,"b":4})"},
        // More than ten blanks: the fallback sets no limit.
        Expression{"indent beyond ten blanks",
                   "JSON.stringify({a: [1]}, null, 12).split('\\n')[1].indexOf('\"')", "12"},
        Expression{"unusual characters as escapes",
                   "JSON.stringify('\\u2028\\u00ad\\u0001\\u007f\\ufff5')",
                   R"("\u2028\u00ad\u0001\u007f\ufff5")"},
        Expression{"short escapes", "JSON.stringify('\\b\\t\\n\\f\\r')", R"("\b\t\n\f\r")"},
        Expression{"date as UTC text", "JSON.stringify(new Date(Date.UTC(2020, 0, 2, 3, 4, 5)))",
                   R"("2020-01-02T03:04:05Z")"},
        Expression{"invalid date as null", "JSON.stringify(new Date(NaN))", "null"},
        Expression{"replacer neither function nor list",
                   "try { JSON.stringify(1, 5); 'no error' } catch (e) {"
                   "  (e instanceof Error) + ' ' + e.message }",
                   "true JSON.stringify"},
        Expression{"cycle throws a TypeError",
                   "var c = {}; c.self = c; try { JSON.stringify(c); 'no error' }"
                   " catch (e) { e instanceof TypeError }",
                   "-1"},
        Expression{"toJSON of plain values", "'x'.toJSON() + (5).toJSON() + true.toJSON()",
                   "x5true"}));

INSTANTIATE_TEST_SUITE_P(
    Parse, JsonFallbackCase,
    ::testing::Values(
        Expression{"nested values",
                   "engine_json.stringify(JSON.parse("
                   "'{\"a\":[1,2,{\"b\":null}],\"c\":\"x\\\\u0041\\\\n\\\\\"\",\"d\":-1.5e3}'))",
                   R"({"a":[1,2,{"b":null}],"c":"xA\n\"","d":-1500})"},
        Expression{"blanks around the values",
                   "engine_json.stringify(JSON.parse(' [ true , false ] '))", "[true,false]"},
        Expression{"string and number alone", "JSON.parse('\"s\"') + JSON.parse('0')", "s0"},
        Expression{"escaped backslash and quote", "JSON.parse('\"a\\\\\\\\\\\\\"b\"')", "a\\\"b"},
        // Long strings: a pattern over the whole string would exhaust the engine's regexp stack.
        Expression{"long string",
                   "JSON.parse('\"' + new Array(100001).join('x') + '\\\\n\"').length", "100001"},
        Expression{"__proto__ as an ordinary member",
                   "Object.getPrototypeOf(JSON.parse('{\"__proto__\":1}')) === Object.prototype",
                   "-1"},
        // The characters written as escapes first come through unchanged inside a string.
        Expression{"escaped characters come through unchanged",
                   "JSON.parse('\"a\\u2028b\\u0000c\\ufeff\"') === 'a\\u2028b\\u0000c\\ufeff'",
                   "-1"},
        Expression{"reviver changes and drops members",
                   "engine_json.stringify(JSON.parse('{\"a\":1,\"b\":[1,2]}', function (k, v) {"
                   "  return typeof v === 'number' ? v + 1 : (k === 'b' ? undefined : v); }))",
                   R"({"a":2})"}));

TEST_F(JsonFallbackTest, ParseRejectsWhatIsNotJson) {
  // Each bad text must throw a SyntaxError whose message is exactly "JSON.parse"; anything else,
  // including a successful parse, puts its index in accepted.
  eval(
      "var bad = ['', ' ', '01', '[1,]', '{\"a\":1,}', \"{'a':1}\", 'undefined', 'canary = 1',"
      "  '\"\\t\"', '[1]x', '{\"a\"}', '1.', '.5', '+1', '\"\\\\x\"', 'nul', '\\ufeff1', '[1'];"
      "var accepted = [];"
      "for (var i = 0; i < bad.length; i++) {"
      "  try { JSON.parse(bad[i]); accepted.push(i); }"
      "  catch (e) { if (!(e instanceof SyntaxError) || e.message !== 'JSON.parse') "
      "accepted.push(i); }"
      "}");
  EXPECT_EQ(eval("accepted.join(',')"), "");
  // The "canary = 1" entry must be rejected without being evaluated.
  EXPECT_EQ(eval("typeof canary"), "undefined");
}

TEST_F(JsonFallbackTest, ObjectsGainTheTwoJsonMethods) {
  EXPECT_EQ(eval("({a: 1}).toJSONString()"), R"({"a":1})");
  EXPECT_EQ(eval("'[7]'.parseJSON()[0]"), "7");
  // The two methods are added to Object.prototype as enumerable members, so a for-in loop lists
  // them after the object's own a.
  EXPECT_EQ(eval("var seen = []; for (var k in {a: 1}) seen.push(k); seen.join(',')"),
            "a,toJSONString,parseJSON");
}

TEST(JsonPrelude, IsAscii) {
  // Every character of the prelude must be below 0x80.
  EXPECT_TRUE(std::all_of(JSON_PRELUDE_SCRIPT.begin(), JSON_PRELUDE_SCRIPT.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

// In the shipped engine the prelude only adds what is missing.
TEST(JsonPrelude, KeepsTheEnginesOwnJson) {
  platform::ComObject engine;
  ASSERT_TRUE(platform::com_object_create(engine, "MSScriptControl.ScriptControl"));
  platform::com_set_property(engine, "Language", "JavaScript");
  // The native function is captured before the prelude runs, so the identity check shows the
  // prelude left it alone.
  platform::com_call(engine, "AddCode", "var engine_parse = JSON.parse;");
  platform::com_call(engine, "AddCode", JSON_PRELUDE_SCRIPT);
  EXPECT_EQ(platform::com_call_text(engine, "Eval", "JSON.parse === engine_parse"), "-1");
  EXPECT_EQ(platform::com_call_text(engine, "Eval", "get__count([1, 2, 3])"), "3");
  // get__count gives an array's length, and -2 for null.
  EXPECT_EQ(platform::com_call_text(engine, "Eval", "get__count(null)"), "-2");
}

}  // namespace
}  // namespace lilan
