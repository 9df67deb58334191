// A response body held as a queue of blocks: appending never moves what is already held, and
// reading hands bytes out from the front and lets go of each block once it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "platform/types.h"

namespace lilan::platform {

class BodyBuffer {
 public:
  void append(std::span<const std::uint8_t> bytes);
  // Moves up to out.size() bytes into out; returns how many.
  std::size_t read(std::span<std::uint8_t> out);
  // Bytes still to be read.
  std::size_t size() const { return size_; }
  void clear();

 private:
  std::deque<ByteSet> blocks_;
  // The largest block read to its end, kept for the next append: a body streamed through the
  // buffer then reuses memory the system has already handed over.
  ByteSet spare_;
  std::size_t front_offset_ = 0;  // bytes of the front block already read
  std::size_t size_ = 0;
};

}  // namespace lilan::platform
