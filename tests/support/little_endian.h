// Little-endian fields of byte-built files (ZIP records, BMP headers). Append* grows
// the buffer by the field; Patch* overwrites a field already written, at its offset,
// so that a case can make one header lie after the builder wrote it honestly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zipgfx_test {

using Bytes = std::vector<std::uint8_t>;

void Append16(Bytes* bytes, std::uint32_t value);  // the low 16 bits
void Append32(Bytes* bytes, std::uint32_t value);
void Append64(Bytes* bytes, std::uint64_t value);
void AppendBytes(Bytes* bytes, const Bytes& more);
void AppendText(Bytes* bytes, const std::string& text);

// The offset must lie inside the bytes already written.
void Patch16(Bytes* bytes, std::size_t offset, std::uint16_t value);
void Patch32(Bytes* bytes, std::size_t offset, std::uint32_t value);
void Patch64(Bytes* bytes, std::size_t offset, std::uint64_t value);

std::uint16_t Get16(const Bytes& bytes, std::size_t offset);
std::uint32_t Get32(const Bytes& bytes, std::size_t offset);
std::uint64_t Get64(const Bytes& bytes, std::size_t offset);

}  // namespace zipgfx_test
