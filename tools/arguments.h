// The command line's words: numbers, colours and sizes, read strictly, so that a
// typing slip is reported instead of drawing something else.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zipgfx::tool {

// A decimal 32-bit signed integer, nothing before or after it.
bool ParseInteger(const std::wstring& text, int* value);

// "#RRGGBB" in hexadecimal, either letter case.
bool ParseColour(const std::wstring& text, COLORREF* colour);

// "WxH" (or "WXH"): both between 1 and kMaxPictureSide.
constexpr int kMaxPictureSide = 16384;
bool ParseSize(const std::wstring& text, int* width, int* height);

// Walks the arguments after the command name.
class ArgumentCursor {
 public:
  ArgumentCursor(const std::vector<std::wstring>& arguments) : arguments_(arguments) {}

  bool AtEnd() const { return next_ >= arguments_.size(); }
  const std::wstring& Peek(std::size_t ahead = 0) const;
  bool Has(std::size_t count) const { return arguments_.size() - next_ >= count; }
  const std::wstring& Take() { return arguments_[next_++]; }

  // True when the next count arguments are all integers.
  bool IntegersFollow(std::size_t count) const;

 private:
  const std::vector<std::wstring>& arguments_;
  std::size_t next_ = 0;
};

bool IsHelp(const std::wstring& argument);

}  // namespace zipgfx::tool
