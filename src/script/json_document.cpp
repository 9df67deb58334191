/*
 * Keeps a JSON value as a global variable inside a COM script engine and carries out each
 * operation by building a JavaScript text and running it with AddCode or Eval. Caller text enters
 * scripts as a value only through script_string_literal, while paths and member names are spliced
 * in as script code after the variable name. Sub-documents are made by stringifying a part in this
 * engine and parsing that text into a fresh document. init must run first, since it sets the
 * variable name that every built script uses and creates the engine.
 */
#include "script/json_document.h"

#include <cstdio>

#include "platform/com/com_bridge.h"
#include "platform/com_init.h"
#include "platform/gbk_bytes.h"
#include "script/json_prelude.h"
#include "text/text_ops.h"
#include "text/value_conversion.h"

namespace lilan {

namespace {

using platform::is_gbk_lead_byte;
using platform::is_gbk_trail_byte;

void append_escaped_byte(GbkText& literal, unsigned char byte) {
  switch (byte) {
    case '\\':
      literal += "\\\\";
      return;
    case '\'':
      literal += "\\'";
      return;
    case '\r':
      literal += "\\r";
      return;
    case '\n':
      literal += "\\n";
      return;
    default:
      break;
  }
  if (byte < 0x20) {
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u00%02x", byte);
    literal += escape;
  } else {
    literal += static_cast<char>(byte);
  }
}

GbkText path_or_empty(const OptionalArg<GbkText>& path) { return path.value_or(GbkText{}); }

}  // namespace

// Produces a single-quoted script literal: "a'b" becomes 'a\'b'. A lead byte with a valid second
// byte is copied as a pair without escaping, so a second byte equal to a backslash or quote stays
// part of its character.
GbkText script_string_literal(std::string_view text) {
  GbkText literal = "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!is_gbk_lead_byte(byte)) {
      append_escaped_byte(literal, byte);
    } else if (i + 1 < text.size() && is_gbk_trail_byte(text[i + 1])) {
      literal.append(text.substr(i, 2));
      ++i;
    } else {
      // A lead byte without its second byte is no character; copied raw, the code-page
      // conversion could pair it with the escape's backslash and free the quote after it.
      literal += '?';
    }
  }
  literal += '\'';
  return literal;
}

JsonDocument::~JsonDocument() {
  destroy();
  platform::com_object_clear(script_control);
}

// The copy skips init; it takes the engine through com_object_copy and the same variable name, so
// its scripts name the same variable.
std::unique_ptr<JsonDocument> JsonDocument::clone() const {
  auto copy = std::make_unique<JsonDocument>();
  platform::com_object_copy(copy->script_control, script_control);
  copy->variable_name = variable_name;
  return copy;
}

void JsonDocument::init() {
  variable_name = JSON_VARIABLE_NAME;
  create_engine();
}

void JsonDocument::destroy() {
  platform::com_object_clear(script_control);
  win32::CoUninitialize();
}

// Tries the first ProgID, then the second, each with the language name it is set with. The prelude
// is added before the variable is declared as an empty object; fails only when neither object can
// be created.
bool JsonDocument::create_engine() {
  win32::CoInitialize(nullptr);
  if (platform::com_object_create(script_control, "MSScriptControl.ScriptControl")) {
    platform::com_set_property(script_control, "Language", "JavaScript");
  } else if (platform::com_object_create(script_control, "ScriptControl")) {
    platform::com_set_property(script_control, "Language", "JScript");
  } else {
    return false;
  }
  platform::com_call_number(script_control, "AddCode", JSON_PRELUDE_SCRIPT);
  platform::com_call_number(script_control, "Eval", text_concat("var ", variable_name, "={}"));
  return true;
}

bool JsonDocument::parse(const GbkText& text) {
  if (!create_engine()) {
    return false;
  }
  // Setting the variable to null first means a text that does not parse leaves null behind, and
  // the final check then returns false.
  platform::com_call_number(script_control, "Eval", text_concat("var ", variable_name, "=null"));
  platform::com_call_number(
      script_control, "AddCode",
      text_concat("var ", variable_name, "=", "JSON.parse(", script_string_literal(text), ")"));
  return platform::com_call_bool(script_control, "Eval", text_concat("null !=", variable_name));
}

