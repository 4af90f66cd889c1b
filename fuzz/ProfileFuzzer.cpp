// Any text as the settings file: read, changed and written back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vorn::TProfileFile profile = vorn::TProfileFile::FromText("fuzz.ini", text);
  profile.ReadString("Information", "DataPath");
  profile.WriteString("Information", "DataPath", "/clinic/data/");
  // What was written must read back, and survive another round trip.
  auto value = vorn::TProfileFile::FromText("fuzz.ini", profile.Text()).ReadString("Information", "DataPath");
  if (value != "/clinic/data/") std::abort();
  return 0;
}
