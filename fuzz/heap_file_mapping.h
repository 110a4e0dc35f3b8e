// What the fuzz targets' file-mapping stand-in still holds, so that a target can check
// that closing an archive released every handle and view.
#pragma once

#include <cstddef>

namespace zipgfx_fuzz {

// Files, mappings and views not yet closed or unmapped.
std::size_t CountOpenMappingObjects();

}  // namespace zipgfx_fuzz
