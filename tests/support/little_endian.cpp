/*
 * Takes integers apart with shifts and puts them together again in a byte vector, so the result
 * does not depend on the byte order of the machine. The wider functions are built from the
 * narrower ones, low half first. Patching and reading past the end throw std::out_of_range, while
 * appending just grows the vector.
 */
#include "support/little_endian.h"

#include <stdexcept>

namespace zipgfx_test {

void Append16(Bytes* bytes, std::uint32_t value) {
  bytes->push_back(static_cast<std::uint8_t>(value));
  bytes->push_back(static_cast<std::uint8_t>(value >> 8));
}

void Append32(Bytes* bytes, std::uint32_t value) {
  Append16(bytes, value & 0xFFFF);
  Append16(bytes, value >> 16);
}

void Append64(Bytes* bytes, std::uint64_t value) {
  Append32(bytes, static_cast<std::uint32_t>(value));
  Append32(bytes, static_cast<std::uint32_t>(value >> 32));
}

// more must be another vector than *bytes: insert may not take iterators into the vector it grows.
void AppendBytes(Bytes* bytes, const Bytes& more) { bytes->insert(bytes->end(), more.begin(), more.end()); }

void AppendText(Bytes* bytes, const std::string& text) { bytes->insert(bytes->end(), text.begin(), text.end()); }

void Patch16(Bytes* bytes, std::size_t offset, std::uint16_t value) {
  // Subtracting from the size, once the offset is known to be within it, cannot wrap as offset + 2
  // could.
  if (offset > bytes->size() || bytes->size() - offset < 2) throw std::out_of_range("Patch16 past the end");
  (*bytes)[offset] = static_cast<std::uint8_t>(value);
  (*bytes)[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Patch32(Bytes* bytes, std::size_t offset, std::uint32_t value) {
  if (offset > bytes->size() || bytes->size() - offset < 4) throw std::out_of_range("Patch32 past the end");
  Patch16(bytes, offset, value & 0xFFFF);
  Patch16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

void Patch64(Bytes* bytes, std::size_t offset, std::uint64_t value) {
  // Checked for all 8 bytes up front; otherwise the low half could be written before the high half
  // threw.
  if (offset > bytes->size() || bytes->size() - offset < 8) throw std::out_of_range("Patch64 past the end");
  Patch32(bytes, offset, static_cast<std::uint32_t>(value));
  Patch32(bytes, offset + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint16_t Get16(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

std::uint32_t Get32(const Bytes& bytes, std::size_t offset) {
  return Get16(bytes, offset) | static_cast<std::uint32_t>(Get16(bytes, offset + 2)) << 16;
}

std::uint64_t Get64(const Bytes& bytes, std::size_t offset) {
  return Get32(bytes, offset) | static_cast<std::uint64_t>(Get32(bytes, offset + 4)) << 32;
}

}  // namespace zipgfx_test
