// Where the program's results go: text and bytes on the standard streams, and
// output files that are either written whole or not left behind at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zipgfx::tool {

using Bytes = std::vector<std::uint8_t>;

// Text to standard output or standard error: through the console when it is one,
// else as UTF-8, so that non-ASCII paths survive a pipe or a file.
void PrintOut(const std::wstring& text);
void PrintError(const std::wstring& text);

// Raw bytes to standard output, untranslated.
bool WriteStandardOutput(const std::uint8_t* data, std::size_t size);

// Writes the file, replacing any earlier one. When any write fails the partial
// file is deleted and error says why.
bool WriteWholeFile(const std::wstring& path, const Bytes& bytes, std::wstring* error);

std::string ToUtf8(const std::wstring& text);

}  // namespace zipgfx::tool
