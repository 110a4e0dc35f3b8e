/*
 * Reads JSON by recursive descent over one string. ParseJson clears the result and hands the text
 * to a Parser, whose Parse picks a branch by the next character and calls itself for members and
 * items. The methods share the offset at_, which moves only forward, so a failure ends the whole
 * parse and at_ tells about where. On failure the value may be half filled.
 */
#include "support/json_value.h"

namespace zipgfx_test {
namespace {

class Parser {
 public:
  // Keeps a reference, so the text must outlive the parser.
  explicit Parser(const std::string& text) : text_(text) {}

  bool ParseAll(JsonValue* value, std::string* error) {
    // Only white space may follow the value: "1 2" stops with at_ at 2 and fails.
    const bool parsed = Parse(value) && (SkipSpace(), at_ == text_.size());
    if (!parsed) *error = "not JSON at byte " + std::to_string(at_);
    return parsed;
  }

 private:
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips white space even when c is not there, which is harmless between tokens.
  bool Take(char c) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool Word(const char* word) {
    const std::string w(word);
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  // Four hex digits give at most 0xFFFF, so three bytes are enough. 0xE9 becomes 0xC3 0xA9.
  static void AppendUtf8(std::uint32_t c, std::string* out) {
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | c >> 6));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | c >> 12));
      out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  bool ParseString(std::string* out) {
    if (!Take('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out->push_back(escape);
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return false;
          AppendUtf8(static_cast<std::uint32_t>(std::stoul(text_.substr(at_, 4), nullptr, 16)), out);
          at_ += 4;
          break;
        }
        default:
          return false;
      }
    }
    // The loop stopped at a quote or at the end of the text; at the end this fails.
    return Take('"');
  }
  bool Parse(JsonValue* value) {
    SkipSpace();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value->kind = JsonValue::Kind::kObject;
      if (Take('}')) return true;
      do {
        std::string key;
        JsonValue member;
        // ParseString appends, so each round needs a fresh key.
        if (!ParseString(&key) || !Take(':') || !Parse(&member)) return false;
        value->members[key] = std::move(member);
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++at_;
      value->kind = JsonValue::Kind::kArray;
      if (Take(']')) return true;
      do {
        value->items.emplace_back();
        if (!Parse(&value->items.back())) return false;
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      value->kind = JsonValue::Kind::kString;
      return ParseString(&value->text);
    }
    if (Word("true") || Word("false")) {
      value->kind = JsonValue::Kind::kBool;
      // at_ is already past the word: four back is the 't' of "true" but the 'a' of "false".
      value->boolean = text_[at_ - 4] == 't';
      return true;
    }
    // The value is still as constructed, which is kNull.
    if (Word("null")) return true;
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // No digit and no sign: nothing here starts a value.
    if (at_ == start) return false;
    value->kind = JsonValue::Kind::kNumber;
    value->number = std::stoll(text_.substr(start, at_ - start));
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  // Static, so the returned reference stays valid and lookups can be chained through missing
  // members.
  static const JsonValue kNull;
  const auto found = members.find(key);
  return found == members.end() ? kNull : found->second;
}

bool ParseJson(const std::string& text, JsonValue* value, std::string* error) {
  *value = JsonValue();
  return Parser(text).ParseAll(value, error);
}

}  // namespace zipgfx_test
