// The few Windows window types and message numbers the stand-ins use. Every handle, procedure
// and stored value is 32 bits wide, as on 32-bit Windows; procedures are ids from the function
// table (function_ids.h), never addresses.
#pragma once

#include <cstdint>

namespace lilan::win32 {

using BOOL = std::int32_t;
using UINT = std::uint32_t;
using WPARAM = std::uint32_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
// A window handle from the window registry; 0 names no window.
using HWND = std::int32_t;
// An icon handle from the icon registry; 0 names no icon.
using HICON = std::int32_t;
// A window procedure's id in the function table; 0 names none.
using WNDPROC = std::int32_t;

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;

inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr std::int32_t GWL_WNDPROC = -4;

}  // namespace lilan::win32
