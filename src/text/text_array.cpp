/*
 * Turns TextArray's 1-based indexes into checked 0-based vector positions. Both at and set send
 * their index through checked_index, which compares it with the current size and passes a code and
 * message to platform::fatal_runtime_error when it is out of range.
 */
#include "text/text_array.h"

#include "platform/fatal_error.h"

namespace lilan {
namespace {

// 数组成员引用下标必须大于等于1
constexpr std::string_view kIndexBelowOne =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB1\xD8\xD0\xEB\xB4\xF3"
    "\xD3\xDA\xB5\xC8\xD3\xDA"
    "1";
// 数组成员引用下标超出定义范围
constexpr std::string_view kIndexBeyondCount =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB3\xAC\xB3\xF6\xB6\xA8"
    "\xD2\xE5\xB7\xB6\xCE\xA7";

constexpr std::int32_t kErrorIndexBelowOne = 4;
constexpr std::int32_t kErrorIndexBeyondCount = 1;

std::size_t checked_index(std::int32_t index, std::size_t count) {
  if (index < 1) platform::fatal_runtime_error(kErrorIndexBelowOne, kIndexBelowOne);
  if (static_cast<std::size_t>(index) > count) {
    platform::fatal_runtime_error(kErrorIndexBeyondCount, kIndexBeyondCount);
  }
  // Index 1 maps to items_[0]; with count 3, index 3 gives 2 and index 4 fails the test above.
  return static_cast<std::size_t>(index) - 1;
}

}  // namespace

// The reference points into items_, so an append that makes the vector reallocate leaves it
// dangling.
const GbkText& TextArray::at(std::int32_t index) const {
  return items_[checked_index(index, items_.size())];
}

void TextArray::set(std::int32_t index, std::string_view text) {
  // Overwrites an existing slot only; the array grows through append alone.
  items_[checked_index(index, items_.size())] = GbkText(text);
}

// The new text's index is the new count.
void TextArray::append(std::string_view text) { items_.emplace_back(text); }

std::int32_t array_element_count(const TextArray& array) { return array.count(); }

}  // namespace lilan
