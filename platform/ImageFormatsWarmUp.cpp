#include "platform/ImageFormatsWarmUp.h"

#include <QImageReader>

namespace vorn {

// Listing the formats that can be read loads and asks every plug-in, which
// stay loaded for the program's life; Qt's plug-in loader is safe to use
// from any thread and hands the plug-ins to the main thread.
TImageFormatsWarmUp::TImageFormatsWarmUp() : Loader([] { QImageReader::supportedImageFormats(); }) {}

TImageFormatsWarmUp::~TImageFormatsWarmUp() {
  Loader.join();
}

}  // namespace vorn
