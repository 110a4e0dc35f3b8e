/*
 * Turns JSON text into a tree of JsonValue by recursive descent. ParseJson runs one Parser over
 * the text; Document reads a single value, and Value calls itself for array items and object
 * members. All steps share one offset, which moves forward past what has been accepted and is
 * quoted in the exception when something does not fit. Nesting depth is limited only by the call
 * stack.
 */
#include "json_value.h"

#include <cstdlib>
#include <stdexcept>

namespace zipgfx_bench {
namespace {

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value();
    SkipSpace();
    // Only white space may follow the value, so "1 2" fails at offset 2.
    if (at_ != text_.size()) Fail("trailing characters");
    return value;
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string("JSON: ") + what + " at offset " + std::to_string(at_));
  }
  void SkipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail("unexpected character");
  }
  // Moves on only after a full match, so a failed try leaves the offset for the next alternative.
  bool TakeWord(const char* word) {
    const std::string w(word);
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }

  JsonValue Value() {
    SkipSpace();
    if (at_ >= text_.size()) Fail("unexpected end");
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value.kind = JsonValue::Kind::kObject;
      // The empty object is handled first because the loop below demands a name; so a comma before
      // the closing brace fails as well.
      if (Take('}')) return value;
      do {
        SkipSpace();
        std::string name = String();
        Expect(':');
        // If a name occurs twice, the later value replaces the earlier one.
        value.members[name] = Value();
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at_;
      value.kind = JsonValue::Kind::kArray;
      if (Take(']')) return value;
      do {
        value.items.push_back(Value());
      } while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      value.text = String();
    } else if (TakeWord("true") || TakeWord("false")) {
      value.kind = JsonValue::Kind::kBool;
      // c still holds the word's first letter, although TakeWord has moved on.
      value.boolean = c == 't';
    } else if (TakeWord("null")) {
      value.kind = JsonValue::Kind::kNull;
    } else {
      const char* start = text_.c_str() + at_;
      char* end = nullptr;
      // strtod finds the number's end itself; an end equal to start means that nothing was
      // converted.
      value.number = std::strtod(start, &end);
      if (end == start) Fail("bad value");
      value.kind = JsonValue::Kind::kNumber;
      at_ += static_cast<std::size_t>(end - start);
    }
    return value;
  }

  // Does not skip white space, so callers must stand on the opening quote.
  std::string String() {
    if (at_ >= text_.size() || text_[at_] != '"') Fail("string expected");
    ++at_;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) Fail("unfinished escape");
      c = text_[at_++];
      switch (c) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'u': {
          if (at_ + 4 > text_.size()) Fail("short \\u escape");
          const unsigned long unit = std::strtoul(text_.substr(at_, 4).c_str(), nullptr, 16);
          // For example, 0041 gives 'A' and 00E9 gives '?'.
          at_ += 4;
          // The benchmark output is ASCII; anything else is kept as a marker.
          out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
          break;
        }
        // Covers the escaped quote, backslash and slash, which stand for themselves.
        default: out.push_back(c);
      }
    }
    if (at_ >= text_.size()) Fail("unfinished string");
    ++at_;
    return out;
  }

  // A reference, so the text must outlive the parser.
  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
  // One shared null with no members, so chained look-ups through a missing name end in null again,
  // and the returned reference stays valid.
  static const JsonValue kNullValue;
  const auto found = members.find(name);
  return found == members.end() ? kNullValue : found->second;
}

JsonValue ParseJson(const std::string& text) { return Parser(text).Document(); }

}  // namespace zipgfx_bench
