/*
 * Turns patient files into one FHIR collection bundle: the questionnaire first, then for each file
 * a patient, the answers and one Observation per score. RunFhir reads the files and makes an id
 * seed for each, FhirBundle builds the whole tree of JsonValue from them, and WriteJson turns that
 * tree into text. The ids of a file's resources are worked out from its seed before any resource
 * is built, so that they can point to each other. InitItemTable runs before anything is scored, as
 * in RunScore and RunVisits. Nothing is output until the bundle is complete.
 */
#include "cli/Fhir.h"

#include <openssl/evp.h>

#include <cmath>
#include <map>
#include <string_view>

#include "cli/Commands.h"
#include "cli/Format.h"
#include "cli/Json.h"
#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/PatientFileGuard.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "core/Visits.h"

namespace vorn {
namespace {

// The questionnaire as VORN 2.0.0 asks and scores it. It changes only when an
// item's wording or an answer's weight does, so that responses exported by
// different releases still point to the same canonical questionnaire.
constexpr const char* QuestionnaireVersion = "2.0.0";

// These are identifiers that a reader of the bundle matches character for character; nothing here
// opens them as addresses.
constexpr const char* ItemWeightUrl = "http://hl7.org/fhir/StructureDefinition/itemWeight";
constexpr const char* CategorySystem = "http://terminology.hl7.org/CodeSystem/observation-category";
constexpr const char* DataAbsentSystem = "http://terminology.hl7.org/CodeSystem/data-absent-reason";

// Block is the index into a record's Scores, which need not be the place in the table below. Code
// goes into the coding and also into the name the Observation's id is hashed from, so changing one
// changes the ids of later exports.
struct ScoreInfo {
  int Block;
  const char* Code;
  const char* Display;
};
// The order of the bundle's Observations: the global score, then the subscales
// as score prints them.
constexpr ScoreInfo Scores[ScoreBlockCount] = {{GlobalBlock, "global", "Global score"},
                                               {BSBlock, "BS", "Positive Effect"},
                                               {SCBlock, "SC", "Service and Cost"},
                                               {NFBlock, "NF", "Negative Features"},
                                               {PIBlock, "PI", "Personal Image"}};

// JSON built as a tree, members in the order FHIR lists them, then written
// out with JsonString and numbers exactly as their text says.
JsonValue Text(std::string text) {
  JsonValue value;
  value.Type = JsonValue::Kind::String;
  value.Text = std::move(text);
  return value;
}

// The text is written out unquoted and unchecked, so it must already be a valid JSON number.
// Keeping it as text means its digits are not rounded or reformatted on the way.
JsonValue Number(std::string text) {
  JsonValue value;
  value.Type = JsonValue::Kind::Number;
  value.Text = std::move(text);
  return value;
}

JsonValue Object(std::vector<JsonMember> members) {
  JsonValue value;
  value.Type = JsonValue::Kind::Object;
  value.Members = std::move(members);
  return value;
}

JsonValue Array(std::vector<JsonValue> items) {
  JsonValue value;
  value.Type = JsonValue::Kind::Array;
  value.Items = std::move(items);
  return value;
}

// Appends `value` to `out`, calling itself for nested values. `depth` is the level of the value's
// own brackets: at depth 1 the members are indented by 2 * (1 + 1) = 4 spaces and the closing
// bracket by 2. The first line is not indented here, because it follows a key or an indent already
// written.
void WriteJson(const JsonValue& value, int depth, std::string& out) {
  const bool object = value.Type == JsonValue::Kind::Object;
  switch (value.Type) {
    case JsonValue::Kind::String:
      out += JsonString(value.Text);
      return;
    case JsonValue::Kind::Number:
      out += value.Text;
      return;
    case JsonValue::Kind::Bool:
      out += value.Bool ? "true" : "false";
      return;
    case JsonValue::Kind::Null:
      out += "null";
      return;
    case JsonValue::Kind::Array:
    case JsonValue::Kind::Object:
      break;
  }
  const std::size_t count = object ? value.Members.size() : value.Items.size();
  out += object ? '{' : '[';
  for (std::size_t i = 0; i < count; ++i) {
    out += i == 0 ? "\n" : ",\n";
    out.append(2 * (depth + 1), ' ');
    if (object) out += JsonString(value.Members[i].Key) + ": ";
    WriteJson(object ? value.Members[i].Value : value.Items[i], depth + 1, out);
  }
  // An empty object or array stays on one line, as {} or [].
  if (count > 0) out += "\n" + std::string(2 * depth, ' ');
  out += object ? '}' : ']';
}

// The result is the 32 raw bytes, not hex digits, because NameUuid has to change single bits
// before it makes text of them.
std::string Digest(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// A name-based UUID of SHA-256, version 8 as RFC 9562 marks a hash of one's
// own choosing: the same name gives the same id in every run.
std::string NameUuid(std::string_view name) {
  // A UUID has 16 bytes, so the second half of the hash is dropped.
  std::string bytes = Digest(name).substr(0, 16);
  // The high four bits become the version: 0xC7 turns into 0x07 and then 0x87, so the third group
  // of the text starts with 8. In the next line the top two bits become the variant, 10: 0xE5
  // turns into 0x25 and then 0xA5. The other 122 bits stay as hashed.
  bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x80);
  bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
  const std::string hex = HexDigits(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// Entry's fullUrl and Reference both go through here; a reference finds its entry only because the
// two texts are equal.
std::string Urn(const std::string& id) {
  return "urn:uuid:" + id;
}

JsonValue Reference(const std::string& id) {
  return Object({{"reference", Text(Urn(id))}});
}

JsonValue Coding(const char* system, const std::string& code, const std::string& display) {
  return Object({{"system", Text(system)}, {"code", Text(code)}, {"display", Text(display)}});
}

JsonValue Identifier(const char* system, const std::string& value) {
  return Object({{"system", Text(system)}, {"value", Text(value)}});
}

// Strips spaces and tabs at both ends, so a field of blanks comes back empty and its member can be
// left out. For "  Ab " the start is 2 and the last character 3, which gives a length of 3 - 2 + 1
// = 2.
std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// A FHIR date (YYYY-MM-DD) of a date as typed, when it reads as one.
std::optional<std::string> FhirDate(const std::string& typed) {
  const std::optional<TVisitDate> date = ReadVisitDate(typed);
  if (!date || date->Year < 1) return std::nullopt;  // FHIR has no year 0000
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->Year, date->Month, date->Day);
  return text;
}

// What an answer to `item` scores: its letter's place on the scale, the other
// way round for an item worded the other way round.
int AnswerWeight(int item, int answer) {
  // With seven answers, B (2) weighs 2 on an ordinary item and 7 + 1 - 2 = 6 on a reversed one.
  return IsReversedItem(item) ? AnswerCount + 1 - answer : answer;
}

// Items and answers count from 1 and the text tables from 0, hence each - 1. The linkId is the
// item's number as text and has to stay the same as in ResponseResource, since it ties an answer
// to its question.
JsonValue QuestionnaireItem(int item) {
  std::vector<JsonValue> options;
  for (int answer = 1; answer <= AnswerCount; ++answer) {
    const JsonValue weight =
        Object({{"url", Text(ItemWeightUrl)}, {"valueDecimal", Number(std::to_string(AnswerWeight(item, answer)))}});
    // Answer 3 becomes the code "C" with the caption AnswerCaptions[2]. ResponseResource builds
    // its codings in the same way, so a given answer matches one of the options offered here.
    options.push_back(
        Object({{"extension", Array({weight})},
                {"valueCoding", Coding(FhirAnswerSystem, std::string(1, static_cast<char>('A' + answer - 1)),
                                       AnswerCaptions[answer - 1])}}));
  }
  return Object({{"linkId", Text(std::to_string(item))},
                 {"text", Text(ItemWordings[item - 1])},
                 {"type", Text("choice")},
                 {"answerOption", Array(std::move(options))}});
}

JsonValue QuestionnaireResource(const std::string& id) {
  std::vector<JsonValue> items;
  for (int item = 1; item <= ItemCount; ++item) items.push_back(QuestionnaireItem(item));
  return Object({{"resourceType", Text("Questionnaire")},
                 {"id", Text(id)},
                 {"url", Text(FhirQuestionnaireUrl)},
                 {"version", Text(QuestionnaireVersion)},
                 {"name", Text("Tavernel")},
                 {"title", Text("Tavernel hearing-aid satisfaction questionnaire")},
                 {"status", Text("active")},
                 {"subjectType", Array({Text("Patient")})},
                 {"item", Array(std::move(items))}});
}

// The ids of one file's resources.
struct FileIds {
  std::string Patient;
  std::string Response;
  std::string Scores[ScoreBlockCount];
};

// Each id is hashed from the seed and the resource's role, so one seed gives different ids for the
// patient, the response and each score. ids.Scores follows the order of the Scores table, not that
// of the record's blocks.
FileIds IdsFrom(const std::string& seed) {
  FileIds ids{NameUuid(seed + "/Patient"), NameUuid(seed + "/QuestionnaireResponse"), {}};
  for (int n = 0; n < ScoreBlockCount; ++n) ids.Scores[n] = NameUuid(seed + "/Observation/" + Scores[n].Code);
  return ids;
}

// With a pseudonym, the patient is that alone: no name, ID# or birth date.
JsonValue PatientResource(const FhirPatientFile& file, const std::string& id) {
  std::vector<JsonMember> members = {{"resourceType", Text("Patient")}, {"id", Text(id)}};
  if (file.Pseudonym) {
    members.push_back({"identifier", Array({Identifier(FhirPseudonymSystem, *file.Pseudonym)})});
    return Object(std::move(members));
  }
  const TClientRecord& r = file.Record;
  // A blank field leaves its member out, as do the names below, because FHIR allows neither empty
  // strings nor empty arrays.
  if (const std::string number = Trimmed(ReadTextFieldUtf8(r.ID)); !number.empty())
    members.push_back({"identifier", Array({Identifier(FhirPatientIdSystem, number)})});
  std::vector<JsonMember> name;
  if (const std::string family = Trimmed(ReadTextFieldUtf8(r.LastName)); !family.empty())
    name.push_back({"family", Text(family)});
  std::vector<JsonValue> given;
  for (const std::string& part : {Trimmed(ReadTextFieldUtf8(r.FirstName)), Trimmed(ReadTextFieldUtf8(r.MI))})
    if (!part.empty()) given.push_back(Text(part));
  if (!given.empty()) name.push_back({"given", Array(std::move(given))});
  if (!name.empty()) members.push_back({"name", Array({Object(std::move(name))})});
  // A birth date that does not read as a date is left out rather than passed on as typed.
  if (const std::optional<std::string> born = FhirDate(ReadTextFieldUtf8(r.DOB)))
    members.push_back({"birthDate", Text(*born)});
  return Object(std::move(members));
}

// The answer letter of `item`, 1 to 7, or 0 when it has none that scores or
// the record leaves the cost item out.
int AnswerOf(const TClientRecord& r, int item) {
  // This comes before the letter is looked at, so a letter still stored for an omitted cost item
  // is not exported.
  if (item == CostItem && r.OmitCostItem == 1) return 0;
  const char letter = r.Responses[item - 1];
  // With seven answers, 'A' gives 1 and 'G' gives 7, while 'H', a blank or a lower-case 'a' gives
  // 0.
  return letter >= 'A' && letter < 'A' + AnswerCount ? letter - 'A' + 1 : 0;
}

JsonValue ResponseResource(const TClientRecord& r, const FileIds& ids, const std::optional<std::string>& date) {
  std::vector<JsonMember> members = {{"resourceType", Text("QuestionnaireResponse")},
                                     {"id", Text(ids.Response)},
                                     {"questionnaire", Text(FhirQuestionnaireUrl)},
                                     {"status", Text("completed")},
                                     {"subject", Reference(ids.Patient)}};
  if (date) members.push_back({"authored", Text(*date)});
  std::vector<JsonValue> items;
  for (int item = 1; item <= ItemCount; ++item) {
    const int answer = AnswerOf(r, item);
    // An unanswered item is left out altogether; its linkId is simply absent from the response.
    if (answer == 0) continue;
    const JsonValue coding =
        Coding(FhirAnswerSystem, std::string(1, static_cast<char>('A' + answer - 1)), AnswerCaptions[answer - 1]);
    items.push_back(Object({{"linkId", Text(std::to_string(item))},
                            {"text", Text(ItemWordings[item - 1])},
                            {"answer", Array({Object({{"valueCoding", coding}})})}}));
  }
  if (!items.empty()) members.push_back({"item", Array(std::move(items))});
  return Object(std::move(members));
}

// A score without a single scored item has no value: the patient had the
// questionnaire and gave no answer that counts toward it.
JsonValue ScoreValue(const TScoreBlock& block) {
  // The mean of such a block is no score, so it must not go out as a number. The two returns have
  // different FHIR types, and ScoreResource has to choose the member's name by the same test on
  // Count.
  if (block.Count == 0)
    return Object({{"coding", Array({Coding(DataAbsentSystem, "asked-unknown", "Asked But Unknown")})}});
  return Object({{"value", Number(FormatReal(block.Mean))},
                 {"unit", Text("score")},
                 {"system", Text("http://unitsofmeasure.org")},
                 {"code", Text("{score}")}});
}

// `n` is a place in the Scores table and in ids.Scores; the record's own block is reached through
// score.Block. The record must have been through ScoreRecord already, as its blocks are taken as
// they stand.
JsonValue ScoreResource(const TClientRecord& scored, const FileIds& ids, int n,
                        const std::optional<std::string>& date) {
  const ScoreInfo& score = Scores[n];
  const TScoreBlock& block = scored.Scores[score.Block];
  std::vector<JsonMember> members = {
      {"resourceType", Text("Observation")},
      {"id", Text(ids.Scores[n])},
      {"status", Text("final")},
      {"category", Array({Object({{"coding", Array({Coding(CategorySystem, "survey", "Survey")})}})})},
      {"code", Object({{"coding", Array({Coding(FhirScoreSystem, score.Code, score.Display)})}})},
      {"subject", Reference(ids.Patient)}};
  if (date) members.push_back({"effectiveDateTime", Text(*date)});
  // Exactly one of the two members is written, and its name has to agree with what ScoreValue
  // returns for the same Count.
  members.push_back({block.Count == 0 ? "dataAbsentReason" : "valueQuantity", ScoreValue(block)});
  if (score.Block == GlobalBlock) {
    std::vector<JsonValue> subscales;
    // Starts at 1 because the global score stands first in the Scores table and must not list
    // itself as its own member.
    for (int m = 1; m < ScoreBlockCount; ++m) subscales.push_back(Reference(ids.Scores[m]));
    members.push_back({"hasMember", Array(std::move(subscales))});
  }
  members.push_back({"derivedFrom", Array({Reference(ids.Response)})});
  return Object(std::move(members));
}

JsonValue Entry(const std::string& id, JsonValue resource) {
  return Object({{"fullUrl", Text(Urn(id))}, {"resource", std::move(resource)}});
}

void AddFileEntries(const FhirPatientFile& file, const FileIds& ids, std::vector<JsonValue>& entries) {
  // ScoreRecord changes the record it is given, so it works on a copy. The patient and the answers
  // are taken from the record as read, and only the Observations from the scored copy.
  TClientRecord scored = file.Record;
  ScoreRecord(scored);
  // The response and its scores share this one date; when the typed test date cannot be read, all
  // of them go without.
  const std::optional<std::string> date = FhirDate(ReadTextFieldUtf8(file.Record.TestDate));
  entries.push_back(Entry(ids.Patient, PatientResource(file, ids.Patient)));
  entries.push_back(Entry(ids.Response, ResponseResource(file.Record, ids, date)));
  for (int n = 0; n < ScoreBlockCount; ++n)
    entries.push_back(Entry(ids.Scores[n], ScoreResource(scored, ids, n, date)));
}

std::string Instant(std::int64_t seconds) {
  const CivilTime time = UtcTime(seconds);
  char text[64];
  // The Z marks the time as UTC, which UtcTime gives; a FHIR instant must state its zone.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", time.Date.Year, time.Date.Month, time.Date.Day,
                time.Hour, time.Minute, time.Second);
  return text;
}

void Write(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

std::string FhirBundle(const std::vector<FhirPatientFile>& files, std::optional<std::int64_t> timestamp) {
  // The name holds the canonical address and the version but nothing of the patients, so the
  // questionnaire has the same id in every bundle until one of those two changes.
  const std::string questionnaireId =
      NameUuid(std::string("Questionnaire ") + FhirQuestionnaireUrl + "|" + QuestionnaireVersion);
  std::vector<JsonValue> entries = {Entry(questionnaireId, QuestionnaireResource(questionnaireId))};
  // The same file given twice (or two copies of it) is two entries, each with
  // ids of its own, since a bundle's full URLs must differ.
  std::map<std::string, int> seen;
  std::string seeds;
  for (const FhirPatientFile& file : files) {
    // The count is read before it is raised: the first file with seed S gets copy 0 and keeps S,
    // the second gets "S#1" and the third "S#2".
    const int copy = seen[file.IdSeed]++;
    const std::string seed = copy == 0 ? file.IdSeed : file.IdSeed + "#" + std::to_string(copy);
    // The bundle's id is hashed from all the seeds in order, so other files or another order give
    // another id. The timestamp is not part of it.
    seeds += seed + "\n";
    AddFileEntries(file, IdsFrom(seed), entries);
  }
  std::vector<JsonMember> bundle = {
      {"resourceType", Text("Bundle")}, {"id", Text(NameUuid("Bundle\n" + seeds))}, {"type", Text("collection")}};
  if (timestamp) bundle.push_back({"timestamp", Text(Instant(*timestamp))});
  bundle.push_back({"entry", Array(std::move(entries))});
  std::string json;
  WriteJson(Object(std::move(bundle)), 0, json);
  return json + "\n";
}

int RunFhir(const FhirOptions& options, const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
  if (!options.Output.empty()) {
    // Asked before the key or any patient file is read. This refusal returns 2, while failures in
    // reading or writing return 1.
    if (const std::optional<std::string> refusal = PatientFileRefusal(options.Output)) {
      std::fprintf(err, "vorn-cli: %s\n", refusal->c_str());
      return 2;
    }
  }
  std::optional<std::string> key;
  if (options.KeyFile && !(key = ReadKey(*options.KeyFile, err))) return 1;
  InitItemTable();
  std::vector<FhirPatientFile> patients;
  // The loop goes on after a failure, so that one run reports each file that cannot be read.
  bool failed = false;
  for (const std::string& file : files) {
    const std::optional<TClientRecord> record = ReadPatientFile(file, err);
    if (!record) {
      failed = true;
      continue;
    }
    // Under the key the ids say nothing of the bytes to one without it.
    const std::string_view bytes(reinterpret_cast<const char*>(&*record), sizeof *record);
    // The pseudonym comes from the file's name, but the id seed from the whole record as read. Two
    // copies of a file under different names thus share a seed, which FhirBundle tells apart, yet
    // have different pseudonyms. Changing any byte of a record changes all the ids of its
    // resources.
    patients.push_back({*record, key ? std::optional(Pseudonym(*key, file)) : std::nullopt,
                        HexDigits(key ? KeyedDigest(*key, bytes) : Digest(bytes))});
  }
  // A bundle without some of the files would pass for the whole set.
  if (failed) {
    std::fprintf(err, "vorn-cli: no bundle written, since not every file could be read\n");
    return 1;
  }
  const std::string bundle = FhirBundle(patients, options.Timestamp);
  if (options.Output.empty()) {
    Write(out, bundle);
    return 0;
  }
  try {
    // A failed write is reported as an EFileError, and the message names the path that the error
    // carries.
    WriteDocumentFile(options.Output, bundle);
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(error.Path).c_str(), error.Reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vorn
