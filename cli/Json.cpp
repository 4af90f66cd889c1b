/*
 * Reads JSON text into a tree of JsonValue by recursive descent, moving one position forward
 * through the text. Value picks a reader by the next character, and the object and array readers
 * call it again one level deeper. The first error throws a ParseFailure through all levels;
 * ParseJson catches it and makes a JsonError from the position and the keys still open.
 */
#include "cli/Json.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "core/TextFields.h"

namespace vorn {
namespace {

// Bounds the recursion, so that a long run of [ ends in an error and not in a stack overflow. The
// outermost value has depth 0: a number inside 32 arrays is read, inside 33 it is refused.
constexpr int MaxDepth = 32;

struct ParseFailure {
  std::size_t Pos;
  std::string Message;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : Text(text) {}

  JsonValue Document() {
    // Some editors begin UTF-8 text with a byte-order mark, which JSON
    // readers may pass over; a UTF-16 mark means the text is not UTF-8.
    if (Text.starts_with("\xef\xbb\xbf")) Pos = 3;
    if (Text.starts_with("\xff\xfe") || Text.starts_with("\xfe\xff"))
      Fail("a UTF-16 byte-order mark: a dump is UTF-8 text");
    SkipSpace();
    JsonValue value = Value(0);
    SkipSpace();
    if (Pos != Text.size()) Fail("text after the end of the JSON value");
    return value;
  }

  // Not unwound when Fail throws, so the last entry is then the key nearest to the error.
  std::vector<std::string> Keys;  // the keys of the values being read, outermost first

 private:
  [[noreturn]] void Fail(const std::string& message) { throw ParseFailure{Pos, message}; }

  bool AtEnd() const { return Pos >= Text.size(); }
  // Gives a zero at the end of the text, which matches no JSON token, so most callers need no end
  // check of their own.
  char Peek() const { return AtEnd() ? '\0' : Text[Pos]; }