GbkText JsonDocument::to_text() {
  return platform::com_call_text(script_control, "Eval",
                                 text_concat("JSON.stringify(", variable_name, ")"));
}

void JsonDocument::clear() {
  platform::com_call(script_control, "Eval", text_concat(variable_name, "={}"));
}

// With as_script the value is parsed as JSON, an empty value counting as "{}"; otherwise it is
// stored as a string.
void JsonDocument::set_member(const GbkText& name, const GbkText& value,
                              OptionalArg<bool> as_script) {
  if (as_script.value_or(false)) {
    const GbkText json = value.empty() ? GbkText("{}") : value;
    platform::com_call(script_control, "Eval",
                       text_concat(member(name), "= ", value_expression(json, true)));
  } else {
    platform::com_call(script_control, "Eval",
                       text_concat(member(name), "=", script_string_literal(value)));
  }
}

void JsonDocument::set_member_json(const GbkText& name, const GbkText& json) {
  platform::com_call(script_control, "Eval",
                     text_concat(member(name), "= ", value_expression(json, true)));
}

void JsonDocument::set_member_number(const GbkText& name, double number) {
  platform::com_call(script_control, "Eval", text_concat(member(name), "=", value_to_text(number)));
}

double JsonDocument::get_number(const GbkText& name) {
  return platform::com_call_number(script_control, "Eval", member(name));
}

GbkText JsonDocument::get_member_json(const GbkText& name) {
  return platform::com_call_text(script_control, "Eval",
                                 text_concat("JSON.stringify(", member(name), ")"));
}

GbkText JsonDocument::get_text(const GbkText& path, OptionalArg<bool> as_json) {
  // A path starting with "[" is appended directly: "[0].id" reads the variable's [0].id, while
  // "a.b" reads its .a.b.
  const std::string_view separator = text_left(path, 1) == "[" ? "" : ".";
  GbkText expression = text_concat(variable_name, separator, path);
  if (as_json.value_or(false)) {
    expression = text_concat("JSON.stringify(", expression, ")");
  }
  return platform::com_call_text(script_control, "Eval", expression);
}

std::unique_ptr<JsonDocument> JsonDocument::get_object(const GbkText& path) {
  const std::string_view separator = text_left(path, 1) == "[" ? "" : ".";
  return document_from_json(text_concat("JSON.stringify(", variable_name, separator, path, ")"));
}

std::int32_t JsonDocument::count_members(OptionalArg<GbkText> path) {
  const double count = platform::com_call_number(script_control, "Eval",
                                                 text_concat("get__count(", target(path), ")"));
  // The count is truncated toward zero, so a value such as 2.7 gives 2.
  return static_cast<std::int32_t>(float_to_int_truncate(count));
}

// A target that is not an array is first replaced by an empty array, discarding its old value,
// before the push.
void JsonDocument::push(const GbkText& value, OptionalArg<GbkText> path, OptionalArg<bool> raw) {
  const GbkText p = target(path);
  platform::com_call(script_control, "Eval",
                     text_concat("if (Object.prototype.toString.call(", p,
                                 ") != '[object Array]') { ", p, "=new Array();} ", p, ".push(",
                                 value_expression(value, raw.value_or(false)), ")"));
}

std::unique_ptr<JsonDocument> JsonDocument::get_array_object(std::int32_t index,
                                                             OptionalArg<GbkText> path) {
  return document_from_json(
      text_concat("JSON.stringify(", target(path), "[", value_to_text(index), "])"));
}

GbkText JsonDocument::get_array_item(std::int32_t index, OptionalArg<GbkText> path,
                                     OptionalArg<bool> as_json) {
  GbkText expression = text_concat(target(path), "[", value_to_text(index), "]");
  if (as_json.value_or(false)) {
    expression = text_concat("JSON.stringify(", expression, ")");
  }
  return platform::com_call_text(script_control, "Eval", expression);
}

