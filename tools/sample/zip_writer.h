// Writes a plain single-disk ZIP archive: local headers with the data, then the
// central directory and the end record. Enough for the sample archive; it makes
// no ZIP64, data descriptors or encryption.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample/sample_content.h"

namespace zipgfx::sample {

// The archive of the given entries, stored (method 0) or deflated (method 8), with
// a fixed modification time so that every build makes the same bytes. Empty when
// deflating fails.
Bytes MakeZipArchive(const std::vector<SampleEntry>& entries);

}  // namespace zipgfx::sample
