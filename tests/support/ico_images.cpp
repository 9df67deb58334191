/*
 * Builds icon test data by hand: little-endian BITMAPINFOHEADER DIBs with colour rows and an AND
 * mask, PNGs through Qt, and .ico files with a directory in front of the image bytes. ico_file
 * lays the images out back to back after the 6-byte header and the 16-byte entries, unless an
 * entry gives its own offset or size, which lets tests write directories that disagree with the
 * data.
 */
#include "support/ico_images.h"

#include <QBuffer>
#include <QImage>

namespace lilan::test {

namespace {

// Writes the low 16 bits little-endian; any higher bits are dropped.
void put16(ByteSet& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(ByteSet& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace

ByteSet dib_icon_image(std::int32_t width, QColor colour, std::int32_t bit_count) {
  const bool palette = bit_count <= 8;
  ByteSet dib;
  put32(dib, 40);                                     // biSize
  put32(dib, width);                                  // biWidth
  // Icon DIBs state twice the height, the colour rows followed by the mask rows; e.g. a 16-pixel
  // icon says 32.
  put32(dib, width * 2);                              // biHeight: colours and mask
  put16(dib, 1);                                      // biPlanes
  put16(dib, static_cast<std::uint32_t>(bit_count));  // biBitCount
  for (int i = 0; i < 4; ++i) put32(dib, 0);          // BI_RGB, size, resolutions
  put32(dib, palette ? 2 : 0);                        // biClrUsed
  put32(dib, 0);                                      // biClrImportant
  if (palette) {
    put32(dib, 0);  // entry 0: black, unused
    dib.push_back(static_cast<std::uint8_t>(colour.blue()));
    dib.push_back(static_cast<std::uint8_t>(colour.green()));
    dib.push_back(static_cast<std::uint8_t>(colour.red()));
    dib.push_back(0);
  }
  // Rows are padded to a multiple of 4 bytes; e.g. width 5 at 24 bits is 15 bytes padded to 16,
  // and its 1-bit mask row takes 4.
  const std::int32_t colour_row = (width * bit_count + 31) / 32 * 4;
  const std::int32_t mask_row = (width + 31) / 32 * 4;
  // Rows run bottom-up; with a palette every pixel is entry 1.
  for (std::int32_t y = 0; y < width; ++y) {
    ByteSet row(static_cast<std::size_t>(colour_row), 0);
    for (std::int32_t x = 0; x < width; ++x) {
      if (palette) {
        // Pixel x starts at bit x*bit_count, counted from the high bit of each byte, and setting
        // its lowest bit makes the index 1. E.g. at 4 bits pixel 0 sets 1 << 4 and pixel 1 sets 1
        // << 0, both in byte 0.
        const std::int32_t bit = x * bit_count;
        row[bit / 8] |= static_cast<std::uint8_t>(1 << (8 - bit_count - bit % 8));
        continue;
      }
      // Other depths are written as whole bytes per pixel in blue, green, red order, with alpha
      // fourth at 32 bits.
      std::uint8_t* pixel = row.data() + bit_count / 8 * x;
      pixel[0] = static_cast<std::uint8_t>(colour.blue());
      pixel[1] = static_cast<std::uint8_t>(colour.green());
      pixel[2] = static_cast<std::uint8_t>(colour.red());
      if (bit_count == 32) pixel[3] = static_cast<std::uint8_t>(colour.alpha());
    }
    dib.insert(dib.end(), row.begin(), row.end());
  }
  for (std::int32_t y = 0; y < width; ++y) {
    ByteSet row(static_cast<std::size_t>(mask_row), 0);
    // 0x80 is the leftmost pixel's bit because the mask packs pixels from the high bit; a set bit
    // hides that pixel.
    if (y == width - 1) row[0] = 0x80;  // the top row's first pixel
    dib.insert(dib.end(), row.begin(), row.end());
  }
  return dib;
}

// Encodes through a QBuffer so the PNG is kept in memory and never written to a file.
ByteSet png_image(std::int32_t width, std::int32_t height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ByteSet(bytes.begin(), bytes.end());
}

ByteSet ico_file(const std::vector<IcoEntry>& entries) {
  ByteSet file;
  // Header: reserved 0, type 1 for icons, then the entry count.
  put16(file, 0);
  put16(file, 1);
  put16(file, static_cast<std::uint32_t>(entries.size()));
  // The first image starts after the header and the directory; e.g. two entries put it at 6 + 32 =
  // 38.
  std::uint32_t next = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const IcoEntry& entry : entries) {
    file.push_back(entry.width);
    file.push_back(entry.height);
    // Colour count and reserved byte, then planes 1 and 32 bits per pixel for every entry,
    // whatever its image holds.
    file.push_back(0);
    file.push_back(0);
    put16(file, 1);
    put16(file, 32);
    put32(file, static_cast<std::uint32_t>(entry.size >= 0 ? entry.size : entry.image.size()));
    put32(file, static_cast<std::uint32_t>(entry.offset >= 0 ? entry.offset : next));
    // next advances by the real image size even when size or offset is overridden, so later
    // default offsets still match where the images actually go.
    next += static_cast<std::uint32_t>(entry.image.size());
  }
  for (const IcoEntry& entry : entries)
    file.insert(file.end(), entry.image.begin(), entry.image.end());
  return file;
}

}  // namespace lilan::test
