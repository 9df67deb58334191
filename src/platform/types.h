// The program's shared value types; the platform layer passes them too, so they live here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lilan {

// GBK (code page 936) bytes; never a NUL inside: a NUL ends a text made from bytes.
using GbkText = std::string;

// A byte buffer that may hold zero bytes anywhere; empty stands for a missing one too.
using ByteSet = std::vector<std::uint8_t>;

// An optional argument: the given-flag is has_value(), so a given empty value still counts.
template <typename T>
using OptionalArg = std::optional<T>;

}  // namespace lilan
