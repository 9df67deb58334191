/*
 * Small operations on byte sequences: slicing with 1-based positions clamped into range, ordering,
 * joining, zero-filled buffers, conversions from text, C strings, 32-bit integers and raw memory,
 * and reading bytes back as text.
 */
#include "text/byte_set_ops.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "text/value_conversion.h"

namespace lilan {

std::int32_t bytes_length(const ByteSet& bytes) { return static_cast<std::int32_t>(bytes.size()); }

// Sized once up front, so the three appends, made in order, never reallocate.
ByteSet bytes_concat(const ByteSet& a, const ByteSet& b, const ByteSet& c) {
  ByteSet result;
  result.reserve(a.size() + b.size() + c.size());
  for (const ByteSet* part : {&a, &b, &c}) result.insert(result.end(), part->begin(), part->end());
  return result;
}

// Length decides first, so {9} sorts below {1, 2}; equal lengths compare bytewise, and a pair of
// empty sets skips memcmp, whose pointers may then be null.
std::int32_t bytes_compare(const ByteSet& a, const ByteSet& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (a.empty()) return 0;
  const int difference = std::memcmp(a.data(), b.data(), a.size());
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// An n below 0 takes nothing, and an n above the size takes everything.
ByteSet bytes_left(const ByteSet& bytes, std::int32_t n) {
  const auto count = std::min(bytes.size(), static_cast<std::size_t>(std::max(n, 0)));
  return ByteSet(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// The position is clamped to 1..size+1 in 64 bits, so 0 reads from the start and size+1 gives
// nothing; with size 5, position 4 and n 10 the result is bytes 4 and 5.
ByteSet bytes_mid(const ByteSet& bytes, std::int32_t position, std::int32_t n) {
  const auto last_start = static_cast<std::int64_t>(bytes.size()) + 1;
  const auto first =
      static_cast<std::size_t>(std::clamp<std::int64_t>(position, 1, last_start) - 1);
  const auto count = std::min(bytes.size() - first, static_cast<std::size_t>(std::max(n, 0)));
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(first);
  return ByteSet(begin, begin + static_cast<std::ptrdiff_t>(count));
}

ByteSet zero_bytes(std::int32_t n) {
  return n <= 0 ? ByteSet() : ByteSet(static_cast<std::size_t>(n), 0);
}

ByteSet value_to_bytes(std::string_view text) { return ByteSet(text.begin(), text.end()); }

ByteSet value_to_bytes(const char* text) {
  return text == nullptr ? ByteSet() : value_to_bytes(std::string_view(text));
}

// Least significant byte first: 1 becomes 01 00 00 00, and -1 becomes four FF bytes.
ByteSet value_to_bytes(std::int32_t value) {
  ByteSet bytes(4);
  platform::write_le32(bytes.data(), static_cast<std::uint32_t>(value));
  return bytes;
}

GbkText bytes_read_value(const ByteSet& bytes, std::int32_t kind) {
  // Text is the only kind the program reads; other kinds read as nothing.
  if (kind != BYTES_KIND_TEXT) return {};
  return value_to_text(bytes);
}

// A null address or a length of zero or less gives an empty set; otherwise length bytes are copied
// from address.
ByteSet bytes_from_memory(const void* address, std::int32_t length) {
  if (address == nullptr || length <= 0) return {};
  const auto* first = static_cast<const std::uint8_t*>(address);
  return ByteSet(first, first + length);
}

}  // namespace lilan
