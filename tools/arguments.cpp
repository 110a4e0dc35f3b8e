/*
 * Turns command-line words into numbers, colours and sizes, and checks ahead in the word list
 * before words are taken. Each parser reads the whole word or returns false, and it leaves its
 * output parameters untouched on failure. The decimal parsers share one digit reader that enforces
 * the caller's upper limit.
 */
#include "arguments.h"

#include <cstdint>

namespace zipgfx::tool {
namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Digits only, at most up to limit.
bool ParseUnsigned(const std::wstring& text, std::size_t begin, std::size_t end, std::int64_t limit,
                   std::int64_t* value) {
  // An empty range is no number, which is how a lone "-" or a size such as "640x" is refused.
  if (begin >= end) return false;
  std::int64_t result = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    result = result * 10 + (text[i] - L'0');
    // Checking after every digit keeps result at or below limit before the next multiplication by
    // ten, so a long run of digits cannot overflow 64 bits.
    if (result > limit) return false;
  }
  *value = result;
  return true;
}

}  // namespace

bool ParseInteger(const std::wstring& text, int* value) {
  const bool negative = !text.empty() && text[0] == L'-';
  std::int64_t magnitude = 0;
  // The negative side reaches one further: "-2147483648" has the magnitude 2147483648, which fits
  // only after negation in 64 bits.
  if (!ParseUnsigned(text, negative ? 1 : 0, text.size(), negative ? 2147483648LL : 2147483647LL, &magnitude)) {
    return false;
  }
  *value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool ParseColour(const std::wstring& text, COLORREF* colour) {
  if (text.size() != 7 || text[0] != L'#') return false;
  int channels[3];
  for (int c = 0; c < 3; ++c) {
    const int high = HexDigit(text[1 + 2 * c]);
    const int low = HexDigit(text[2 + 2 * c]);
    if (high < 0 || low < 0) return false;
    // "#FF8000" gives 15 * 16 + 15 = 255, then 128, then 0.
    channels[c] = high * 16 + low;
  }
  *colour = RGB(channels[0], channels[1], channels[2]);
  return true;
}

bool ParseSize(const std::wstring& text, int* width, int* height) {
  const std::size_t x = text.find_first_of(L"xX");
  if (x == std::wstring::npos) return false;
  std::int64_t w = 0;
  std::int64_t h = 0;
  // The split is at the first x, so "640x480x2" fails on the x left in the second half.
  if (!ParseUnsigned(text, 0, x, kMaxPictureSide, &w) ||
      !ParseUnsigned(text, x + 1, text.size(), kMaxPictureSide, &h) || w < 1 || h < 1) {
    return false;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

const std::wstring& ArgumentCursor::Peek(std::size_t ahead) const { return arguments_[next_ + ahead]; }

bool ArgumentCursor::IntegersFollow(std::size_t count) const {
  // Peek does no bounds check, so the count has to be confirmed first.
  if (!Has(count)) return false;
  int ignored = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!ParseInteger(Peek(i), &ignored)) return false;
  }
  return true;
}

bool IsHelp(const std::wstring& argument) { return argument == L"--help" || argument == L"-h"; }

}  // namespace zipgfx::tool
