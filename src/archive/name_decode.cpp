#include "archive/name_decode.h"

#include <windows.h>
#include <zlib.h>

#include <cstring>

#include "archive/zip_records.h"

namespace zipgfx {

bool DecodeEntryName(const std::uint8_t* name, std::uint32_t length, bool utf8, WideString* decoded) {
  if (length == 0 || length >= kNameBufferSize) return false;
  char staged[kNameBufferSize];
  std::memcpy(staged, name, length);
  staged[length] = '\0';
  WCHAR wide[kNameBufferSize];
  int count = MultiByteToWideChar(utf8 ? CP_UTF8 : CP_OEMCP, 0, staged, -1, wide, kNameBufferSize);
  // The count includes the NUL; a name whose first byte is NUL decodes to nothing.
  if (count <= 1) return false;
  decoded->assign(wide, static_cast<std::size_t>(count - 1));
  return true;
}

const std::uint8_t* FindUnicodePathName(const ByteReader& extra, const std::uint8_t* storedName,
                                        std::uint32_t storedLength, std::uint32_t* utf8Length) {
  // Extra fields are (id: 2 bytes, size: 2 bytes, data) one after the other.
  std::size_t offset = 0;
  std::uint16_t id, size;
  while (extra.ReadU16(offset, &id) && extra.ReadU16(offset + 2, &size)) {
    const std::uint8_t* data = extra.At(offset + 4, size);
    if (data == nullptr) return nullptr;
    if (id == kUnicodePathExtraId && size > 5 && data[0] == kUnicodePathVersion) {
      std::uint32_t nameCrc;
      ByteReader(data, size).ReadU32(1, &nameCrc);
      if (nameCrc != crc32(0, storedName, storedLength)) return nullptr;
      *utf8Length = size - 5u;
      return data + 5;
    }
    offset += 4u + size;
  }
  return nullptr;
}

}  // namespace zipgfx
