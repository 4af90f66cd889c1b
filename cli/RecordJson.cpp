/*
 * Writes a patient record as JSON and reads such JSON back, keeping also the bytes behind a text's
 * ending zero and the bits of non-finite reals. One table of names, kinds and offsets drives both
 * directions; score blocks and item scores are handled apart. RecordDumper collects tails and bits
 * in side objects while it writes the values. RecordReader needs those side objects before it
 * reads the fields, and throws RecordJsonError on a problem. RecordFromJson turns that into its
 * return value and changes the caller's record only on success.
 */
#include "cli/RecordJson.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <variant>
#include <vector>

#include "cli/Format.h"
#include "cli/Json.h"
#include "core/TextFields.h"

namespace vorn {
namespace {

// Text may end at a zero, with the bytes behind it kept apart. Int is copied as 32 bits. Bytes
// become hex digits. Letters are characters over the whole width, with no ending zero looked for.
enum class FieldKind { Text, Int, Bytes, Letters };

struct FieldInfo {
  const char* Name;
  FieldKind Kind;
  std::size_t Offset;
  std::size_t Size;
};

// The JSON key is the member's own name, so renaming a member of TClientRecord changes the dump
// format, and dumps with the old key are refused. Offset and size come from the same member and
// follow the struct.
#define VORN_FIELD(kind, field) \
  { #field, FieldKind::kind, offsetof(TClientRecord, field), sizeof(TClientRecord::field) }
// Every field before the score blocks, in file order.
constexpr FieldInfo Fields[] = {
    VORN_FIELD(Text, FileMark),
    VORN_FIELD(Text, LastName),
    VORN_FIELD(Text, FirstName),
    VORN_FIELD(Text, MI),
    VORN_FIELD(Text, DOB),
    VORN_FIELD(Text, ID),
    VORN_FIELD(Text, Clinician),
    VORN_FIELD(Text, TestDate),
    VORN_FIELD(Text, Comments),
    VORN_FIELD(Int, CHAE),
    VORN_FIELD(Int, THAE),
    VORN_FIELD(Int, DHAU),
    VORN_FIELD(Int, HDU),
    VORN_FIELD(Int, OmitCostItem),
    VORN_FIELD(Text, RightEarMake),
    VORN_FIELD(Text, RightEarModel),
    VORN_FIELD(Int, RightEarHAType),
    VORN_FIELD(Text, RightEarSerial),
    VORN_FIELD(Text, RightEarFitDate),
    VORN_FIELD(Text, LeftEarMake),
    VORN_FIELD(Text, LeftEarModel),
    VORN_FIELD(Bytes, Padding495),
    VORN_FIELD(Int, LeftEarHAType),
    VORN_FIELD(Text, LeftEarSerial),
    VORN_FIELD(Text, LeftEarFitDate),
    VORN_FIELD(Bytes, Padding527),
    VORN_FIELD(Int, Binaural),
    VORN_FIELD(Int, DirectMic),
    VORN_FIELD(Int, MultiProgram),
    VORN_FIELD(Int, MultiChannel),
    VORN_FIELD(Int, TCoil),
    VORN_FIELD(Int, RemoteControl),
    VORN_FIELD(Int, MultipleMic),
    VORN_FIELD(Int, PeakClip),
    VORN_FIELD(Int, CompLimit),
    VORN_FIELD(Int, TILL),
    VORN_FIELD(Int, WDRC),
    VORN_FIELD(Int, BILL),
    VORN_FIELD(Int, Other),
    VORN_FIELD(Text, OtherText),
    VORN_FIELD(Int, HearsWell),
    VORN_FIELD(Bytes, Reserved),
    VORN_FIELD(Letters, Responses),
    VORN_FIELD(Bytes, EndByte),
};
#undef VORN_FIELD
// Holds EndByte directly before the score blocks. It does not notice a member without a row above,
// which would be neither dumped nor read, so a new member needs its row.
static_assert(offsetof(TClientRecord, EndByte) + 1 == offsetof(TClientRecord, Scores));

constexpr const char* BlockParts[] = {"Count", "Missing", "Total", "Mean"};

char* At(TClientRecord& r, std::size_t offset) {
  return reinterpret_cast<char*>(&r) + offset;
}
const char* At(const TClientRecord& r, std::size_t offset) {
  return reinterpret_cast<const char*>(&r) + offset;
}

// The dump files a mean's bits under this key, as in "Scores[2].Mean", and the reader looks them
// up with it, so both sides must build it here.
std::string ScoreKey(int block, const char* part) {
  return "Scores[" + std::to_string(block) + "]." + part;
}
std::string ItemKey(int item) {
  return "ItemScores[" + std::to_string(item) + "]";
}

std::uint32_t RealBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// ---- Dump ----

class JsonObjectWriter {
 public:
  // The indent needs at least two characters, since Finish drops two of them to place the closing
  // brace: members at four spaces close at two.
  explicit JsonObjectWriter(std::string indent = "  ") : Indent(std::move(indent)) {}
  void Raw(std::string_view key, const std::string& value) {
    Body += (Body.empty() ? "" : ",\n") + Indent + JsonString(key) + ": " + value;
  }
  std::string Finish() const {
    std::string closing = Indent.substr(2);
    return Body.empty() ? "{}" : "{\n" + Body + "\n" + closing + "}";
  }

 private:
  std::string Indent;
  std::string Body;
};

// The bytes behind a text's ending zero, without the zeros that end them.
std::string TextTail(std::string_view field) {
  // A field of "Ann", zero, "xy", zero, zero gives "xy": the reader fills the field with zeros
  // anyway. Zeros inside the tail stay, and a field without a zero has no tail.
  std::size_t zero = field.find('\0');
  if (zero == std::string_view::npos) return "";
  std::string_view tail = field.substr(zero + 1);
  std::size_t last = tail.find_last_not_of('\0');
  return std::string(last == std::string_view::npos ? std::string_view() : tail.substr(0, last + 1));
}

class RecordDumper {
 public:
  explicit RecordDumper(const TClientRecord& r) : R(r), Tails("    ") {}

  std::string Json() {
    for (const FieldInfo& field : Fields) Field(field);
    // Built before NonFinite is finished below, because Block and Real add the bits of non-finite
    // values to it as they go.
    std::string scores, items;
    for (int block = 0; block < ScoreBlockCount; ++block) scores += (block ? ", " : "") + Block(block);
    for (int item = 0; item < ItemCount; ++item) items += (item ? ", " : "") + Real(R.ItemScores[item], ItemKey(item));
    Top.Raw("Scores", "[" + scores + "]");
    Top.Raw("ItemScores", "[" + items + "]");
    Top.Raw("TextTails", Tails.Finish());
    Top.Raw("NonFiniteReals", NonFinite.Finish());
    return Top.Finish() + "\n";
  }

 private:
  void Field(const FieldInfo& field) {
    std::string_view bytes(At(R, field.Offset), field.Size);
    switch (field.Kind) {
      case FieldKind::Text:
        Top.Raw(field.Name, JsonString(Cp1252ToUtf8(ReadTextBytes(bytes.data(), bytes.size()))));
        // Written even when it is empty, since the reader requires a tail for each text field.
        Tails.Raw(field.Name, JsonString(HexDigits(TextTail(bytes))));
        break;
      case FieldKind::Int: {
        std::int32_t value;
        std::memcpy(&value, bytes.data(), sizeof value);
        Top.Raw(field.Name, std::to_string(value));
        break;
      }
      case FieldKind::Bytes:
        Top.Raw(field.Name, JsonString(HexDigits(bytes)));
        break;
      case FieldKind::Letters:
        Top.Raw(field.Name, JsonString(Cp1252ToUtf8(bytes)));
        break;
    }
  }

  std::string Block(int block) {
    const TScoreBlock& b = R.Scores[block];
    return "{\"Count\": " + std::to_string(b.Count) + ", \"Missing\": " + std::to_string(b.Missing) +
           ", \"Total\": " + std::to_string(b.Total) + ", \"Mean\": " + Real(b.Mean, ScoreKey(block, "Mean")) + "}";
  }

  // JSON has no number for a real that is not finite: null, with its bits kept beside.
  std::string Real(float value, const std::string& key) {
    // Positive infinity is kept as "7f800000": eight digits, as the reader demands, and one more
    // byte in the buffer for the ending zero.
    if (!std::isfinite(value)) {
      char bits[9];
      std::snprintf(bits, sizeof bits, "%08x", static_cast<unsigned>(RealBits(value)));
      NonFinite.Raw(key, JsonString(bits));
    }
    return JsonReal(value);
  }

  const TClientRecord& R;
  JsonObjectWriter Top, Tails, NonFinite{"    "};
};

// ---- Undump ----

[[noreturn]] void Fail(const std::string& key, const std::string& message) {
  // Leaves the whole read at once; RecordFromJson catches it, so the callers of these helpers need
  // no check for failure.
  throw RecordJsonError{key, message};
}

const JsonValue* Find(const JsonValue& object, std::string_view key) {
  for (const auto& [name, value] : object.Members)
    if (name == key) return &value;
  return nullptr;
}

const JsonValue& Member(const JsonValue& object, std::string_view key, std::string_view fullKey) {
  const JsonValue* value = Find(object, key);
  if (!value) Fail(std::string(fullKey), "is missing");
  return *value;
}

void ExpectKind(const JsonValue& value, JsonValue::Kind kind, const std::string& key) {
  if (value.Type != kind)
    Fail(key, std::string("should be ") + JsonKindName(kind) + ", not " + JsonKindName(value.Type));
}

// Runs before the members are looked up, so that a misspelt key is itself named, ahead of the
// complaint that the right one is missing.
template <typename Known>
void RefuseUnknownKeys(const JsonValue& object, const std::string& prefix, Known isKnown) {
  for (const auto& [name, value] : object.Members)
    if (!isKnown(name)) Fail(prefix + name, "is not a key of a patient file's dump");
}

std::int32_t Int32(const JsonValue& value, const std::string& key) {
  ExpectKind(value, JsonValue::Kind::Number, key);
  const std::string& text = value.Text;
  // A fraction or exponent is refused by its spelling, so 1.0 and 1e3 fail although their values
  // are whole.
  if (text.find_first_of(".eE") != std::string::npos) Fail(key, "should be a whole number, not " + text);
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Parsing into 64 bits lets 2147483648 be read and then refused by the range test; a number too
  // long even for 64 bits fails in from_chars.
  if (error != std::errc() || end != text.data() + text.size() || number < INT32_MIN || number > INT32_MAX)
    Fail(key, "is out of range for a 32-bit integer: " + text);
  return static_cast<std::int32_t>(number);
}

std::string HexBytes(const JsonValue& value, const std::string& key) {
  ExpectKind(value, JsonValue::Kind::String, key);
  const std::string& hex = value.Text;
  if (hex.size() % 2 != 0) Fail(key, "should be hex digits in pairs");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned byte = 0;
    auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
    // Both digits must be consumed: for "4g" from_chars succeeds with 4 but stops after one
    // character.
    if (error != std::errc() || end != hex.data() + i + 2) Fail(key, "should hold only hex digits");
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

std::string Cp1252Text(const JsonValue& value, const std::string& key) {
  ExpectKind(value, JsonValue::Kind::String, key);
  std::optional<std::string> bytes = Utf8ToCp1252(value.Text);
  if (!bytes) Fail(key, "holds a character that a patient file (Windows-1252) cannot store");
  return *bytes;
}

// Writes into the given record as it goes, so a failure can leave it partly changed;
// RecordFromJson therefore passes a copy.
class RecordReader {
 public:
  RecordReader(const JsonValue& root, TClientRecord& r) : Root(root), R(r) {}

  void Read() {
    ExpectKind(Root, JsonValue::Kind::Object, "");
    RefuseUnknownKeys(Root, "", [](const std::string& name) {
      for (const FieldInfo& field : Fields)
        if (name == field.Name) return true;
      return name == "Scores" || name == "ItemScores" || name == "TextTails" || name == "NonFiniteReals";
    });
    // Tails and NonFinite start as null and are dereferenced by Text and NonFiniteReal, so both
    // must be set before the first field is read.
    Tails = &Member(Root, "TextTails", "TextTails");
    ExpectKind(*Tails, JsonValue::Kind::Object, "TextTails");
    RefuseUnknownKeys(*Tails, "TextTails.", [](const std::string& name) {
      for (const FieldInfo& field : Fields)
        if (field.Kind == FieldKind::Text && name == field.Name) return true;
      return false;
    });
    NonFinite = &Member(Root, "NonFiniteReals", "NonFiniteReals");
    ExpectKind(*NonFinite, JsonValue::Kind::Object, "NonFiniteReals");

    for (const FieldInfo& field : Fields) Field(field);
    ReadScores();
    ReadItems();
    // UsedBits is complete only after the scores and items. An entry left over means, for example,
    // that a null was edited into a number while its bits stayed, and the two would contradict
    // each other.
    for (const auto& [name, value] : NonFinite->Members)
      if (!UsedBits.count(name)) Fail("NonFiniteReals." + name, "names no real that is null");
  }

 private:
  void Field(const FieldInfo& field) {
    const std::string key = field.Name;
    const JsonValue& value = Member(Root, key, key);
    char* target = At(R, field.Offset);
    switch (field.Kind) {
      case FieldKind::Text:
        Text(target, field.Size, Cp1252Text(value, key), key);
        break;
      case FieldKind::Int: {
        std::int32_t number = Int32(value, key);
        std::memcpy(target, &number, sizeof number);
        break;
      }
      case FieldKind::Bytes:
      case FieldKind::Letters: {
        std::string bytes = field.Kind == FieldKind::Bytes ? HexBytes(value, key) : Cp1252Text(value, key);
        // Nothing is filled up here, so the length must match exactly; a shorter value would leave
        // old bytes of the record in place.
        if (bytes.size() != field.Size)
          Fail(key, "should be " + std::to_string(field.Size) + " bytes, not " + std::to_string(bytes.size()));
        std::memcpy(target, bytes.data(), bytes.size());
        break;
      }
    }
  }

  // The text, its ending zero, the tail, and zeros to the field's end; a text
  // that fills the whole field has no ending zero and no tail.
  void Text(char* target, std::size_t width, const std::string& text, const std::string& key) {
    const std::string tailKey = "TextTails." + key;
    std::string tail = HexBytes(Member(*Tails, key, tailKey), tailKey);
    // A zero inside the text would end it early and turn the rest into a tail when the field is
    // next dumped.
    if (text.find('\0') != std::string::npos) Fail(key, "holds a zero character, which would end the text");
    if (text.size() > width)
      Fail(key, "is " + std::to_string(text.size()) + " bytes long, longer than its field of " + std::to_string(width));
    // The 1 is the ending zero. In a field of 10 bytes a text of 4 leaves room for a tail of 5, as
    // 4 + 1 + 5 = 10; a tail of 6 fails. Without a tail the text may take all 10.
    if (!tail.empty() && text.size() + 1 + tail.size() > width)
      Fail(tailKey, "does not fit behind the text: the field holds " + std::to_string(width) +
                        " bytes; empty the tail, or shorten it, when the text grows");
    // Clears what the field held before, and supplies the ending zero and the filler that the
    // copies below leave out.
    std::memset(target, 0, width);
    std::memcpy(target, text.data(), text.size());
    if (!tail.empty()) std::memcpy(target + text.size() + 1, tail.data(), tail.size());
  }

  void ReadScores() {
    const JsonValue& scores = Member(Root, "Scores", "Scores");
    ExpectKind(scores, JsonValue::Kind::Array, "Scores");
    // Checked before the loop indexes Items. The message spells the number out, so it has to
    // change along with ScoreBlockCount.
    if (scores.Items.size() != ScoreBlockCount) Fail("Scores", "should hold 5 score blocks");
    for (int block = 0; block < ScoreBlockCount; ++block) {
      const JsonValue& object = scores.Items[block];
      const std::string prefix = "Scores[" + std::to_string(block) + "]";
      ExpectKind(object, JsonValue::Kind::Object, prefix);
      RefuseUnknownKeys(object, prefix + ".", [](const std::string& name) {
        for (const char* part : BlockParts)
          if (name == part) return true;
        return false;
      });
      TScoreBlock& b = R.Scores[block];
      // The four values are stored as given; Mean is not compared with Total and Count, so a dump
      // with inconsistent scores is read back as it is.
      b.Count = Int32(Member(object, "Count", ScoreKey(block, "Count")), ScoreKey(block, "Count"));
      b.Missing = Int32(Member(object, "Missing", ScoreKey(block, "Missing")), ScoreKey(block, "Missing"));
      b.Total = Int32(Member(object, "Total", ScoreKey(block, "Total")), ScoreKey(block, "Total"));
      b.Mean = Real(Member(object, "Mean", ScoreKey(block, "Mean")), ScoreKey(block, "Mean"));
    }
  }

  void ReadItems() {
    const JsonValue& items = Member(Root, "ItemScores", "ItemScores");
    ExpectKind(items, JsonValue::Kind::Array, "ItemScores");
    if (items.Items.size() != ItemCount) Fail("ItemScores", "should hold 15 numbers");
    for (int item = 0; item < ItemCount; ++item) R.ItemScores[item] = Real(items.Items[item], ItemKey(item));
  }

  // A number, or null with the real's bits under NonFiniteReals.
  float Real(const JsonValue& value, const std::string& key) {
    if (value.Type == JsonValue::Kind::Null) return NonFiniteReal(key);
    ExpectKind(value, JsonValue::Kind::Number, key);
    float number = 0;
    const std::string& text = value.Text;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
      Fail(key, "is out of range for a 32-bit real: " + text);
    return number;
  }

  float NonFiniteReal(const std::string& key) {
    const std::string bitsKey = "NonFiniteReals." + key;
    const JsonValue* value = Find(*NonFinite, key);
    if (!value) Fail(key, "is null, but " + bitsKey + " does not give its bits");
    ExpectKind(*value, JsonValue::Kind::String, bitsKey);
    std::uint32_t bits = 0;
    const std::string& hex = value->Text;
    auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    float real;
    std::memcpy(&real, &bits, sizeof real);
    // When nothing can be parsed, bits stays 0, which is the finite 0.0 and refused too.
    // "3f800000" is also refused: it is 1.0, which belongs in the value's own place as a number.
    if (hex.size() != 8 || error != std::errc() || end != hex.data() + hex.size() || std::isfinite(real))
      Fail(bitsKey, "should be the 8 hex digits of a real that is not a finite number, such as 7fc00000");
    UsedBits.insert(key);
    return real;
  }

  const JsonValue& Root;
  TClientRecord& R;
  const JsonValue* Tails = nullptr;
  const JsonValue* NonFinite = nullptr;
  std::set<std::string> UsedBits;
};

}  // namespace

std::string RecordJson(const TClientRecord& record) {
  return RecordDumper(record).Json();
}

std::optional<RecordJsonError> RecordFromJson(std::string_view json, TClientRecord& record) {
  std::variant<JsonValue, JsonError> parsed = ParseJson(json);
  if (const JsonError* error = std::get_if<JsonError>(&parsed))
    return RecordJsonError{"", "is not valid JSON at " + error->Where + ": " + error->Message};
  // The reader works on a copy, so an error at the last key still leaves the caller's record as it
  // was.
  TClientRecord incoming = record;
  try {
    RecordReader(std::get<JsonValue>(parsed), incoming).Read();
  } catch (const RecordJsonError& error) {
    return error;
  }
  record = incoming;
  return std::nullopt;
}

}  // namespace vorn
