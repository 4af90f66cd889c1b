// Start-up: Qt's image format plug-ins are loaded on a thread of their own
// while the splash and the main window are made. The application style reads
// its first picture (the menu bar's overflow arrow) through them, and before
// a picture is read every plug-in is loaded and asked about its format, on
// the main thread, just before the main window's first paint.
#pragma once

#include <thread>

namespace vorn {

class TImageFormatsWarmUp {
 public:
  // Starts loading at once; needs the application object.
  TImageFormatsWarmUp();
  // Waits until the loading has finished.
  ~TImageFormatsWarmUp();

  TImageFormatsWarmUp(const TImageFormatsWarmUp&) = delete;
  TImageFormatsWarmUp& operator=(const TImageFormatsWarmUp&) = delete;

 private:
  std::thread Loader;
};

}  // namespace vorn
