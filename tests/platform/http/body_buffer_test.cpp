/*
 * Checks that BodyBuffer hands bytes back first in, first out: bytes appended in pieces come out
 * in order through reads of any size, size() counts what is still unread, and clear() drops it
 * all.
 */
#include "platform/http/body_buffer.h"

#include <gtest/gtest.h>

#include <numeric>

namespace lilan::platform {
namespace {

ByteSet counting_bytes(std::size_t n) {
  ByteSet bytes(n);
  // The counter is a uint8_t, so byte i holds i mod 256.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(BodyBufferTest, HandsOutAppendedBytesInOrderInAnyReadSizes) {
  // 3 MiB plus 17 bytes, so the last 7000-byte append is short at 2745 bytes, and the last
  // 1024-byte read returns 17.
  const ByteSet source = counting_bytes(3 * 1024 * 1024 + 17);
  BodyBuffer buffer;
  for (std::size_t at = 0; at < source.size(); at += 7000) {
    buffer.append(std::span(source).subspan(at, std::min<std::size_t>(7000, source.size() - at)));
  }
  EXPECT_EQ(buffer.size(), source.size());

  ByteSet out;
  ByteSet chunk(1024);
  while (const std::size_t n = buffer.read(chunk))
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
  EXPECT_EQ(out, source);
  EXPECT_EQ(buffer.size(), 0u);
}

TEST(BodyBufferTest, ReadingBetweenAppendsKeepsOrder) {
  BodyBuffer buffer;
  const ByteSet first{1, 2, 3};
  const ByteSet second{4, 5};
  buffer.append(first);
  ByteSet out(2);
  ASSERT_EQ(buffer.read(out), 2u);
  buffer.append(second);
  ByteSet rest(10);
  ASSERT_EQ(buffer.read(rest), 3u);
  EXPECT_EQ(out, (ByteSet{1, 2}));
  EXPECT_EQ(ByteSet(rest.begin(), rest.begin() + 3), (ByteSet{3, 4, 5}));
}

TEST(BodyBufferTest, ClearDropsEverything) {
  BodyBuffer buffer;
  buffer.append(counting_bytes(100));
  buffer.clear();
  ByteSet out(10);
  EXPECT_EQ(buffer.read(out), 0u);
}

}  // namespace
}  // namespace lilan::platform
