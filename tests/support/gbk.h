// Tests write the program's texts in UTF-8 and compare them as the GBK bytes the program uses.
#pragma once

#include <string>
#include <string_view>

namespace lilan::test {

// UTF-8 to GBK; fails the test when the text has no GBK form.
std::string gbk(std::string_view utf8);
// GBK to UTF-8, for readable failure messages.
std::string utf8(std::string_view gbk_text);
// Hex dump such as "D6 D0 41".
std::string hex(std::string_view bytes);

}  // namespace lilan::test
