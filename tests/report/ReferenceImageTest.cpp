// Both views of the graph page and the printed page, rendered into images and
// compared pixel for pixel with the stored reference images in reference/.
// Faster drawing must not move a pixel. Text's anti-aliasing differs from one
// Qt or FreeType to the next, so the images are kept in one folder per
// version of both, and compared only with a run on the same versions (where
// there is no set for them, those tests are skipped). After a deliberate
// change to what is drawn, or to add the set of another version, run this test
// once with VORN_WRITE_REFERENCE_IMAGES=1 to store the images, and look at
// them before committing.
#include <ft2build.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include FT_FREETYPE_H

#include "core/Clock.h"
#include "graphs/GrphData.h"
#include "platform/QtCanvas.h"
#include "platform/WorkArea.h"
#include "report/ScorRept.h"
#include "tests/support/ClinicFixture.h"

namespace vorn {
namespace {

// The page at 150 dpi on letter paper.
constexpr int PageDpi = 150;
constexpr int PageW = 1275;
constexpr int PageH = 1650;

// The folder of the images made with the Qt and FreeType this test runs with.
QString ReferenceSet() {
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) {
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
  }
  return QStringLiteral(VORN_REFERENCE_DIR "/qt-%1-freetype-%2.%3.%4")
      .arg(QLatin1String(qVersion()))
      .arg(major)
      .arg(minor)
      .arg(patch);
}

bool WritingReferenceImages() {
  return qEnvironmentVariableIntValue("VORN_WRITE_REFERENCE_IMAGES") == 1;
}

bool HaveReferenceSet() {
  return WritingReferenceImages() ? QDir().mkpath(ReferenceSet()) : QDir(ReferenceSet()).exists();
}

#define SKIP_WITHOUT_REFERENCE_SET()                                                               \
  if (!HaveReferenceSet())                                                                         \
  GTEST_SKIP() << "no reference images for this Qt and FreeType (" << ReferenceSet().toStdString() \
               << "); VORN_WRITE_REFERENCE_IMAGES=1 stores a set"

QString ReferencePath(const char* name) {
  return QStringLiteral("%1/%2.png").arg(ReferenceSet(), QLatin1String(name));
}

// Empty when equal; otherwise how the images differ.
std::string Difference(const QImage& expected, const QImage& actual) {
  if (expected.size() != actual.size()) return "the sizes differ";
  long long differing = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < actual.height(); ++y) {
    const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
    for (int x = 0; x < actual.width(); ++x) {
      if ((e[x] & 0xFFFFFF) == (a[x] & 0xFFFFFF)) continue;
      if (differing++ == 0) first = QPoint(x, y);
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(first.x()) + ", " +
         std::to_string(first.y()) + ")";
}

void ExpectLikeReference(const char* name, const QImage& rendered) {
  const QImage image = rendered.convertToFormat(QImage::Format_RGB32);
  if (WritingReferenceImages()) {
    ASSERT_TRUE(image.save(ReferencePath(name), "PNG", 0)) << "cannot write " << ReferencePath(name).toStdString();
    return;
  }
  const QImage reference(ReferencePath(name));
  ASSERT_FALSE(reference.isNull()) << "no reference image " << ReferencePath(name).toStdString();
  const std::string difference = Difference(reference.convertToFormat(QImage::Format_RGB32), image);
  if (difference.empty()) return;
  const QString kept = QDir::temp().filePath(QStringLiteral("vorn-rendered-%1.png").arg(QLatin1String(name)));
  image.save(kept);
  ADD_FAILURE() << name << ": " << difference << "; the fresh render is " << kept.toStdString();
}

class ReferenceImageTest : public ::testing::Test {
 protected:
  ReferenceImageTest() {
    SetTodayForTesting(CivilDate{2026, 3, 5});
    test::LoadPatientWithThreeComparisons();
  }
  ~ReferenceImageTest() override {
    ComparisonStore.Clear();
    SetTodayForTesting(std::nullopt);
    SetWorkAreaForTesting(std::nullopt);
  }

  // Two paints in a row, as the paint box makes them: the second starts from
  // the canvas state the first left behind. The paint box is the work area
  // less the button panel and the bars above and below; it is opaque, so each
  // paint starts on whatever the window holds (here a colour the charts never
  // use) and must paint every pixel.
  QImage PaintView(int showItems, QSize workArea) {
    SetWorkAreaForTesting(QRect(QPoint(0, 0), workArea));
    const int w = workArea.width() - 114;
    const int h = workArea.height() - 100;
    TfmGraphData page(nullptr);
    test::LoadPatientWithThreeComparisons();  // the page forgets comparisons when it is made
    page.ShowItems = showItems;
    TCanvasState state;
    QImage image(w, h, QImage::Format_RGB32);
    for (int paint = 0; paint < 2; ++paint) {
      image.fill(QColor(1, 2, 3));
      QPainter painter(&image);
      page.PaintView(painter, w, h, state);
    }
    return image;
  }
};

// On a 3840 x 2160 work area the texts are too large for the glyph cache and
// are drawn as outlines.
TEST_F(ReferenceImageTest, ScoresViewWithThreeComparisons) {
  SKIP_WITHOUT_REFERENCE_SET();
  ExpectLikeReference("scores-view", PaintView(0, QSize(1920, 1080)));
  ExpectLikeReference("scores-view-4k", PaintView(0, QSize(3840, 2160)));
}

TEST_F(ReferenceImageTest, ItemsViewWithThreeComparisons) {
  SKIP_WITHOUT_REFERENCE_SET();
  ExpectLikeReference("items-view", PaintView(1, QSize(1920, 1080)));
  ExpectLikeReference("items-view-4k", PaintView(1, QSize(3840, 2160)));
}

// A paint the window system limits to part of the paint box, as after a menu
// over it closes, changes that part only, and as the whole paint draws it;
// on a large work area the canvas writes the largest fills itself. The whole
// paint is made here, in the same run, so that outlines FreeType shifts by
// what it drew before are drawn at the same shift in both.
TEST_F(ReferenceImageTest, PaintLimitedToPartOfTheView) {
  const QSize workArea(3840, 2160);
  SetWorkAreaForTesting(QRect(QPoint(0, 0), workArea));
  const int w = workArea.width() - 114;
  const int h = workArea.height() - 100;
  TfmGraphData page(nullptr);
  test::LoadPatientWithThreeComparisons();
  const QRegion exposed = QRegion(200, 100, 1500, 900) + QRegion(2500, 1200, 900, 700);
  const QColor untouched(1, 2, 3);
  TCanvasState state;
  QImage whole(w, h, QImage::Format_RGB32);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(untouched);
  image.paintEngine()->setSystemClip(exposed);
  for (int paint = 0; paint < 2; ++paint) {
    {
      QPainter painter(&whole);
      page.PaintView(painter, w, h, state);
    }
    QPainter painter(&image);
    page.PaintView(painter, w, h, state);
  }
  image.paintEngine()->setSystemClip(QRegion());
  long long wrong = 0;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* expected = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb want = exposed.contains(QPoint(x, y)) ? expected[x] : untouched.rgb();
      if ((line[x] & 0xFFFFFF) != (want & 0xFFFFFF)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels inside the exposed part unlike the whole paint, or outside it painted";
}

TEST_F(ReferenceImageTest, PrintedPageWithThreeComparisons) {
  SKIP_WITHOUT_REFERENCE_SET();
  QImage image(PageW, PageH, QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(PageDpi / 0.0254));
  image.setDotsPerMeterY(qRound(PageDpi / 0.0254));
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QtCanvas canvas(painter);
    TfmPrintReport report;
    report.PrintPage(PaperSurface(canvas, PageW, PageH), "SMITH.VRN");
  }
  ExpectLikeReference("printed-page", image);
}

}  // namespace
}  // namespace vorn
