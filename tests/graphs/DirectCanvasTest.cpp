// The canvas's stored ink (ink images, the deferred background, streaming
// stores, outline shifts) against drawing everything straight with the
// painter: both graph views, full HD and 4K, with none to three comparison
// files and after a clinic's changes, must give the same pixels.
//
// Above the glyph cache's size (the 4K views) Qt fills text from FreeType
// outlines whose edge pixels depend on the glyph FreeType rendered last from
// the same font file, whatever drew it. So each pair is painted in the same
// FreeType state: every paint runs in a process of its own, which goes
// through the same steps with the stored ink (painting after each) and only
// then paints the last state once more, with the stored ink or directly.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "app/AppState.h"
#include "core/Clock.h"
#include "core/Scoring.h"
#include "graphs/GrphData.h"
#include "platform/QtCanvas.h"
#include "platform/WorkArea.h"
#include "tests/support/ClinicFixture.h"

namespace vorn {
namespace {

constexpr const char* PaintChildVariable = "VORN_TEST_PAINT_TO";

// The graph page on a work area, painted as its paint box is, each paint
// starting from the canvas state the last one left.
struct TViews {
  QSize Area;
  TfmGraphData Page{nullptr};
  TCanvasState State;

  explicit TViews(QSize area) { Resize(area); }

  void Resize(QSize area) {
    Area = area;
    SetWorkAreaForTesting(QRect(QPoint(), area));
  }

  QImage Paint() {
    const int w = Area.width() - 114;
    const int h = Area.height() - 100;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(1, 2, 3));  // the paint box is opaque: every pixel must be painted
    QPainter painter(&image);
    Page.PaintView(painter, w, h, State);
    return image;
  }
  QPushButton* Button(const char* name) { return Page.findChild<QPushButton*>(name); }
};

using TStep = std::function<void(TViews&)>;

// Another patient's file, scored (once the item table is there).
void Import(int slot) {
  static const TComparisonSummary others[] = {
      SummaryOf("JONES.VRN", test::AnsweredRecord("Jones", "GGFGGFAGGFGGBGG", 0)),
      SummaryOf("BROWN.VRN", test::AnsweredRecord("Brown", "CCDBC DCCDCC BC", 0)),
      SummaryOf("GREEN.VRN", test::AnsweredRecord("Green", "EEEEEEEEEEEEEEE", 1)),
  };
  ComparisonStore.Take(others[slot % 3]);
}

// What a clinic does between paints of the graph page.
const std::map<std::string, TStep>& Steps() {
  static const std::map<std::string, TStep> steps = {
      {"import", [](TViews&) { Import(ComparisonStore.ImportCount); }},
      {"clear", [](TViews& v) { v.Button("ClearAllButton")->click(); }},
      {"view", [](TViews& v) { v.Button("ViewItemsButton")->click(); }},
      {"resize", [](TViews& v) { v.Resize(v.Area.width() > 2000 ? QSize(1920, 1080) : QSize(3840, 2160)); }},
      {"smaller", [](TViews& v) { v.Resize(v.Area - QSize(37, 23)); }},
      {"answer",
       [](TViews&) {
         ClientRecord.Responses[4] = ClientRecord.Responses[4] == 'A' ? 'G' : 'A';
         ScoreClientRecord();
       }},
      {"record",
       [](TViews&) {
         ClientRecord = test::AnsweredRecord("Taylor", "ABCDEFGABCDEFGA", 1);
         CurrentFileName = "TAYLOR.VRN";
         ComparisonStore.Clear();
       }},
  };
  return steps;
}

// In the child: the patient, COMPARISONS files, the view, then each step
// with a paint after it; then the last state painted once more, directly or
// with the stored ink (as VORN_CANVAS says), into the named file.
int PaintInChild(const QString& out) {
  QtCanvas::SetDrawsDirectlyForTesting(false);
  const QStringList args = qEnvironmentVariable("VORN_TEST_PAINT_STEPS").split(' ', Qt::SkipEmptyParts);
  // width height comparisons view steps...
  TViews views(QSize(args[0].toInt(), args[1].toInt()));
  SetTodayForTesting(CivilDate{2026, 3, 5});
  test::LoadPatientWithThreeComparisons();
  ComparisonStore.Clear();
  for (int slot = 0; slot < args[2].toInt(); ++slot) Import(slot);
  if (args[3] == "items") views.Button("ViewItemsButton")->click();
  for (qsizetype i = 4; i < args.size(); ++i) {
    views.Paint();
    Steps().at(args[i].toStdString())(views);
  }
  QtCanvas::SetDrawsDirectlyForTesting(std::nullopt);
  return views.Paint().save(out, "PNG", 0) ? 0 : 1;
}

QImage PaintInFreshProcess(const std::string& steps, bool direct, const QString& out) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(PaintChildVariable, out);
  env.insert("VORN_TEST_PAINT_STEPS", QString::fromStdString(steps));
  env.remove("VORN_CANVAS");
  if (direct) env.insert("VORN_CANVAS", "direct");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start(QCoreApplication::applicationFilePath(),
              {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  if (!child.waitForFinished(60000) || child.exitCode() != 0) return {};
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

long long DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  long long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) differing += (p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF);
  }
  return differing;
}

class DirectCanvasTest : public ::testing::TestWithParam<std::string> {};

// Each case: width, height, comparison files, view, and the steps before the
// compared paint.
TEST_P(DirectCanvasTest, StoredInkPaintsAsDirectDrawing) {
  if (qEnvironmentVariableIsSet(PaintChildVariable)) {
    ASSERT_EQ(PaintInChild(qEnvironmentVariable(PaintChildVariable)), 0);
    GTEST_SKIP() << "painted for the parent";
  }
  QTemporaryDir dir;
  const QImage stored = PaintInFreshProcess(GetParam(), false, dir.filePath("stored.png"));
  const QImage direct = PaintInFreshProcess(GetParam(), true, dir.filePath("direct.png"));
  ASSERT_FALSE(stored.isNull());
  ASSERT_FALSE(direct.isNull());
  EXPECT_EQ(DifferingPixels(stored, direct), 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(GraphViews, DirectCanvasTest,
                         ::testing::Values("1920 1080 0 scores", "1920 1080 3 items", "3840 2160 0 items",
                                           "3840 2160 3 scores", "1920 1080 1 scores import view import resize answer",
                                           "3840 2160 2 items clear view import smaller record import",
                                           "3840 2160 3 scores view answer view resize import",
                                           "1920 1080 3 items record view import clear import resize"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace vorn