  void SkipSpace() {
    while (!AtEnd() && (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\n' || Text[Pos] == '\r')) ++Pos;
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++Pos;
  }

  JsonValue Value(int depth) {
    if (depth > MaxDepth) Fail("nested too deeply");
    JsonValue value;
    switch (Peek()) {
      case '{':
        value.Type = JsonValue::Kind::Object;
        ObjectBody(value, depth);
        break;
      case '[':
        value.Type = JsonValue::Kind::Array;
        ArrayBody(value, depth);
        break;
      case '"':
        value.Type = JsonValue::Kind::String;
        value.Text = String();
        break;
      case 't':
      case 'f':
        value.Type = JsonValue::Kind::Bool;
        value.Bool = Peek() == 't';
        Word(value.Bool ? "true" : "false");
        break;
      case 'n':
        Word("null");
        break;
      default:
        value.Type = JsonValue::Kind::Number;
        // Kept as its characters, so no digits are lost before the reader of the value chooses an
        // integer or a real type.
        value.Text = Number();
    }
    return value;
  }

  void Word(std::string_view word) {
    if (Text.substr(Pos, word.size()) != word) Fail("expected a JSON value");
    Pos += word.size();
  }

  void ObjectBody(JsonValue& object, int depth) {
    Expect('{');
    std::unordered_set<std::string> seen;
    SkipSpace();
    if (Peek() == '}') {
      ++Pos;
      return;
    }
    for (;;) {
      SkipSpace();
      if (Peek() != '"') Fail("expected a key in double quotes");
      std::string key = String();
      if (!seen.insert(key).second) Fail("the key \"" + key + "\" appears twice");
      Keys.push_back(key);
      SkipSpace();
      Expect(':');
      SkipSpace();
      object.Members.push_back({key, Value(depth + 1)});
      SkipSpace();
      if (Peek() == '}') break;
      if (Peek() != ',') Fail("expected ',' or '}'");
      Keys.pop_back();
      ++Pos;
    }
    Keys.pop_back();
    ++Pos;
  }

  void ArrayBody(JsonValue& array, int depth) {
    Expect('[');
    SkipSpace();
    if (Peek() == ']') {
      ++Pos;
      return;
    }
    for (;;) {
      SkipSpace();
      array.Items.push_back(Value(depth + 1));
      SkipSpace();
      if (Peek() == ']') break;
      if (Peek() != ',') Fail("expected ',' or ']'");
      ++Pos;
    }
    ++Pos;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::string Number() {
    std::size_t start = Pos;
    auto digits = [this] {
      std::size_t first = Pos;
      while (Peek() >= '0' && Peek() <= '9') ++Pos;
      return Pos - first;
    };
    if (Peek() == '-') ++Pos;
    if (Peek() == '0') {
      // Nothing may follow a leading zero but a fraction or exponent: of 01 only the 0 is taken,
      // and the caller then fails on the 1.
      ++Pos;
    } else if (digits() == 0) {
      Pos = start;
      Fail("expected a JSON value");
    }
    if (Peek() == '.') {
      ++Pos;
      if (digits() == 0) Fail("expected a digit after the decimal point");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++Pos;
      if (Peek() == '+' || Peek() == '-') ++Pos;
      if (digits() == 0) Fail("expected a digit in the exponent");
    }
    return std::string(Text.substr(start, Pos - start));
  }

  unsigned Hex4() {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i, ++Pos) {
      char c = Peek();
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) Fail("expected four hex digits after \\u");
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  }

  char32_t Escape() {
    char c = Peek();
    ++Pos;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        return static_cast<char32_t>(c);
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      case 'u':
        break;
      default:
        // Steps back so that the error points at the unknown letter.
        --Pos;
        Fail("unknown escape in a string");
    }
    unsigned unit = Hex4();
    if (unit >= 0xDC00 && unit <= 0xDFFF) Fail("a lone low surrogate in a string");
    if (unit < 0xD800 || unit > 0xDBFF) return unit;
    if (Text.substr(Pos, 2) != "\\u") Fail("a high surrogate without its low half");
    Pos += 2;
    unsigned low = Hex4();
    if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low half");
    // Each half carries ten bits. For D83D DE00: 3D shifted by 10 is F400, plus 10000 and 200
    // gives 1F600.
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }

  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("a string that does not end");
      char c = Text[Pos];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in a string (write it escaped)");
      if (c == '\\') {
        ++Pos;
        AppendUtf8(out, Escape());
        continue;
      }
      // The character at start has passed the tests above, so a run holds at least one byte and
      // the loop advances. Bad UTF-8 is reported at the start of its run, not at the broken byte.
      std::size_t start = Pos;
      while (!AtEnd() && Text[Pos] != '"' && Text[Pos] != '\\' && static_cast<unsigned char>(Text[Pos]) >= 0x20) ++Pos;
      std::string_view run = Text.substr(start, Pos - start);
      if (!IsValidUtf8(run)) {
        Pos = start;
        Fail("a string that is not valid UTF-8");
      }
      out += run;
    }
    ++Pos;
    return out;
  }

  // A view, not a copy: the caller's text must outlive the parser.
  std::string_view Text;
  std::size_t Pos = 0;
};

std::string Where(std::string_view text, std::size_t pos, const std::vector<std::string>& keys) {
  pos = std::min(pos, text.size());
  // Lines and columns count from 1, columns in bytes: é takes two. Just after a line break, pos -
  // lineStart is 1.
  std::size_t line = 1 + std::count(text.begin(), text.begin() + pos, '\n');
  std::size_t lineStart = text.substr(0, pos).rfind('\n');
  std::size_t column = lineStart == std::string_view::npos ? pos + 1 : pos - lineStart;
  std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column);
  if (!keys.empty()) where += ", near \"" + keys.back() + "\"";
  return where;
}

}  // namespace

std::variant<JsonValue, JsonError> ParseJson(std::string_view text) {
  // Declared outside the try block, so that its Keys can still be read in the handler.
  Parser parser(text);
  try {
    return parser.Document();
  } catch (const ParseFailure& failure) {
    return JsonError{Where(text, failure.Pos, parser.Keys), failure.Message};
  }
}

const char* JsonKindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "true or false";
    case JsonValue::Kind::Number:
      return "a number";
    case JsonValue::Kind::String:
      return "a string";
    case JsonValue::Kind::Array:
      return "an array";
    case JsonValue::Kind::Object:
      return "an object";
  }
  // Reached only by a value that is none of the listed kinds.
  return "?";
}

}  // namespace vorn
