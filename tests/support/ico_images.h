// Icon images and .ico files made byte by byte, for the tests of icon decoding.
#pragma once

#include <QColor>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace lilan::test {

// A DIB icon image of width × width pixels, every pixel `colour`, with its AND mask: the
// top-left pixel is masked out, every other pixel shows. Depths of 8 bits and less take the
// colour from a two-entry colour table; a 32-bit image carries the colour's alpha.
ByteSet dib_icon_image(std::int32_t width, QColor colour, std::int32_t bit_count = 24);

// A PNG of width × height pixels, every pixel `colour`.
ByteSet png_image(std::int32_t width, std::int32_t height, QColor colour);

// An .ico entry as the file stores it: the size bytes, and the image to place behind the
// directory (offset and size filled in by ico_file unless given).
struct IcoEntry {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  ByteSet image;
  std::int64_t offset = -1;  // -1: where ico_file places the image
  std::int64_t size = -1;    // -1: the image's size
};

// The 6-byte header, the 16-byte entries, then the images in entry order.
ByteSet ico_file(const std::vector<IcoEntry>& entries);

}  // namespace lilan::test
