// The byte ranges of code page 936, the GBK table the whole program uses: a lead byte and a
// trail byte after it make one double-byte character; 0x80 and 0xFF stand alone.
#pragma once

namespace lilan::platform {

constexpr bool is_gbk_lead_byte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

constexpr bool is_gbk_trail_byte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

}  // namespace lilan::platform
