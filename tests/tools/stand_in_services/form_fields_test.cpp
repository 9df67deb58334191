/*
 * Tests parse_form, which splits a query or form body at & and = and percent-decodes each part,
 * returning nullopt on a bad escape. Also tests query_of, form_value and form_count, which find
 * the query in a target and look up a name.
 */
#include "stand_in_services/form_fields.h"

#include <gtest/gtest.h>

namespace lilan::tools {
namespace {

TEST(FormFieldsTest, SplitsAndDecodesFields) {
  struct Case {
    std::string_view text;
    std::optional<FormFields> fields;
  };
  // Empty pieces between && are dropped, a name without = has an empty value, and only the first =
  // splits. + becomes a space, and decoding comes after splitting, so %26 and %3D stay in the
  // text.
  const Case cases[] = {
      {"", FormFields{}},
      {"a=1&b=%E4%BD%A0+x", FormFields{{"a", "1"}, {"b", "\xE4\xBD\xA0 x"}}},
      {"a&&b=&c=1=2", FormFields{{"a", ""}, {"b", ""}, {"c", "1=2"}}},
      {"%26=%3D%25", FormFields{{"&", "=%"}}},
      {"a=%4", std::nullopt},
      {"a=%zz", std::nullopt},
      {"a=1%", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_form(c.text), c.fields) << c.text;
}

TEST(FormFieldsTest, FindsTheQueryAndTheFirstValueOfAName) {
  EXPECT_EQ(query_of("//server_api?lan=zh&token="), "lan=zh&token=");
  EXPECT_EQ(query_of("/api.php"), "");
  const FormFields fields = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  EXPECT_EQ(form_value(fields, "a"), "1");
  EXPECT_EQ(form_value(fields, "c"), std::nullopt);
  // form_value takes the first match while form_count counts every one.
  EXPECT_EQ(form_count(fields, "a"), 2u);
}

}  // namespace
}  // namespace lilan::tools
