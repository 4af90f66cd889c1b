#include "platform/Memory.h"

#include <QPixmapCache>

#include "platform/CanvasInkStore.h"
#include "platform/GroupFrameStyle.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorn {

void UseCompactHeap() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
  // Fixed, these no longer grow with the largest block freed so far.
  constexpr int LargeBlock = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, LargeBlock);
  mallopt(M_TRIM_THRESHOLD, LargeBlock);
#endif
}

void HandBackMemory() {
  ForgetInkImages();
  TGroupFrameStyle::ForgetFrames();
  HandBackQtPixmaps();
}

void HandBackQtPixmaps() {
  QPixmapCache::clear();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace vorn
