// Numbers stored low byte first, as the WAV header, icon images and the notification-area
// record lay them out whatever the machine's own order. The bytes may be char or uint8_t.
#pragma once

#include <cstdint>

namespace lilan::platform {

template <typename Byte>
concept OneByte = sizeof(Byte) == 1;

template <OneByte Byte>
constexpr std::uint16_t read_le16(const Byte* bytes) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                    static_cast<std::uint8_t>(bytes[1]) << 8);
}

template <OneByte Byte>
constexpr std::uint32_t read_le32(const Byte* bytes) {
  return read_le16(bytes) | static_cast<std::uint32_t>(read_le16(bytes + 2)) << 16;
}

constexpr void write_le16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void write_le32(std::uint8_t* bytes, std::uint32_t value) {
  write_le16(bytes, static_cast<std::uint16_t>(value));
  write_le16(bytes + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace lilan::platform
