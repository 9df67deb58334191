/*
 * Keeps icons as QImages in a handle table with its own base, and turns image data into icon
 * handles. An icon can come from a QImage, from a QIcon (its last listed size, or 32×32 when none
 * is listed), from bytes Qt can decode, or from an .ico resource through CreateIconFromResource.
 * That function sends PNG data to Qt and decodes a DIB itself with decode_dib. The
 * set_window_small_icon overloads check that the window exists, make the icon and pass its handle
 * to the overload that takes a handle. Nothing here removes an icon from the table.
 */
#include "platform/win32/icons.h"

#include <QList>
#include <QSize>
#include <algorithm>
#include <array>

#include "platform/little_endian.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/window_registry.h"

namespace lilan::platform {

namespace {

HandleTable<QImage>& icons() {
  static HandleTable<QImage> table(0x00600000);
  return table;
}

bool is_png(const std::uint8_t* bits, std::uint32_t size) {
  static constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P',  'N',  'G',
                                                            '\r', '\n', 0x1A, '\n'};
  // The size is checked first, so std::equal never reads past the given bytes.
  return size >= signature.size() && std::equal(signature.begin(), signature.end(), bits);
}

// An icon's DIB: its BITMAPINFOHEADER, the colour table, the colour bitmap and the AND mask,
// rows bottom-up, the height counted twice. Decoded here rather than by Qt's .ico reader,
// which keeps every pixel opaque and mixes a 32-bit image's alpha with the mask.
QImage decode_dib(const std::uint8_t* bits, std::uint32_t size) {
  if (size < 40) return {};
  // Fields are read at BITMAPINFOHEADER offsets: width at 4, doubled height at 8, planes at 12,
  // bit count at 14, compression at 16 and colours used at 32.
  const std::uint64_t header_size = read_le32(bits);
  const auto width = static_cast<std::int32_t>(read_le32(bits + 4));
  const auto double_height = static_cast<std::int32_t>(read_le32(bits + 8));
  const std::uint32_t bit_count = read_le16(bits + 14);
  const std::uint32_t colours_used = read_le32(bits + 32);
  const bool known_depth =
      bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 24 || bit_count == 32;
  // Windows icons are at most 256 pixels wide; the limit keeps a bad header from asking for
  // a huge image.
  if (header_size < 40 || width <= 0 || width > 1024 || double_height < 2 || double_height > 2048 ||
      read_le16(bits + 12) != 1 || !known_depth || read_le32(bits + 16) != 0) {  // BI_RGB only
    return {};
  }
  const std::int32_t height = double_height / 2;
  const std::uint64_t colours =
      bit_count <= 8 ? (colours_used != 0 ? colours_used : 1u << bit_count) : 0;
  if (colours > 256) return {};
  const std::uint64_t colour_offset = header_size + 4 * colours;
  // Rows are padded to whole 4-byte words. A 32×32 8-bit image with a 40-byte header has
  // colour_offset 1064, colour_row 32, mask_offset 2088 and mask_row 4, so it needs 2216 bytes.
  const std::uint64_t colour_row = (static_cast<std::uint64_t>(width) * bit_count + 31) / 32 * 4;
  const std::uint64_t mask_offset = colour_offset + colour_row * height;
  const std::uint64_t mask_row = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  // The whole layout is checked once, in 64-bit arithmetic, so every read in the loops below stays
  // inside size.
  if (mask_offset + mask_row * height > size) return {};

  const auto colour_at = [&](std::int32_t x, const std::uint8_t* row) -> QRgb {
    if (bit_count >= 24) {
      const std::uint8_t* p = row + x * (bit_count / 8);
      // 24-bit pixels get alpha 0, so only 32-bit data with a nonzero alpha byte skips the mask.
      return qRgba(p[2], p[1], p[0], bit_count == 32 ? p[3] : 0);
    }
    const std::uint32_t bit = static_cast<std::uint32_t>(x) * bit_count;
    const std::uint32_t index =
        (row[bit / 8] >> (8 - bit_count - bit % 8)) & ((1u << bit_count) - 1);
    // An index past the colour table gives transparent black.
    if (index >= colours) return qRgba(0, 0, 0, 0);
    const std::uint8_t* entry = bits + header_size + 4 * index;
    return qRgba(entry[2], entry[1], entry[0], 0);
  };
  QImage image(width, height, QImage::Format_ARGB32);
  bool has_alpha = false;
  for (std::int32_t y = 0; y < height; ++y) {
    // The data is stored bottom-up, so image row y is data row height - 1 - y.
    const std::uint8_t* row = bits + colour_offset + colour_row * (height - 1 - y);
    for (std::int32_t x = 0; x < width; ++x) {
      const QRgb colour = colour_at(x, row);
      has_alpha = has_alpha || qAlpha(colour) != 0;
      image.setPixel(x, y, colour);
    }
  }
  // A 32-bit image with an alpha channel ignores the mask, as on Windows.
  if (has_alpha) return image;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* mask = bits + mask_offset + mask_row * (height - 1 - y);
    for (std::int32_t x = 0; x < width; ++x) {
      // Mask bits run from the high bit down; a set bit makes the pixel fully transparent and a
      // clear one fully opaque.
      const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
      const QRgb colour = image.pixel(x, y);
      image.setPixel(x, y, qRgba(qRed(colour), qGreen(colour), qBlue(colour), masked ? 0 : 255));
    }
  }
  return image;
}

}  // namespace

win32::HICON icon_from_image(const QImage& image) {
  if (image.isNull()) return 0;
  // The table gives 0 when it cannot add, and that becomes the failure handle.
  return static_cast<win32::HICON>(icons().add(image));
}

win32::HICON icon_from_qicon(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  // A null icon gives 0 even though a size was chosen first.
  const QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.back();
  return icon.isNull() ? 0 : icon_from_image(icon.pixmap(size).toImage());
}

win32::HICON icon_from_image_bytes(const ByteSet& bytes) {
  return icon_from_image(QImage::fromData(bytes.data(), static_cast<int>(bytes.size())));
}

QImage icon_image(win32::HICON icon) {
  // Handle 0 skips the lookup entirely.
  const QImage* image = icon == 0 ? nullptr : icons().find(static_cast<std::uint32_t>(icon));
  return image == nullptr ? QImage() : *image;
}

win32::HICON set_window_small_icon(win32::HWND window, const QImage& image) {
  // The window is checked first, so no icon is stored for a window that does not exist.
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
  // The bytes are decoded first; the QImage overload then checks the window.
  return set_window_small_icon(
      window, QImage::fromData(image_bytes.data(), static_cast<int>(image_bytes.size())));
}

}  // namespace lilan::platform

namespace lilan::win32 {

HICON CreateIconFromResource(const std::uint8_t* bits, std::uint32_t size, BOOL icon,
                             std::uint32_t version) {
  // The size cap keeps the static_cast<int> used for QImage::fromData in range.
  if (bits == nullptr || size == 0 || size > 0x7FFFFFFF || icon == 0) return 0;
  if (version != ICON_RESOURCE_VERSION && version != 0x20000) return 0;
  const QImage image = platform::is_png(bits, size)
                           ? QImage::fromData(bits, static_cast<int>(size), "PNG")
                           : platform::decode_dib(bits, size);
  return platform::icon_from_image(image);
}

}  // namespace lilan::win32
