/*
 * Holds the current patient record and converts records to and from their file image. Reading and
 * writing both pass through RecordToFileOrder on a copy, so a caller's record is never seen half
 * converted. File access itself is left to ReadFileStart and WriteFileAtomically, whose errors
 * pass through to the caller.
 */
#include "core/ClientRecord.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/TextFields.h"

namespace vorn {

TClientRecord ClientRecord;

namespace {

// The file stores numbers little-endian; on a big-endian host every
// numeric field is turned around on the way in and out.
template <typename T>
void SwapBytes(T& value) {
  // Copying through a 32-bit integer lets integers and floats share this code: 0x01020304 becomes
  // 0x04030201.
  static_assert(sizeof(T) == 4);
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  bits = (bits >> 24) | ((bits >> 8) & 0xFF00u) | ((bits << 8) & 0xFF0000u) | (bits << 24);
  std::memcpy(&value, &bits, 4);
}

// A numeric field added to the record must be listed here too. Text and single bytes have no byte
// order and stay out.
[[maybe_unused]] void SwapNumbers(TClientRecord& r) {
  for (std::int32_t* field :
       {&r.CHAE,          &r.THAE,        &r.DHAU,      &r.HDU,          &r.OmitCostItem, &r.RightEarHAType,
        &r.LeftEarHAType, &r.Binaural,    &r.DirectMic, &r.MultiProgram, &r.MultiChannel, &r.TCoil,
        &r.RemoteControl, &r.MultipleMic, &r.PeakClip,  &r.CompLimit,    &r.TILL,         &r.WDRC,
        &r.BILL,          &r.Other,       &r.HearsWell})
    SwapBytes(*field);
  for (TScoreBlock& block : r.Scores) {
    SwapBytes(block.Count);
    SwapBytes(block.Missing);
    SwapBytes(block.Total);
    SwapBytes(block.Mean);
  }
  for (float& item : r.ItemScores) SwapBytes(item);
}

// The swap undoes itself, so the same call converts in both directions.
void RecordToFileOrder(TClientRecord& r) {
  if constexpr (std::endian::native == std::endian::big) SwapNumbers(r);
}

// The length of a file just read, or `atLeast` if it has gone meanwhile.
std::uintmax_t FileLength(const std::string& path, std::uintmax_t atLeast) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // Never less than what was already read, even if the file has shrunk since.
  return error ? atLeast : std::max(size, atLeast);
}

}  // namespace

void NewRecord(TClientRecord& r) {
  // Must come first, as it clears the whole record, padding and reserved bytes included.
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.FileMark, "QT", 3);
  CivilDate today = Today();
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", today.Month, today.Day, today.Year);
  WriteTextField(r.TestDate, date);
  r.Binaural = 1;
  std::memset(r.Responses, ' ', sizeof r.Responses);
}

void NewClientRecord() {
  NewRecord(ClientRecord);
}

std::size_t ReadRecordFile(const std::string& path, TClientRecord& record, std::uintmax_t* fileSize) {
  // One byte more than a record tells a longer file from a patient file.
  std::string bytes = ReadFileStart(path, sizeof record + 1);
  const std::size_t count = std::min(bytes.size(), sizeof record);
  TClientRecord incoming = record;
  // The old record is put in file order before the file's bytes are laid over it, so that a field
  // cut off midway still combines correctly. A file of 374 bytes replaces two bytes of CHAE, at
  // offset 372, and keeps the other two.
  RecordToFileOrder(incoming);
  std::memcpy(&incoming, bytes.data(), count);
  RecordToFileOrder(incoming);
  record = incoming;
  // At most 777 bytes were read, so a longer file's length has to be asked for separately.
  if (fileSize) *fileSize = bytes.size() > sizeof record ? FileLength(path, bytes.size()) : bytes.size();
  return count;
}

std::string RecordSizeMismatch(std::uintmax_t fileSize) {
  return "is " + std::to_string(fileSize) + " bytes long; a patient file is " + std::to_string(ClientRecordSize) +
         " bytes";
}

std::string RecordFileBytes(const TClientRecord& record) {
  TClientRecord outgoing = record;
  RecordToFileOrder(outgoing);
  // The length is given explicitly because the record contains zero bytes.
  return std::string(reinterpret_cast<const char*>(&outgoing), sizeof outgoing);
}

TClientRecord RecordFromFileBytes(std::string_view bytes) {
  // Starts from zeros, whereas ReadRecordFile keeps the old record's bytes where the input is
  // short.
  TClientRecord record{};
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  RecordToFileOrder(record);
  return record;
}

TSaveWarnings WriteRecordFile(const std::string& path, const TClientRecord& record) {
  return WriteFileAtomically(path, RecordFileBytes(record));
}

TSaveWarnings WriteClientFile(const std::string& path) {
  return WriteRecordFile(path, ClientRecord);
}

}  // namespace vorn
