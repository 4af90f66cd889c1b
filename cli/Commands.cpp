#include "cli/Commands.h"

#include <optional>

#include "cli/Format.h"
#include "core/ClientRecord.h"
#include "core/FileError.h"
#include "core/Scoring.h"
#include "core/TextFields.h"

namespace vorn {
namespace {

std::string ScoreHeader(const ScoreOptions& options) {
  std::string header = "file";
  if (options.Identify) header += ",last_name,first_name,mi,id";
  header += ",test_date,omit_cost,hears_well";
  for (const char* block : {"global", "bs", "sc", "nf", "pi"})
    for (const char* part : {"_mean", "_count", "_missing"}) header += std::string(",") + block + part;
  for (int item = 1; item <= ItemCount; ++item) header += ",item" + std::to_string(item);
  return header + "\n";
}

std::string ScoreRow(const std::string& file, const TClientRecord& r, const ScoreOptions& options) {
  std::string row = CsvField(file);
  auto add = [&row](const std::string& field) { row += "," + field; };
  if (options.Identify) {
    add(CsvField(ReadTextFieldUtf8(r.LastName)));
    add(CsvField(ReadTextFieldUtf8(r.FirstName)));
    add(CsvField(ReadTextFieldUtf8(r.MI)));
    add(CsvField(ReadTextFieldUtf8(r.ID)));
  }
  add(CsvField(ReadTextFieldUtf8(r.TestDate)));
  add(std::to_string(r.OmitCostItem));
  add(std::to_string(r.HearsWell));
  for (const TScoreBlock& block : r.Scores) {
    add(FormatReal(block.Mean));
    add(std::to_string(block.Count));
    add(std::to_string(block.Missing));
  }
  for (float item : r.ItemScores) add(FormatReal(item));
  return row + "\n";
}

void Write(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

class JsonObjectWriter {
 public:
  void Raw(const char* key, const std::string& value) {
    Body += (Body.empty() ? "  " : ",\n  ") + JsonString(key) + ": " + value;
  }
  void Int(const char* key, std::int32_t value) { Raw(key, std::to_string(value)); }
  template <std::size_t N>
  void Text(const char* key, const char (&field)[N]) {
    Raw(key, JsonString(ReadTextFieldUtf8(field)));
  }
  std::string Finish() const { return "{\n" + Body + "\n}\n"; }

 private:
  std::string Body;
};

std::string ScoreBlockJson(const TScoreBlock& b) {
  return "{\"Count\": " + std::to_string(b.Count) + ", \"Missing\": " + std::to_string(b.Missing) +
         ", \"Total\": " + std::to_string(b.Total) + ", \"Mean\": " + JsonReal(b.Mean) + "}";
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += Digits[bytes[i] >> 4];
    hex += Digits[bytes[i] & 15];
  }
  return hex;
}

std::string RecordJson(const TClientRecord& r) {
  JsonObjectWriter json;
  json.Text("FileMark", r.FileMark);
  json.Text("LastName", r.LastName);
  json.Text("FirstName", r.FirstName);
  json.Text("MI", r.MI);
  json.Text("DOB", r.DOB);
  json.Text("ID", r.ID);
  json.Text("Clinician", r.Clinician);
  json.Text("TestDate", r.TestDate);
  json.Text("Comments", r.Comments);
  json.Int("CHAE", r.CHAE);
  json.Int("THAE", r.THAE);
  json.Int("DHAU", r.DHAU);
  json.Int("HDU", r.HDU);
  json.Int("OmitCostItem", r.OmitCostItem);
  json.Text("RightEarMake", r.RightEarMake);
  json.Text("RightEarModel", r.RightEarModel);
  json.Int("RightEarHAType", r.RightEarHAType);
  json.Text("RightEarSerial", r.RightEarSerial);
  json.Text("RightEarFitDate", r.RightEarFitDate);
  json.Text("LeftEarMake", r.LeftEarMake);
  json.Text("LeftEarModel", r.LeftEarModel);
  json.Int("LeftEarHAType", r.LeftEarHAType);
  json.Text("LeftEarSerial", r.LeftEarSerial);
  json.Text("LeftEarFitDate", r.LeftEarFitDate);
  json.Int("Binaural", r.Binaural);
  json.Int("DirectMic", r.DirectMic);
  json.Int("MultiProgram", r.MultiProgram);
  json.Int("MultiChannel", r.MultiChannel);
  json.Int("TCoil", r.TCoil);
  json.Int("RemoteControl", r.RemoteControl);
  json.Int("MultipleMic", r.MultipleMic);
  json.Int("PeakClip", r.PeakClip);
  json.Int("CompLimit", r.CompLimit);
  json.Int("TILL", r.TILL);
  json.Int("WDRC", r.WDRC);
  json.Int("BILL", r.BILL);
  json.Int("Other", r.Other);
  json.Text("OtherText", r.OtherText);
  json.Int("HearsWell", r.HearsWell);
  json.Raw("Reserved", JsonString(HexBytes(r.Reserved, sizeof r.Reserved)));
  json.Raw("Responses", JsonString(Cp1252ToUtf8(std::string_view(r.Responses, sizeof r.Responses))));
  std::string scores, items;
  for (const TScoreBlock& block : r.Scores) scores += (scores.empty() ? "" : ", ") + ScoreBlockJson(block);
  for (float item : r.ItemScores) items += (items.empty() ? "" : ", ") + JsonReal(item);
  json.Raw("Scores", "[" + scores + "]");
  json.Raw("ItemScores", "[" + items + "]");
  return json.Finish();
}

}  // namespace

std::optional<TClientRecord> ReadPatientFile(const std::string& file, std::FILE* err) {
  TClientRecord record{};
  try {
    std::size_t count = ReadRecordFile(file, record);
    if (count < ClientRecordSize) {
      std::fprintf(err, "vorn-cli: %s: the file is %zu bytes long, shorter than a patient file (%zu bytes)\n",
                   file.c_str(), count, ClientRecordSize);
      return std::nullopt;
    }
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: %s: %s\n", file.c_str(), error.Reason.c_str());
    return std::nullopt;
  }
  return record;
}

int RunScore(const ScoreOptions& options, const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
  InitItemTable();
  Write(out, ScoreHeader(options));
  int status = 0;
  for (const std::string& file : files) {
    std::optional<TClientRecord> record = ReadPatientFile(file, err);
    if (!record) {
      status = 1;
      continue;
    }
    if (!options.Stored) ScoreRecord(*record);
    Write(out, ScoreRow(file, *record, options));
  }
  return status;
}

int RunDump(const std::string& file, std::FILE* out, std::FILE* err) {
  std::optional<TClientRecord> record = ReadPatientFile(file, err);
  if (!record) return 1;
  Write(out, RecordJson(*record));
  return 0;
}

}  // namespace vorn
