#include "platform/FontConfigWarmUp.h"

#include <dlfcn.h>

namespace vorn {
namespace {

using TFcInit = int (*)();

// Qt's font database calls fontconfig's FcInit first thing; a second call
// finds the configuration loaded and returns at once. FcInit is safe to call
// from any thread. Looked up in the libraries already loaded, so a Qt built
// without fontconfig simply skips this.
TFcInit FindFcInit() {
  return reinterpret_cast<TFcInit>(dlsym(RTLD_DEFAULT, "FcInit"));
}

}  // namespace

TFontConfigWarmUp::TFontConfigWarmUp() {
  if (TFcInit init = FindFcInit()) Reader = std::thread([init] { init(); });
}

TFontConfigWarmUp::~TFontConfigWarmUp() {
  Wait();
}

void TFontConfigWarmUp::Wait() {
  if (Reader.joinable()) Reader.join();
}

}  // namespace vorn
