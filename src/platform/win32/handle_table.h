// The 32-bit handles the Windows stand-ins give out: never 0 (0 is a failed open), and issued
// in rising order, so a closed handle's value does not come back soon. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace lilan::platform {

template <typename T>
class HandleTable {
 public:
  // The first handle is base + 4; tables of different kinds take different bases, so a handle
  // of one kind is not mistaken for a live handle of another.
  explicit HandleTable(std::uint32_t base = 0x00CC0000) : next_(base) {}

  // 0 only when every value is in use.
  std::uint32_t add(T item) {
    for (std::uint32_t tries = 0; tries < 0x3FFFFFFF; ++tries) {
      next_ += 4;  // Windows handles are multiples of 4
      if (next_ != 0 && !items_.contains(next_)) {
        items_.emplace(next_, std::move(item));
        return next_;
      }
    }
    return 0;
  }

  // nullptr for 0, a closed handle or one never given out. Valid until the handle is removed.
  T* find(std::uint32_t handle) {
    const auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
  }

  bool remove(std::uint32_t handle) { return items_.erase(handle) > 0; }

 private:
  std::map<std::uint32_t, T> items_;
  std::uint32_t next_;
};

}  // namespace lilan::platform