// Indexes the root value itself, unlike get_array_item, which takes a path.
void JsonDocument::set_array_item(std::int32_t index, const GbkText& value, OptionalArg<bool> raw) {
  platform::com_call(script_control, "Eval",
                     text_concat(variable_name, "[", value_to_text(index),
                                 "]=", value_expression(value, raw.value_or(false))));
}

void JsonDocument::remove_array_item(std::int32_t index) {
  // splice removes one element and shifts later ones down by one.
  platform::com_call(script_control, "Eval",
                     text_concat(variable_name, ".splice(", value_to_text(index), ",1)"));
}

// Any type other than none, object or array leaves the value unchanged.
void JsonDocument::reset_as(std::int32_t type) {
  if (type == JSON_TYPE_NONE || type == JSON_TYPE_OBJECT) {
    platform::com_call_number(script_control, "Eval", text_concat("var ", variable_name, "={}"));
  } else if (type == JSON_TYPE_ARRAY) {
    platform::com_call_number(script_control, "Eval",
                              text_concat("var ", variable_name, "=new Array()"));
  }
}

void JsonDocument::assign(const GbkText& value, OptionalArg<bool> raw) {
  platform::com_call_bool(
      script_control, "Eval",
      text_concat(variable_name, "=", value_expression(value, raw.value_or(false))));
}

bool JsonDocument::has_member(const GbkText& name) {
  // The loose "!=null" test treats undefined members like null ones, both as absent.
  return platform::com_call_bool(script_control, "Eval", text_concat(member(name), " !=null"));
}

void JsonDocument::member_names(TextArray* names, OptionalArg<GbkText> path) {
  // Builds a comma-ended list in a script global ary, which is then set to null.
  const GbkText listed = platform::com_call_text(
      script_control, "Eval",
      text_concat("var ary=''; for (var key in ", target(path), ") {ary=ary+ key+','; }"));
  platform::com_call_variant(script_control, "Eval", "ary=null");
  TextArray found;
  if (!listed.empty()) {
    // The text ends with a separator; the empty piece after it is no name.
    const GbkText trimmed = text_left(listed, text_length(listed) - 1);
    found = text_split(trimmed, ",");
  }
  // A null names pointer discards the result.
  if (names != nullptr) {
    *names = std::move(found);
  }
}

// Null or undefined gives JSON_TYPE_NONE; any kind not matched below, such as a boolean, counts as
// an object.
std::int32_t JsonDocument::member_type(OptionalArg<GbkText> path) {
  const GbkText p = target(path);
  if (!platform::com_call_bool(script_control, "Eval", text_concat(p, " !=null"))) {
    return JSON_TYPE_NONE;
  }
  const GbkText kind = platform::com_call_text(
      script_control, "Eval", text_concat("Object.prototype.toString.call(", p, ") "));
  if (kind == "[object String]") {
    return JSON_TYPE_STRING;
  }
  if (kind == "[object Number]") {
    return JSON_TYPE_NUMBER;
  }
  if (kind == "[object Array]") {
    return JSON_TYPE_ARRAY;
  }
  return JSON_TYPE_OBJECT;
}

GbkText JsonDocument::member(const GbkText& name) const {
  return text_concat(variable_name, ".", name);
}

// An empty or absent path targets the root variable; otherwise the path is joined with a dot.
GbkText JsonDocument::target(const OptionalArg<GbkText>& path) const {
  const GbkText given = path_or_empty(path);
  return given.empty() ? variable_name : text_concat(variable_name, ".", given);
}

GbkText JsonDocument::value_expression(const GbkText& value, bool raw) const {
  return raw ? text_concat("JSON.parse(", script_string_literal(value), ")")
             : script_string_literal(value);
}

// The script runs in this engine and yields text; a fresh local document parses it, and a clone of
// it is returned even when parse failed, its variable then holding null.
std::unique_ptr<JsonDocument> JsonDocument::document_from_json(const GbkText& script) {
  JsonDocument local;
  local.init();
  local.parse(platform::com_call_text(script_control, "Eval", script));
  return local.clone();
}

}  // namespace lilan
