// The two kernel copy routines the program calls by name.
#pragma once

#include <cstddef>

namespace lilan::win32 {

// Copies the text with its NUL into target, which must have room for it; returns target.
char* lstrcpyA(char* target, const char* source);

// Copies length bytes; the ranges may overlap.
void RtlMoveMemory(void* target, const void* source, std::size_t length);

}  // namespace lilan::win32
