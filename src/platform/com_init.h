// CoInitialize and CoUninitialize as a per-thread count; the components do not depend on it.
#pragma once

#include <cstdint>

namespace lilan::win32 {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

// Raises the calling thread's count: S_OK when it was 0, S_FALSE otherwise.
HRESULT CoInitialize(void* reserved);
// Lowers the calling thread's count; at 0 it stays 0.
void CoUninitialize();

}  // namespace lilan::win32

namespace lilan::platform {

// The calling thread's count, for tests.
std::int32_t com_init_count();
// The form runtime's own initialisation at start: one CoInitialize that it keeps until exit.
void com_initialize_for_runtime();

}  // namespace lilan::platform
