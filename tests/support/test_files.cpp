/*
 * Converts strings and moves whole files between disk and byte vectors. Paths are relative, so the
 * tests must run in a folder that holds fixtures/ and an existing tmp/. A file that cannot be
 * opened or written is reported as std::runtime_error with its path.
 */
#include "support/test_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace zipgfx_test {

Wide ToWide(const std::string& utf8) {
  Wide wide;
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = lead;
    // The lead byte tells how many bytes follow, and the shifted mask keeps its payload bits: 0xE2
    // has 2 trailing bytes, and 0x3F >> 2 = 0x0F leaves 2.
    int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (trailing > 0) code = lead & (0x3F >> trailing);
    for (int t = 1; t <= trailing && i + t < utf8.size(); ++t) code = (code << 6) | (utf8[i + t] & 0x3F);
    i += 1 + trailing;
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      wide.push_back(static_cast<WCHAR>(0xD800 + (code >> 10)));
      wide.push_back(static_cast<WCHAR>(0xDC00 + (code & 0x3FF)));
    } else {
      wide.push_back(static_cast<WCHAR>(code));
    }
  }
  return wide;
}

std::string FixturePath(const std::string& name) { return "fixtures/" + name; }

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TempFile::TempFile(const Bytes& bytes, const std::string& suffix) {
  static std::mt19937_64 generator{std::random_device{}()};
  static unsigned counter = 0;
  // The counter keeps names apart within one process, the random number between processes that
  // share tmp/.
  path_ = "tmp/t" + std::to_string(generator() % 1000000000) + "_" + std::to_string(counter++) + suffix;
  std::ofstream out(path_, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path_);
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) return "byte " + std::to_string(i) + " differs";
  }
  return "same bytes";
}

}  // namespace zipgfx_test
