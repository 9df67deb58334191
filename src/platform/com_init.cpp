/*
 * Counts CoInitialize calls per thread in place of COM, so code that pairs them runs without it.
 */
#include "platform/com_init.h"

namespace {
thread_local std::int32_t com_count = 0;
}  // namespace

namespace lilan::win32 {

// The post-increment tests the old value, so only a thread's first call sees 0.
HRESULT CoInitialize(void*) { return com_count++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (com_count > 0) --com_count;
}

}  // namespace lilan::win32

namespace lilan::platform {

std::int32_t com_init_count() { return com_count; }

void com_initialize_for_runtime() { win32::CoInitialize(nullptr); }

}  // namespace lilan::platform
