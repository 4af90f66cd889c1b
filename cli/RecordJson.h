// A patient record as JSON and back: every one of its 776 bytes appears in
// the dump, so that a dump read back gives the same file byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ClientRecord.h"

namespace vorn {

// One JSON object keyed by the record's field names, in file order; texts
// decoded from Windows-1252, the padding, reserved and end bytes as hex, the
// bytes behind each text's ending zero under "TextTails", and the bits of
// every real that is not a finite number (null in its place) under
// "NonFiniteReals".
std::string RecordJson(const TClientRecord& record);

struct RecordJsonError {
  std::string Key;  // "LastName", "Scores[2].Mean", "TextTails.ID"; empty for the document itself
  std::string Message;
};

// Reads a dump back into `record`; on any error the record is left as it was.
std::optional<RecordJsonError> RecordFromJson(std::string_view json, TClientRecord& record);

}  // namespace vorn
