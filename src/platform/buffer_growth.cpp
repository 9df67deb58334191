#include "platform/buffer_growth.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace lilan::platform {
namespace {

constexpr std::size_t kFirstCapacity = 64 * 1024;
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

// Only the whole huge pages inside the not yet written part: a hint, so failure is harmless.
void advise_huge_pages(const std::uint8_t* begin, const std::uint8_t* end) {
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void reserve_for_append(ByteSet& bytes, std::size_t more) {
  if (bytes.capacity() - bytes.size() >= more) return;
  ByteSet grown;
  grown.reserve(std::max({bytes.capacity() * 4, bytes.size() + more, kFirstCapacity}));
  // Advised before the bytes held so far are copied in, so that the copy lands on huge pages
  // too instead of faulting in small ones.
  advise_huge_pages(grown.data(), grown.data() + grown.capacity());
  grown.insert(grown.end(), bytes.begin(), bytes.end());
  bytes.swap(grown);
}

GbkText copy_to_text(const char* first, std::size_t size) {
  GbkText text;
  text.reserve(size);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  advise_huge_pages(begin, begin + text.capacity());
  text.append(first, size);
  return text;
}

}  // namespace lilan::platform
