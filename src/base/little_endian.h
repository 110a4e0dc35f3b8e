// The one decoder of stored little-endian fields: archive records, BMP headers and
// pixel words are all read through these, byte by byte, so that a field needs no
// alignment and reads the same on any host.
#pragma once

#include <cstdint>

namespace zipgfx {

inline std::uint16_t LoadLittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t LoadLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint64_t LoadLittleEndian64(const std::uint8_t* bytes) {
  return std::uint64_t{LoadLittleEndian32(bytes + 4)} << 32 | LoadLittleEndian32(bytes);
}

}  // namespace zipgfx
