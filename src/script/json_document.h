// A JSON document held as a global variable of a script engine; every operation hands the
// engine a short script text built from the document's variable name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/com/com_object.h"
#include "platform/types.h"
#include "text/text_array.h"

namespace lilan {

inline constexpr std::string_view JSON_VARIABLE_NAME = "da";

inline constexpr std::int32_t JSON_TYPE_NONE = 0;
inline constexpr std::int32_t JSON_TYPE_NUMBER = 2;
inline constexpr std::int32_t JSON_TYPE_OBJECT = 4;
inline constexpr std::int32_t JSON_TYPE_ARRAY = 5;
inline constexpr std::int32_t JSON_TYPE_STRING = 6;

// A single-quoted script string literal that denotes exactly the characters of the text.
GbkText script_string_literal(std::string_view text);

// Paths and member names are written into the script unchanged: they must be the program's
// own texts. Values, and texts handed to parse, only ever reach the engine as string data.
// Every optional argument counts by its value alone: omitted and false, 0 or "" act alike.
class JsonDocument {
 public:
  JsonDocument() = default;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  virtual ~JsonDocument();
  // Shares the engine, and so the document, with this one.
  virtual std::unique_ptr<JsonDocument> clone() const;

  virtual bool create_engine();
  virtual bool parse(const GbkText& text);
  virtual GbkText to_text();
  virtual void clear();
  virtual void set_member(const GbkText& name, const GbkText& value,
                          OptionalArg<bool> as_script = {});
  virtual void set_member_json(const GbkText& name, const GbkText& json);
  virtual void set_member_number(const GbkText& name, double number);
  virtual double get_number(const GbkText& name);
  virtual GbkText get_member_json(const GbkText& name);
  virtual GbkText get_text(const GbkText& path, OptionalArg<bool> as_json = {});
  virtual std::unique_ptr<JsonDocument> get_object(const GbkText& path);
  virtual std::int32_t count_members(OptionalArg<GbkText> path = {});
  virtual void push(const GbkText& value, OptionalArg<GbkText> path = {},
                    OptionalArg<bool> raw = {});
  virtual std::unique_ptr<JsonDocument> get_array_object(std::int32_t index,
                                                         OptionalArg<GbkText> path = {});
  virtual GbkText get_array_item(std::int32_t index, OptionalArg<GbkText> path = {},
                                 OptionalArg<bool> as_json = {});
  virtual void set_array_item(std::int32_t index, const GbkText& value, OptionalArg<bool> raw = {});
  virtual void remove_array_item(std::int32_t index);
  virtual void reset_as(std::int32_t type);
  virtual void assign(const GbkText& value, OptionalArg<bool> raw = {});
  virtual bool has_member(const GbkText& name);
  virtual void member_names(TextArray* names, OptionalArg<GbkText> path = {});
  virtual std::int32_t member_type(OptionalArg<GbkText> path = {});

  void init();
  void destroy();

 private:
  GbkText member(const GbkText& name) const;
  GbkText target(const OptionalArg<GbkText>& path) const;
  GbkText value_expression(const GbkText& value, bool raw) const;
  // The target's JSON text read into a new document, returned by value.
  std::unique_ptr<JsonDocument> document_from_json(const GbkText& script);

  platform::ComObject script_control;
  GbkText variable_name;
};

}  // namespace lilan
