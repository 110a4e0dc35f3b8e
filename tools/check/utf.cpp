/*
 * Converts between UTF-16 and UTF-8 one code point at a time, putting U+FFFD in place of malformed
 * input instead of failing. Each direction decodes and checks the text in its own loop. The two
 * Append helpers only encode and check nothing, so surrogates and values above 10FFFF have to be
 * weeded out before they are called.
 */
#include "utf.h"

#include <cstdint>

namespace zipgfx::check {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUtf16(char32_t c, WideString* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<WCHAR>(c));
  } else {
    // The offset from 10000 has 20 bits, ten for each surrogate: 1F600 leaves F600, which gives
    // D83D and DE00.
    out->push_back(static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10)));
    out->push_back(static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
}

}  // namespace

std::string Utf8Of(const WideString& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = static_cast<std::uint16_t>(text[i]);
    // A high surrogate counts only with a low one right after it. Otherwise this unit alone is
    // replaced, and the next is read afresh.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
      const char32_t low = static_cast<std::uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &out);
        ++i;
        continue;
      }
    }
    AppendUtf8(unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit, &out);
  }
  return out;
}

WideString Utf16Of(const std::string& utf8) {
  WideString out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<WCHAR>(lead));
      ++i;
      continue;
    }
    // The lead byte gives the number of trail bytes, its own bits and the smallest
    // code point of that length (anything below is an overlong form).
    const std::size_t trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    const char32_t lowest = trailing == 3 ? 0x10000 : trailing == 2 ? 0x800 : 0x80;
    char32_t c = lead & (0x3F >> trailing);
    std::size_t taken = 1;
    while (taken <= trailing && i + taken < utf8.size() &&
           (static_cast<std::uint8_t>(utf8[i + taken]) & 0xC0) == 0x80) {
      c = c << 6 | (static_cast<std::uint8_t>(utf8[i + taken]) & 0x3F);
      ++taken;
    }
    // The lead range shuts out stray trail bytes, C0 and C1, and F5 upwards; the code point tests
    // catch longer overlong forms and encoded surrogates.
    const bool wellFormed = lead >= 0xC2 && lead <= 0xF4 && taken == trailing + 1 && c >= lowest && c <= 0x10FFFF &&
                            (c < 0xD800 || c >= 0xE000);
    if (wellFormed) {
      AppendUtf16(c, &out);
    } else {
      out.push_back(static_cast<WCHAR>(kReplacement));
    }
    // At least 1, so the loop advances. The byte that broke a sequence is not skipped: E2 82 41
    // becomes U+FFFD, then "A".
    i += taken;
  }
  return out;
}

}  // namespace zipgfx::check
