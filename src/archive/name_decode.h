// Decoding of stored entry names into the wide keys of the name index.
#pragma once

#include <cstdint>

#include "archive/wide_string.h"
#include "base/byte_reader.h"

namespace zipgfx {

// Decodes n stored name bytes (1 to 259 of them; the text ends at a NUL byte) as
// UTF-8 or in the OEM code page. False when nothing decodes: an empty text, a name
// too long for the 260-byte stage, or a failed conversion.
bool DecodeEntryName(const std::uint8_t* name, std::uint32_t length, bool utf8, WideString* decoded);

// True when the name's text (up to a NUL byte) holds a byte above 0x7F and is
// well-formed UTF-8 throughout: no stray trail bytes, overlong forms, encoded
// surrogates or code points beyond U+10FFFF. Text in an OEM code page rarely is.
bool IsUtf8BeyondAscii(const std::uint8_t* name, std::uint32_t length);

// The UTF-8 name of an Info-ZIP Unicode Path extra field, when extra holds one whose
// CRC-32 matches the stored name bytes; null otherwise.
const std::uint8_t* FindUnicodePathName(const ByteReader& extra, const std::uint8_t* storedName,
                                        std::uint32_t storedLength, std::uint32_t* utf8Length);

}  // namespace zipgfx
