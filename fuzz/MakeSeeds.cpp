// Writes the seed corpus of the fuzzers: vorn-fuzz-seeds RECORD_DIR PROFILE_DIR DUMP_DIR.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "cli/RecordJson.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"

namespace {

void Write(const std::string& path, const void* data, std::size_t size) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

void Write(const std::string& path, const std::string& text) {
  Write(path, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RECORD_DIR PROFILE_DIR DUMP_DIR\n", argv[0]);
    return 2;
  }
  std::string records = argv[1], profiles = argv[2], dumps = argv[3];
  vorn::InitItemTable();
  // One record is changed step by step and written in between, so each seed holds all the changes
  // made above it.
  vorn::TClientRecord record;
  vorn::NewRecord(record);
  Write(records + "/new.VRN", &record, sizeof record);
  vorn::WriteTextField(record.LastName, "M\xfcller");
  vorn::WriteTextField(record.Comments, "Two\r\nlines");
  record.OmitCostItem = 1;
  record.HearsWell = 1;
  record.Other = 1;
  // Exactly fifteen bytes, one for each question and no terminator: valid letters mixed with N,
  // small letters and a blank.
  std::memcpy(record.Responses, "ABCDEFGNabc DEF", 15);
  vorn::ScoreRecord(record);
  Write(records + "/full.VRN", &record, sizeof record);
  Write(dumps + "/full.json", vorn::RecordJson(record));
  // JSON has no number for NaN, and the zero byte set next leaves part of the old name behind it;
  // the dump has to carry both.
  record.ItemScores[2] = __builtin_nanf("");
  record.LastName[3] = 0;
  Write(dumps + "/tails.json", vorn::RecordJson(record));
  // A file that stops in the middle of the record.
  Write(records + "/short.VRN", &record, 100);
  // The fixed seed makes the same noise on every run; its 900 bytes are more than a record holds.
  std::mt19937 random(776);
  std::string noise(900, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  Write(records + "/random.VRN", noise);

  Write(profiles + "/windows.ini", "; settings\r\n[Information]\r\nDataPath=C:\\Data\\\r\n");
  Write(profiles + "/empty-value.ini", "[information]\ndatapath=\n[Other]\nA=1\n");
  // Broken section headers, an empty one, a lone equals sign and a key without a value.
  Write(profiles + "/odd.ini", "[Information\n=\n[]\nDataPath\n[Information]]\n");
  return 0;
}
