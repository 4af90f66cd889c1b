// The program's own pictures, drawn at run time so that no image files need
// to travel with it: tool bar icons, the window icon, splash and about pictures.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vorn {

enum class TToolPicture { NewFile, LoadFile, SaveFile, ClientInfo, DataEntry, ClientEdit, GraphData, PrintReport };

// A 16 x 16 picture with its normal and disabled (greyed) images.
QIcon ToolIcon(TToolPicture picture);
// Draws the tool bar's and the window's pictures on a thread of their own, so
// that the main window finds them drawn while the splash is being made;
// ToolIcon and ApplicationIcon then take them from there, the same pixels.
// Waits for the drawing as it goes, so that the thread never outlives the
// application object (a later start that hands its file over ends at once).
class TStartPicturesAhead {
 public:
  TStartPicturesAhead();
  ~TStartPicturesAhead();
  TStartPicturesAhead(const TStartPicturesAhead&) = delete;
  TStartPicturesAhead& operator=(const TStartPicturesAhead&) = delete;
};
QIcon ApplicationIcon();
// A green arrow pointing left or right, for the Previous and Next buttons.
QIcon ArrowIcon(bool pointsRight);
QPixmap SplashPicture(QSize size);
QPixmap AboutPicture(QSize size);

}  // namespace vorn
