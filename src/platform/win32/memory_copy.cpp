/*
 * Copy routines over the C library: lstrcpyA gives null for either null pointer, and RtlMoveMemory
 * skips zero-length copies.
 */
#include "platform/win32/memory_copy.h"

#include <cstring>

namespace lilan::win32 {

char* lstrcpyA(char* target, const char* source) {
  if (target == nullptr || source == nullptr) return nullptr;
  return std::strcpy(target, source);
}

void RtlMoveMemory(void* target, const void* source, std::size_t length) {
  if (length != 0) std::memmove(target, source, length);
}

}  // namespace lilan::win32
