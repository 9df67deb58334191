#include "support/ico_images.h"

#include <QBuffer>
#include <QImage>

namespace lilan::test {

namespace {

void put16(ByteSet& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(ByteSet& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace

ByteSet dib_icon_image(std::int32_t width, QColor colour) {
  ByteSet dib;
  put32(dib, 40);                             // biSize
  put32(dib, width);                          // biWidth
  put32(dib, width * 2);                      // biHeight: the colour bitmap and the mask
  put16(dib, 1);                              // biPlanes
  put16(dib, 24);                             // biBitCount
  for (int i = 0; i < 6; ++i) put32(dib, 0);  // BI_RGB, sizes, resolutions, colours
  const std::int32_t colour_row = (width * 3 + 3) / 4 * 4;
  const std::int32_t mask_row = (width + 31) / 32 * 4;
  // Rows run bottom-up.
  for (std::int32_t y = 0; y < width; ++y) {
    ByteSet row(static_cast<std::size_t>(colour_row), 0);
    for (std::int32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(colour.blue());
      row[3 * x + 1] = static_cast<std::uint8_t>(colour.green());
      row[3 * x + 2] = static_cast<std::uint8_t>(colour.red());
    }
    dib.insert(dib.end(), row.begin(), row.end());
  }
  for (std::int32_t y = 0; y < width; ++y) {
    ByteSet row(static_cast<std::size_t>(mask_row), 0);
    if (y == width - 1) row[0] = 0x80;  // the top row's first pixel
    dib.insert(dib.end(), row.begin(), row.end());
  }
  return dib;
}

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
  put16(file, 0);
  put16(file, 1);
  put16(file, static_cast<std::uint32_t>(entries.size()));
  std::uint32_t next = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const IcoEntry& entry : entries) {
    file.push_back(entry.width);
    file.push_back(entry.height);
    file.push_back(0);
    file.push_back(0);
    put16(file, 1);
    put16(file, 32);
    put32(file, static_cast<std::uint32_t>(entry.size >= 0 ? entry.size : entry.image.size()));
    put32(file, static_cast<std::uint32_t>(entry.offset >= 0 ? entry.offset : next));
    next += static_cast<std::uint32_t>(entry.image.size());
  }
  for (const IcoEntry& entry : entries)
    file.insert(file.end(), entry.image.begin(), entry.image.end());
  return file;
}

}  // namespace lilan::test
