// A small strict JSON reader for vorn-cli undump: RFC 8259 and nothing more,
// numbers kept as their text so that a real reads back to the exact float.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn {

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind Type = Kind::Null;
  bool Bool = false;
  std::string Text;  // a string's UTF-8, or a number as written
  std::vector<JsonValue> Items;
  std::vector<JsonMember> Members;  // in the order written, keys unique
};

struct JsonMember {
  std::string Key;
  JsonValue Value;
};

struct JsonError {
  std::string Where;  // "line 3, column 14" and the key being read, if any
  std::string Message;
};

// The document's one value, or what is wrong with it. Duplicate keys, text
// after the value, nesting deeper than 32 and invalid UTF-8 are errors.
std::variant<JsonValue, JsonError> ParseJson(std::string_view text);

const char* JsonKindName(JsonValue::Kind kind);

}  // namespace vorn
