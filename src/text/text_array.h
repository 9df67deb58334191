// An ordered array of texts indexed from 1; an index outside it ends the program.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace lilan {

class TextArray {
 public:
  TextArray() = default;

  std::int32_t count() const { return static_cast<std::int32_t>(items_.size()); }
  // Runtime error 4 below 1, runtime error 1 above the count.
  const GbkText& at(std::int32_t index) const;
  void set(std::int32_t index, std::string_view text);
  void append(std::string_view text);

  const std::vector<GbkText>& items() const { return items_; }

 private:
  std::vector<GbkText> items_;
};

std::int32_t array_element_count(const TextArray& array);

}  // namespace lilan
