/*
 * Copies text into a byte set and back, one char per byte, with no encoding step.
 */
#include "support/bytes.h"

namespace lilan::test {

ByteSet bytes_of(std::string_view text) { return ByteSet(text.begin(), text.end()); }

std::string text_of(const ByteSet& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace lilan::test
