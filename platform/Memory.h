// Memory: how the program keeps what it holds resident small. A desktop keeps
// it running all day beside other programs, and a file dialog, Qt's own, needs
// several megabytes for as long as it is open.
#pragma once

namespace vorn {

// Before any other thread starts: every thread allocates from the one heap,
// and a large block goes back to the system as soon as it is freed. Without
// it, each start-up thread keeps a heap of its own for the whole run, and a
// freed image raises the size from which blocks are given back, so that the
// next images stay in the heap after their use.
void UseCompactHeap();

// Before something that needs megabytes for a while: the images kept only to
// paint faster (the canvas's inks, the group frames, Qt's pixmap cache) are
// forgotten, to be made again, the same pixels, when they next paint; and the
// heap's free pages go back to the system, so that the new megabytes do not
// pile on top of them.
void HandBackMemory();

// After it: what it left in Qt's pixmap cache, and the heap's free pages. The
// window's own caches stay, made again if it painted meanwhile.
void HandBackQtPixmaps();

}  // namespace vorn
