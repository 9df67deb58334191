/*
 * Grows the body by blocks of rising capacity and reads them out from the front. A block read to
 * its end may become the spare that the next new block reuses. size_ always equals the bytes
 * appended minus the bytes read.
 */
#include "platform/http/body_buffer.h"

#include <algorithm>

#include "platform/buffer_growth.h"

namespace lilan::platform {

namespace {
// Small bodies stay small; large ones grow in blocks big enough to keep allocations rare.
constexpr std::size_t kFirstBlock = 16 * 1024;
constexpr std::size_t kLargestBlock = 128 * 1024;
}  // namespace

void BodyBuffer::append(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // A new block is needed only when there is none or the last one is full.
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      // Capacities go 16384, 32768, 65536, 131072, then stay at 131072, since doubling is capped
      // at kLargestBlock.
      const std::size_t next =
          blocks_.empty() ? kFirstBlock : std::min(blocks_.back().capacity() * 2, kLargestBlock);
      // Memory already written once costs no page faults; fresh memory costs one per page.
      if (spare_.capacity() >= next) {
        blocks_.push_back(std::move(spare_));
        // Resets spare_, which is left moved-from, so the next check sees zero capacity.
        spare_ = ByteSet();
      } else {
        ByteSet& block = blocks_.emplace_back();
        block.reserve(next);
        prefault_for_writing(block.data(), block.capacity());
      }
    }
    ByteSet& block = blocks_.back();
    // n never exceeds the free capacity, so the insert never reallocates and earlier bytes never
    // move.
    const std::size_t n = std::min(bytes.size(), block.capacity() - block.size());
    block.insert(block.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    bytes = bytes.subspan(n);
    size_ += n;
  }
}

std::size_t BodyBuffer::read(std::span<std::uint8_t> out) {
  std::size_t copied = 0;
  while (copied < out.size() && !blocks_.empty()) {
    const ByteSet& block = blocks_.front();
    const std::size_t n = std::min(out.size() - copied, block.size() - front_offset_);
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(front_offset_), n,
                out.begin() + static_cast<std::ptrdiff_t>(copied));
    copied += n;
    front_offset_ += n;
    if (front_offset_ == block.size()) {
      // Only a block larger than the current spare replaces it; clear keeps its capacity for
      // reuse.
      if (block.capacity() > spare_.capacity()) {
        spare_ = std::move(blocks_.front());
        spare_.clear();
      }
      blocks_.pop_front();
      front_offset_ = 0;
    }
  }
  size_ -= copied;
  return copied;
}

void BodyBuffer::clear() {
  blocks_.clear();
  spare_ = ByteSet();
  front_offset_ = 0;
  size_ = 0;
}

}  // namespace lilan::platform
