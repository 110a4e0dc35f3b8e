// UTF-8 and the UTF-16 of the library's names and paths, converted by hand so that
// both builds of the check command print the same bytes.
#pragma once

#include <string>

#include "archive/wide_string.h"

namespace zipgfx::check {

// A lone surrogate becomes U+FFFD.
std::string Utf8Of(const WideString& text);
// A malformed sequence becomes U+FFFD.
WideString Utf16Of(const std::string& utf8);

}  // namespace zipgfx::check
