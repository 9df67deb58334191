#include "platform/buffer_growth.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace lilan::platform {
namespace {

constexpr std::size_t kFirstCapacity = 64 * 1024;
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
constexpr std::uintptr_t kSmallPage = 4096;
// More than any allocator's own header beside a block it maps for itself.
constexpr std::size_t kAllocatorHeader = 64;
// Smaller buffers mostly reuse heap memory the program has touched already.
constexpr std::size_t kPrefaultFrom = 64 * 1024;
// An announced size is believed up to here; it only reserves address space until written.
constexpr std::uint64_t kLargestExpected = 256 * 1024 * 1024;

std::uintptr_t huge_page_below(std::uintptr_t address) { return address & ~(kHugePage - 1); }
std::uintptr_t huge_page_above(std::uintptr_t address) {
  return huge_page_below(address + kHugePage - 1);
}

// A capacity of at least `wanted` that, with the allocator's header, fills whole huge pages:
// the system then places the block on a huge-page boundary, and huge pages can back all of it,
// its last bytes included. Small buffers keep their size.
std::size_t huge_page_capacity(std::size_t wanted) {
  if (wanted < 2 * kHugePage) return wanted;
  return huge_page_above(wanted + kAllocatorHeader) - kAllocatorHeader;
}

// Readies a fresh buffer that is about to be written from its start. One under two huge pages
// is filled in at once. In a larger one the huge pages it touches are advised (a hint, so
// failure is harmless); the first of them also holds the allocator's header, written already,
// so it can only take small pages, and those are filled in one call instead of a fault each.
void prepare_fresh_buffer(const std::uint8_t* begin, const std::uint8_t* end) {
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  const auto last = reinterpret_cast<std::uintptr_t>(end);
  if (last - first < 2 * kHugePage) {
    prefault_for_writing(begin, last - first);
    return;
  }
  const std::uintptr_t from = huge_page_below(first);
  madvise(reinterpret_cast<void*>(from), huge_page_above(last) - from, MADV_HUGEPAGE);
  prefault_for_writing(begin, huge_page_above(first) - first);
}

}  // namespace

void prefault_for_writing(const void* begin, std::size_t size) {
  if (size < kPrefaultFrom) return;
  const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(kSmallPage - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(begin) + size;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void reserve_for_append(ByteSet& bytes, std::size_t more, std::uint64_t expected_total) {
  if (bytes.capacity() - bytes.size() >= more) return;
  ByteSet grown;
  // What rounding to huge pages added does not count toward the next step.
  const std::size_t step =
      bytes.capacity() >= 2 * kHugePage ? huge_page_below(bytes.capacity()) : bytes.capacity();
  const auto expected = static_cast<std::size_t>(std::min(expected_total, kLargestExpected));
  grown.reserve(
      huge_page_capacity(std::max({step * 4, bytes.size() + more, kFirstCapacity, expected})));
  // Readied before the bytes held so far are copied in, so that the copy lands on huge pages
  // too instead of faulting in small ones.
  prepare_fresh_buffer(grown.data(), grown.data() + grown.capacity());
  grown.insert(grown.end(), bytes.begin(), bytes.end());
  bytes.swap(grown);
}

GbkText copy_to_text(const char* first, std::size_t size) {
  GbkText text;
  text.reserve(huge_page_capacity(size + 1) - 1);  // the string's own NUL comes on top
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  prepare_fresh_buffer(begin, begin + text.capacity());
  text.append(first, size);
  return text;
}

}  // namespace lilan::platform
