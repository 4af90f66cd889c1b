// Start-up: the system's font configuration (fontconfig's files and caches)
// is read on a thread of its own while Qt connects to the display, instead of
// afterwards on the main thread when the first text needs a font.
#pragma once

#include <thread>

namespace vorn {

class TFontConfigWarmUp {
 public:
  // Starts reading at once; does nothing where Qt does not use fontconfig.
  TFontConfigWarmUp();
  // Waits until the reading has finished.
  ~TFontConfigWarmUp();
  void Wait();

  TFontConfigWarmUp(const TFontConfigWarmUp&) = delete;
  TFontConfigWarmUp& operator=(const TFontConfigWarmUp&) = delete;

 private:
  std::thread Reader;
};

}  // namespace vorn
