// The CRC-32 of extracted bytes, as zlib's crc32 computes it, but folded 64 bytes at a
// time with carry-less multiplication where the processor has it, 128 bytes with
// VPCLMULQDQ: a table-driven loop was a third of a stored extraction. The library's
// one CRC-32: entries and the names of Unicode Path fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipgfx {

// crc extended over length bytes at data; the same value as zlib's crc32(crc, data, length).
std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

// Whether UpdateCrc32 can fold with PCLMULQDQ on this processor.
bool HasCarrylessCrc32();

// The folding alone, for whole 16-byte blocks: length is a multiple of 16, at least 64.
// Only where HasCarrylessCrc32() is true.
std::uint32_t FoldCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

// Whether UpdateCrc32 can fold 128 bytes a step with VPCLMULQDQ on 256-bit registers.
bool HasWideCarrylessCrc32();

// That folding alone: length is a multiple of 16, at least 128. Only where
// HasWideCarrylessCrc32() is true.
std::uint32_t FoldCrc32Wide(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

}  // namespace zipgfx
