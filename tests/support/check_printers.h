// How GoogleTest prints the archive and BMP reasons in a failure message: by their
// stable names ("encrypted"), not as numbers.
#pragma once

#include <ostream>

#include "archive/unzip_checks.h"
#include "bmp/bmp_header.h"

namespace zipgfx {

inline void PrintTo(OpenCheck check, std::ostream* out) { *out << TextOf(check).name; }
inline void PrintTo(IndexCheck check, std::ostream* out) { *out << TextOf(check).name; }
inline void PrintTo(ExtractCheck check, std::ostream* out) { *out << TextOf(check).name; }
inline void PrintTo(BmpCheck check, std::ostream* out) { *out << TextOf(check).name; }

}  // namespace zipgfx
