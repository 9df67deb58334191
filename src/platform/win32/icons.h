// Icons by 32-bit handle. An icon is an image kept in the icon registry until the process
// ends: like a Windows icon it outlives the window that shows it, and nothing here destroys
// one. Decoding needs no QApplication; showing an icon does.
#pragma once

#include <QIcon>
#include <QImage>
#include <cstdint>

#include "platform/types.h"
#include "platform/win32/window_types.h"

namespace lilan::win32 {

inline constexpr std::uint32_t ICON_RESOURCE_VERSION = 0x30000;

// An icon from one image of an .ico file: a DIB (its BITMAPINFOHEADER, colour table, colour
// bitmap and AND mask, with the height counted twice) or a PNG. 0 for bytes that make no icon,
// for a cursor (icon FALSE) and for a version other than 0x30000 or 0x20000.
HICON CreateIconFromResource(const std::uint8_t* bits, std::uint32_t size, BOOL icon,
                             std::uint32_t version);

}  // namespace lilan::win32

namespace lilan::platform {

// 0 for a null image or icon.
win32::HICON icon_from_image(const QImage& image);
win32::HICON icon_from_qicon(const QIcon& icon);
// Bytes of any image file Qt reads (PNG, BMP, GIF, a whole .ico file); 0 when they are none.
win32::HICON icon_from_image_bytes(const ByteSet& bytes);

// The icon's image; a null image for 0 or an unknown handle.
QImage icon_image(win32::HICON icon);

// Makes an icon of the image and gives it to the window as its small icon (WM_GETICON with
// ICON_SMALL then answers with it). The icon's handle, or 0 when the image makes no icon or
// the window does not exist.
win32::HICON set_window_small_icon(win32::HWND window, const QImage& image);
win32::HICON set_window_small_icon(win32::HWND window, const QIcon& icon);
win32::HICON set_window_small_icon(win32::HWND window, const ByteSet& image_bytes);

}  // namespace lilan::platform
