#pragma once

#include <windows.h>

#include <string>

namespace zipgfx {

// A UTF-16 string: the keys of the name index and the names the host passes.
using WideString = std::basic_string<WCHAR>;

}  // namespace zipgfx
