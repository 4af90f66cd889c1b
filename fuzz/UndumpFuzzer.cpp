// Any text as a dump: refused or read; what is read dumps to a text that reads
// back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cli/RecordJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vorn::TClientRecord record{};
  if (vorn::RecordFromJson(std::string_view(reinterpret_cast<const char*>(data), size), record)) return 0;
  vorn::TClientRecord again{};
  if (vorn::RecordFromJson(vorn::RecordJson(record), again)) std::abort();
  if (std::memcmp(&again, &record, sizeof record) != 0) std::abort();
  return 0;
}
