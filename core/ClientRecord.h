// The patient record: one fixed 776-byte layout that is both the in-memory
// current patient and the exact byte image of a .VRN file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/AtomicFile.h"

namespace vorn {

struct TScoreBlock {
  std::int32_t Count;    // items scored into this block
  std::int32_t Missing;  // subscales: items without a valid answer; global: 0/1 flag
  std::int32_t Total;    // sum of the scored item values
  float Mean;            // Total / Count, or 0 when Count is 0
};
static_assert(sizeof(TScoreBlock) == 16);

// Score block order, the same in the file, the comparison store and every chart.
enum ScoreBlockIndex { GlobalBlock = 0, BSBlock = 1, SCBlock = 2, NFBlock = 3, PIBlock = 4 };
inline constexpr int ScoreBlockCount = 5;
inline constexpr int ItemCount = 15;

struct TClientRecord {
  char FileMark[20];
  char LastName[18];
  char FirstName[18];
  char MI[2];
  char DOB[11];
  char ID[11];
  char Clinician[25];
  char TestDate[11];
  char Comments[256];
  std::int32_t CHAE;
  std::int32_t THAE;
  std::int32_t DHAU;
  std::int32_t HDU;
  std::int32_t OmitCostItem;
  char RightEarMake[18];
  char RightEarModel[18];
  std::int32_t RightEarHAType;
  char RightEarSerial[16];
  char RightEarFitDate[11];
  char LeftEarMake[18];
  char LeftEarModel[18];
  std::uint8_t Padding495;  // alignment byte, carried through unchanged
  std::int32_t LeftEarHAType;
  char LeftEarSerial[16];
  char LeftEarFitDate[11];
  std::uint8_t Padding527;  // alignment byte, carried through unchanged
  std::int32_t Binaural;
  std::int32_t DirectMic;
  std::int32_t MultiProgram;
  std::int32_t MultiChannel;
  std::int32_t TCoil;
  std::int32_t RemoteControl;
  std::int32_t MultipleMic;
  std::int32_t PeakClip;
  std::int32_t CompLimit;
  std::int32_t TILL;
  std::int32_t WDRC;
  std::int32_t BILL;
  std::int32_t Other;
  char OtherText[16];
  std::int32_t HearsWell;
  std::uint8_t Reserved[20];
  char Responses[15];  // "A".."G" per item, blank for no answer; not zero-terminated
  std::uint8_t EndByte;
  TScoreBlock Scores[ScoreBlockCount];
  float ItemScores[ItemCount];
};

inline constexpr std::size_t ClientRecordSize = 776;

static_assert(sizeof(TClientRecord) == ClientRecordSize);
static_assert(offsetof(TClientRecord, FileMark) == 0);
static_assert(offsetof(TClientRecord, LastName) == 20);
static_assert(offsetof(TClientRecord, FirstName) == 38);
static_assert(offsetof(TClientRecord, MI) == 56);
static_assert(offsetof(TClientRecord, DOB) == 58);
static_assert(offsetof(TClientRecord, ID) == 69);
static_assert(offsetof(TClientRecord, Clinician) == 80);
static_assert(offsetof(TClientRecord, TestDate) == 105);
static_assert(offsetof(TClientRecord, Comments) == 116);
static_assert(offsetof(TClientRecord, CHAE) == 372);
static_assert(offsetof(TClientRecord, THAE) == 376);
static_assert(offsetof(TClientRecord, DHAU) == 380);
static_assert(offsetof(TClientRecord, HDU) == 384);
static_assert(offsetof(TClientRecord, OmitCostItem) == 388);
static_assert(offsetof(TClientRecord, RightEarMake) == 392);
static_assert(offsetof(TClientRecord, RightEarModel) == 410);
static_assert(offsetof(TClientRecord, RightEarHAType) == 428);
static_assert(offsetof(TClientRecord, RightEarSerial) == 432);
static_assert(offsetof(TClientRecord, RightEarFitDate) == 448);
static_assert(offsetof(TClientRecord, LeftEarMake) == 459);
static_assert(offsetof(TClientRecord, LeftEarModel) == 477);
static_assert(offsetof(TClientRecord, Padding495) == 495);
static_assert(offsetof(TClientRecord, LeftEarHAType) == 496);
static_assert(offsetof(TClientRecord, LeftEarSerial) == 500);
static_assert(offsetof(TClientRecord, LeftEarFitDate) == 516);
static_assert(offsetof(TClientRecord, Padding527) == 527);
static_assert(offsetof(TClientRecord, Binaural) == 528);
static_assert(offsetof(TClientRecord, DirectMic) == 532);
static_assert(offsetof(TClientRecord, MultiProgram) == 536);
static_assert(offsetof(TClientRecord, MultiChannel) == 540);
static_assert(offsetof(TClientRecord, TCoil) == 544);
static_assert(offsetof(TClientRecord, RemoteControl) == 548);
static_assert(offsetof(TClientRecord, MultipleMic) == 552);
static_assert(offsetof(TClientRecord, PeakClip) == 556);
static_assert(offsetof(TClientRecord, CompLimit) == 560);
static_assert(offsetof(TClientRecord, TILL) == 564);
static_assert(offsetof(TClientRecord, WDRC) == 568);
static_assert(offsetof(TClientRecord, BILL) == 572);
static_assert(offsetof(TClientRecord, Other) == 576);
static_assert(offsetof(TClientRecord, OtherText) == 580);
static_assert(offsetof(TClientRecord, HearsWell) == 596);
static_assert(offsetof(TClientRecord, Reserved) == 600);
static_assert(offsetof(TClientRecord, Responses) == 620);
static_assert(offsetof(TClientRecord, EndByte) == 635);
static_assert(offsetof(TClientRecord, Scores) == 636);
static_assert(offsetof(TClientRecord, ItemScores) == 716);

// The one current patient of the program.
extern TClientRecord ClientRecord;

// Sets every byte to zero, then the mark "QT", today's date (mm/dd/yyyy),
// binaural use and fifteen blank answers.
void NewClientRecord();
void NewRecord(TClientRecord& record);

// Reads the first 776 bytes of the file over the record and returns how
// many bytes were read; a shorter file replaces only its leading bytes.
// `fileSize`, when given, receives the file's whole length: a patient file
// is exactly 776 bytes, and a longer one was not written as a record.
// Throws EFileError when the file cannot be opened or read, leaving the
// record as it was.
std::size_t ReadRecordFile(const std::string& path, TClientRecord& record, std::uintmax_t* fileSize = nullptr);

// What is said of a file that is not 776 bytes long: "is N bytes long; a
// patient file is 776 bytes".
std::string RecordSizeMismatch(std::uintmax_t fileSize);

// The record's 776 bytes as a patient file holds them, and back from the
// first 776 bytes of such a file (zeros where it is shorter).
std::string RecordFileBytes(const TClientRecord& record);
TClientRecord RecordFromFileBytes(std::string_view bytes);

// Writes the 776 bytes of the record so that the file at `path` is either
// the old file or the complete new one, never anything in between. Throws
// EFileError on any failure; the old file is then intact. Returns what the
// file could not keep (see WriteFileAtomically).
TSaveWarnings WriteClientFile(const std::string& path);
TSaveWarnings WriteRecordFile(const std::string& path, const TClientRecord& record);

}  // namespace vorn
