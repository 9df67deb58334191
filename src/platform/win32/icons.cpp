#include "platform/win32/icons.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <algorithm>
#include <array>

#include "platform/win32/handle_table.h"
#include "platform/win32/window_registry.h"

namespace lilan::platform {

namespace {

HandleTable<QImage>& icons() {
  static HandleTable<QImage> table(0x00600000);
  return table;
}

std::uint32_t read_u32(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint32_t read_u32_big_endian(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

void put_u16(QByteArray& out, std::uint32_t value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put_u32(QByteArray& out, std::uint32_t value) {
  put_u16(out, value & 0xFFFF);
  put_u16(out, value >> 16);
}

// Qt's .ico reader already knows both image forms, the DIB with its AND mask and the PNG, so
// the image is handed to it as a file with one directory entry.
QByteArray one_image_ico_file(const std::uint8_t* bits, std::uint32_t size) {
  static constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P',  'N',  'G',
                                                                '\r', '\n', 0x1A, '\n'};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bits_per_pixel = 0;
  const bool png = size >= 24 && std::equal(png_signature.begin(), png_signature.end(), bits);
  if (png) {
    width = read_u32_big_endian(bits + 16);  // from the IHDR chunk
    height = read_u32_big_endian(bits + 20);
    bits_per_pixel = 32;
  } else if (size >= 40) {
    width = read_u32(bits + 4);
    height = read_u32(bits + 8) / 2;
    bits_per_pixel = bits[14] | bits[15] << 8;
  }
  QByteArray file;
  put_u16(file, 0);                              // reserved
  put_u16(file, 1);                              // an icon, not a cursor
  put_u16(file, 1);                              // one image
  file.append(static_cast<char>(width & 0xFF));  // 0 stands for 256
  file.append(static_cast<char>(height & 0xFF));
  file.append('\0');  // colour count
  file.append('\0');  // reserved
  put_u16(file, 1);   // planes
  put_u16(file, bits_per_pixel);
  put_u32(file, size);
  put_u32(file, 22);  // the image follows the header and the one entry
  file.append(reinterpret_cast<const char*>(bits), static_cast<qsizetype>(size));
  return file;
}

// Qt's .ico reader leaves every pixel opaque here, so the AND mask is applied again: a set
// bit makes its pixel transparent. A 32-bit image whose alpha bytes are not all zero keeps
// them and ignores the mask, as Windows does.
QImage with_and_mask(const QImage& decoded, const std::uint8_t* bits, std::uint32_t size) {
  if (decoded.isNull() || size < 40) return decoded;
  const std::uint64_t header_size = read_u32(bits);
  const auto width = static_cast<std::int32_t>(read_u32(bits + 4));
  const auto height = static_cast<std::int32_t>(read_u32(bits + 8) / 2);
  const std::uint32_t bit_count = bits[14] | bits[15] << 8;
  const std::uint32_t colours_used = read_u32(bits + 32);
  if (width != decoded.width() || height != decoded.height()) return decoded;
  QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
  if (bit_count == 32) {
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        if (qAlpha(image.pixel(x, y)) != 0) return image;
      }
    }
  }
  const std::uint64_t colours =
      bit_count <= 8 ? (colours_used != 0 ? colours_used : 1u << bit_count) : 0;
  const std::uint64_t colour_row = (static_cast<std::uint64_t>(width) * bit_count + 31) / 32 * 4;
  const std::uint64_t mask_row = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint64_t mask_offset = header_size + colours * 4 + colour_row * height;
  if (mask_offset + mask_row * height > size) return decoded;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bits + mask_offset + mask_row * (height - 1 - y);  // bottom-up
    for (std::int32_t x = 0; x < width; ++x) {
      const bool masked = (row[x / 8] >> (7 - x % 8)) & 1;
      const QRgb pixel = image.pixel(x, y);
      image.setPixel(x, y, qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), masked ? 0 : 255));
    }
  }
  return image;
}

}  // namespace

win32::HICON icon_from_image(const QImage& image) {
  if (image.isNull()) return 0;
  return static_cast<win32::HICON>(icons().add(image));
}

win32::HICON icon_from_qicon(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  const QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.back();
  return icon.isNull() ? 0 : icon_from_image(icon.pixmap(size).toImage());
}

win32::HICON icon_from_image_bytes(const ByteSet& bytes) {
  return icon_from_image(QImage::fromData(bytes.data(), static_cast<int>(bytes.size())));
}

QImage icon_image(win32::HICON icon) {
  const QImage* image = icon == 0 ? nullptr : icons().find(static_cast<std::uint32_t>(icon));
  return image == nullptr ? QImage() : *image;
}

win32::HICON set_window_small_icon(win32::HWND window, const QImage& image) {
  if (win32::IsWindow(window) == 0) return 0;
  const win32::HICON icon = icon_from_image(image);
  if (icon != 0) set_window_small_icon(window, icon);
  return icon;
}

win32::HICON set_window_small_icon(win32::HWND window, const QIcon& icon) {
  if (win32::IsWindow(window) == 0) return 0;
  const win32::HICON handle = icon_from_qicon(icon);
  if (handle != 0) set_window_small_icon(window, handle);
  return handle;
}

win32::HICON set_window_small_icon(win32::HWND window, const ByteSet& image_bytes) {
  return set_window_small_icon(
      window, QImage::fromData(image_bytes.data(), static_cast<int>(image_bytes.size())));
}

}  // namespace lilan::platform

namespace lilan::win32 {

HICON CreateIconFromResource(const std::uint8_t* bits, std::uint32_t size, BOOL icon,
                             std::uint32_t version) {
  if (bits == nullptr || size == 0 || size > 0x7FFFFFFF - 22 || icon == 0) return 0;
  if (version != ICON_RESOURCE_VERSION && version != 0x20000) return 0;
  const QByteArray file = platform::one_image_ico_file(bits, size);
  const QImage decoded = QImage::fromData(file, "ICO");
  const bool png =
      size >= 4 && bits[0] == 0x89 && bits[1] == 'P' && bits[2] == 'N' && bits[3] == 'G';
  return platform::icon_from_image(png ? decoded : platform::with_and_mask(decoded, bits, size));
}

}  // namespace lilan::win32
