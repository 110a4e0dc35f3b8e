// MultiByteToWideChar for the two code pages that entry names use: UTF-8, and the
// OEM code page, which natively is 437 (as on a US-English Windows and under wine's
// default locale), so that both builds decode names alike.
#include <windows.h>

#include <cstddef>
#include <cstring>

namespace {

// Code page 437, bytes 0x80 to 0xFF; the lower half is ASCII.
const char16_t kCodePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char16_t kReplacementCharacter = 0xFFFD;

// Where decoded units go: counted always, stored while there is room. No allocation,
// as on Windows, so that a directory walk costs none per name.
class WideSink {
 public:
  WideSink(LPWSTR target, std::size_t capacity) : target_(target), capacity_(capacity) {}
  void Put(char16_t unit) {
    if (count_ < capacity_) target_[count_] = unit;
    ++count_;
  }
  std::size_t Count() const { return count_; }

 private:
  LPWSTR target_;
  std::size_t capacity_;
  std::size_t count_ = 0;
};

// Decodes UTF-8 as Windows does without MB_ERR_INVALID_CHARS: each ill-formed
// sequence becomes U+FFFD, and characters beyond the BMP become surrogate pairs.
void DecodeUtf8(const unsigned char* text, std::size_t length, WideSink* out) {
  std::size_t i = 0;
  while (i < length) {
    unsigned char lead = text[i];
    if (lead < 0x80) {
      out->Put(lead);
      ++i;
      continue;
    }
    int trailing = 0;
    std::uint32_t code = 0;
    std::uint32_t lowest = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1, code = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2, code = lead & 0x0F, lowest = 0x800;
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3, code = lead & 0x07, lowest = 0x10000;
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;
    } else {
      out->Put(kReplacementCharacter);
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    bool wellFormed = true;
    for (int t = 0; t < trailing; ++t, ++next) {
      unsigned char low = t == 0 ? secondLow : 0x80, high = t == 0 ? secondHigh : 0xBF;
      if (next >= length || text[next] < low || text[next] > high) {
        wellFormed = false;
        break;
      }
      code = (code << 6) | (text[next] & 0x3F);
    }
    if (!wellFormed || code < lowest) {
      out->Put(kReplacementCharacter);
      i = next;  // the maximal ill-formed part is replaced once
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out->Put(static_cast<char16_t>(0xD800 + (code >> 10)));
      out->Put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out->Put(static_cast<char16_t>(code));
    }
    i = next;
  }
}

void DecodeCodePage437(const unsigned char* text, std::size_t length, WideSink* out) {
  for (std::size_t i = 0; i < length; ++i) {
    out->Put(text[i] < 0x80 ? char16_t{text[i]} : kCodePage437High[text[i] - 0x80]);
  }
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target, int targetLength) {
  if (source == nullptr || sourceLength == 0 || sourceLength < -1 || targetLength < 0 || flags != 0 ||
      (codePage != CP_UTF8 && codePage != CP_OEMCP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 converts up to and including the terminating NUL.
  std::size_t length = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceLength);
  const auto* bytes = reinterpret_cast<const unsigned char*>(source);
  // A target length of 0 asks for the count alone.
  WideSink wide(target, targetLength == 0 ? 0 : static_cast<std::size_t>(targetLength));
  if (codePage == CP_UTF8) {
    DecodeUtf8(bytes, length, &wide);
  } else {
    DecodeCodePage437(bytes, length, &wide);
  }
  if (targetLength != 0 && wide.Count() > static_cast<std::size_t>(targetLength)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return static_cast<int>(wide.Count());
}
