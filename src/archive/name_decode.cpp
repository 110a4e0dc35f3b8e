#include "archive/name_decode.h"

#include <windows.h>

#include <cstring>

#include "archive/entry_crc.h"
#include "archive/extra_fields.h"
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

bool IsUtf8BeyondAscii(const std::uint8_t* name, std::uint32_t length) {
  bool beyondAscii = false;
  std::uint32_t i = 0;
  while (i < length && name[i] != 0) {
    const std::uint8_t lead = name[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    beyondAscii = true;
    // The lead byte fixes the number of trail bytes and the range of the first one
    // (Unicode's table of well-formed byte sequences).
    std::uint32_t trailing;
    std::uint8_t firstLow = 0x80, firstHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      if (lead == 0xE0) firstLow = 0xA0;   // no overlong forms
      if (lead == 0xED) firstHigh = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      if (lead == 0xF0) firstLow = 0x90;   // no overlong forms
      if (lead == 0xF4) firstHigh = 0x8F;  // nothing beyond U+10FFFF
    } else {
      return false;
    }
    if (trailing >= length - i) return false;
    for (std::uint32_t t = 1; t <= trailing; ++t) {
      const std::uint8_t low = t == 1 ? firstLow : 0x80, high = t == 1 ? firstHigh : 0xBF;
      if (name[i + t] < low || name[i + t] > high) return false;
    }
    i += 1 + trailing;
  }
  return beyondAscii;
}

const std::uint8_t* FindUnicodePathName(const ByteReader& extra, const std::uint8_t* storedName,
                                        std::uint32_t storedLength, std::uint32_t* utf8Length) {
  ExtraFieldReader fields(extra);
  std::uint16_t id;
  ByteReader data;
  while (fields.Next(&id, &data)) {
    if (id == kUnicodePathExtraId && data.Size() > 5 && data.Data()[0] == kUnicodePathVersion) {
      std::uint32_t nameCrc;
      data.ReadU32(1, &nameCrc);
      if (nameCrc != UpdateCrc32(0, storedName, storedLength)) return nullptr;
      *utf8Length = static_cast<std::uint32_t>(data.Size() - 5);
      return data.Data() + 5;
    }
  }
  return nullptr;
}

}  // namespace zipgfx
