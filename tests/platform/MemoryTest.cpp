#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTimer>
#include <QVersionNumber>

#include "platform/CanvasInkStore.h"
#include "platform/Dialogs.h"
#include "platform/GroupFrameStyle.h"
#include "platform/QtCanvas.h"

namespace vorn::test {
namespace {

// A few texts and shapes drawn as the charts draw them: each kept as ink.
QImage DrawnWithStoredInk() {
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  {
    QtCanvas canvas(painter);
    canvas.SetFont("Arial", 12, true);
    canvas.TextOut(10, 10, "Satisfaction");
    canvas.SetBrushColor(clPaleYellow);
    canvas.FillRect(10, 60, 200, 120);
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    canvas.TextOut(20, 80, "Benefit 4.2");
    canvas.SetPen(clBlack, 1);
    canvas.RoundRect(250, 40, 262, 52, 4, 4);
  }
  return image;
}

// A group box painted twice: the second paint keeps its frame's image.
QImage DrawnGroup(QGroupBox& group) {
  QImage image(group.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  group.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

struct TCachesSeen {
  std::size_t Inks = 0;
  std::size_t Frames = 0;
  bool OwnPixmap = false;
  std::size_t InksPaintedBehindIt = 0;
};

// The caches as an open file dialog finds them; while it is open, a pixmap
// goes into Qt's cache under "while the dialog is open", and the window
// behind it paints again.
TCachesSeen SeenWhileTheFileDialogIsOpen(const QString& folder) {
  TCachesSeen seen;
  QTimer::singleShot(0, [&seen] {
    seen.Inks = KeptInkImageCount();
    seen.Frames = TGroupFrameStyle::KeptFrameCount();
    QPixmap found;
    seen.OwnPixmap = QPixmapCache::find(QStringLiteral("before the dialog"), &found);
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::red);
    QPixmapCache::insert(QStringLiteral("while the dialog is open"), pixmap);
    DrawnWithStoredInk();
    seen.InksPaintedBehindIt = KeptInkImageCount();
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
  });
  FileDialogRequest request;
  request.Title = QStringLiteral("Import a file");
  request.InitialFolder = folder;
  EXPECT_FALSE(TheDialogs().OpenFile(request));
  return seen;
}

TEST(MemoryTest, AFileDialogOpensWithThePaintCachesEmptiedAndTheyComeBackAsTheyWere) {
  ForgetInkImages();
  const QImage first = DrawnWithStoredInk();
  TGroupFrameStyle style;
  QGroupBox group(QStringLiteral("Current H. Aid Experience"));
  group.setStyle(&style);
  group.resize(300, 160);
  DrawnGroup(group);
  const QImage framed = DrawnGroup(group);
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::blue);
  QPixmapCache::insert(QStringLiteral("before the dialog"), pixmap);
  ASSERT_GT(KeptInkImageCount(), 0u);
  // Only Qt 6.4's Fusion style has its group frames kept as images.
  const bool keepsFrames = QLibraryInfo::version() < QVersionNumber(6, 5);
  ASSERT_EQ(TGroupFrameStyle::KeptFrameCount() > 0, keepsFrames);

  QTemporaryDir folder;
  const TCachesSeen seen = SeenWhileTheFileDialogIsOpen(folder.path());
  EXPECT_EQ(seen.Inks, 0u);
  EXPECT_EQ(seen.Frames, 0u);
  EXPECT_FALSE(seen.OwnPixmap);
  // What the dialog left in Qt's cache goes with it; what the window painted
  // behind it stays.
  QPixmap found;
  EXPECT_FALSE(QPixmapCache::find(QStringLiteral("while the dialog is open"), &found));
  EXPECT_GT(seen.InksPaintedBehindIt, 0u);
  EXPECT_EQ(KeptInkImageCount(), seen.InksPaintedBehindIt);

  // Made again, the same pixels.
  EXPECT_EQ(DrawnWithStoredInk(), first);
  EXPECT_GT(KeptInkImageCount(), 0u);
  DrawnGroup(group);
  EXPECT_EQ(DrawnGroup(group), framed);
  EXPECT_EQ(TGroupFrameStyle::KeptFrameCount() > 0, keepsFrames);
}

}  // namespace
}  // namespace vorn::test
