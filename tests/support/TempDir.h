// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <string>

#include "core/ClientRecord.h"

namespace vorn::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return Root; }
  std::string File(const std::string& name) const { return Root + "/" + name; }

 private:
  std::string Root;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string RecordBytes(const TClientRecord& record);

// A record with every field filled and fifteen answers, scored.
TClientRecord FullRecord();

}  // namespace vorn::test
