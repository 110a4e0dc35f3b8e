// A small JSON reader for the tests of the check command's --json output: objects,
// arrays, strings (with their escapes, as UTF-8), integers, true, false and null.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zipgfx_test {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::int64_t number = 0;
  std::string text;
  std::vector<JsonValue> items;
  // Members in no particular order; a key given twice keeps its last value.
  std::map<std::string, JsonValue> members;

  bool IsNull() const { return kind == Kind::kNull; }
  // The member key, or a null value when there is none.
  const JsonValue& operator[](const std::string& key) const;
};

// Parses all of text; false, with error saying where, when it is not one JSON value.
bool ParseJson(const std::string& text, JsonValue* value, std::string* error);

}  // namespace zipgfx_test
