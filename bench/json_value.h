// Just enough JSON to read Google Benchmark's output: a parsed tree of values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zipgfx_bench {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // The member called name, or a null value.
  const JsonValue& operator[](const std::string& name) const;
  std::string String() const { return kind == Kind::kString ? text : std::string(); }
};

// Parses text; throws std::runtime_error, with the offset, on malformed input.
JsonValue ParseJson(const std::string& text);

}  // namespace zipgfx_bench
