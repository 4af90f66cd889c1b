// vorn_text_sizes SCREEN...: what the program shows, page by page, on screens
// of the sizes given (in device pixels, "1920x1080"), at the scale factor the
// process was started with (QT_SCALE_FACTOR, QT_FONT_DPI). It prints
//   ratio <device pixel ratio>
//   size <screen> <page>/<text> <device pixels of its letters>
//   clipped <screen> <what LayoutTest's check says of a control>
// A program of its own, because the factor is fixed once Qt starts;
// LargeTextTest runs it at each factor and at none.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <map>
#include <optional>

#include "core/Clock.h"
#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "platform/FocusStyle.h"
#include "platform/WorkArea.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/PageChecks.h"
#include "tests/support/ScriptedDialogs.h"

namespace vorn {
namespace {

// The device pixels of a font's letters on a device of this ratio: Qt
// draws a font at the whole pixels of its own that QFontInfo tells.
double DevicePixels(const QFontInfo& info, qreal ratio) {
  return info.pixelSize() * ratio;
}

// The smallest size of each text, by where it is shown.
using TSizes = std::map<std::string, double>;

void Note(TSizes& sizes, const std::string& key, double pixels) {
  const auto [at, fresh] = sizes.emplace(key, pixels);
  if (!fresh) at->second = std::min(at->second, pixels);
}

// Whether a control shows text. Edit boxes and lists count empty too: what
// is typed or chosen appears in their font.
bool ShowsText(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty();
  if (auto* tool = qobject_cast<const QToolButton*>(w))
    return !tool->text().isEmpty() && (tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly);
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return !button->text().isEmpty();
  if (auto* group = qobject_cast<const QGroupBox*>(w)) return !group->title().isEmpty();
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

bool OnAPage(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (dynamic_cast<const TPageForm*>(w)) return true;
  return false;
}

// The controls of a page, or of the main window outside its pages.
void NoteControls(TSizes& sizes, const std::string& where, const QWidget* page) {
  for (const QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || w->objectName().startsWith("qt_") || !ShowsText(w)) continue;
    if (page == fmWinMain && OnAPage(w)) continue;
    const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
    Note(sizes, where + "/" + name.toStdString(), DevicePixels(w->fontInfo(), w->devicePixelRatioF()));
  }
}

// A paint device that keeps the font of each text drawn on it, with the size
// and resolution of the widget it stands for.
class TTextRecorder : public QPaintDevice, private QPaintEngine {
 public:
  explicit TTextRecorder(const QWidget* like) : QPaintEngine(AllFeatures), Like(like) {}
  QPaintEngine* paintEngine() const override { return const_cast<TTextRecorder*>(this); }
  std::vector<std::pair<QString, double>> Texts;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return Like->width();
      case PdmHeight:
        return Like->height();
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return Like->logicalDpiX();
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return Like->logicalDpiY();
      case PdmDevicePixelRatio:
        return static_cast<int>(Like->devicePixelRatioF());
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(Like->devicePixelRatioF() * devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      default:
        return 0;  // none that the painter needs (a later Qt asks for its exact ratio, then takes this one)
    }
  }

 private:
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  // Shapes do not count; the engine's other drawing comes down to these.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    Texts.emplace_back(item.text(), DevicePixels(QFontInfo(item.font()), Like->devicePixelRatioF()));
  }
  Type type() const override { return User; }

  const QWidget* Like;
};

// The texts of the graph page's view, as its paint box paints them.
void NoteChart(TSizes& sizes, const std::string& where, TfmGraphData* page) {
  const QWidget* box = page->findChild<QWidget*>("GraphPaintBox");
  TTextRecorder recorder(box);
  {
    QPainter painter(&recorder);
    TCanvasState state;
    page->PaintView(painter, box->width(), box->height(), state);
  }
  for (const auto& [text, pixels] : recorder.Texts)
    Note(sizes, where + "/" + QString(text).replace(' ', '_').toStdString(), pixels);
}

void NotePage(TSizes& sizes, const std::string& at, TPageForm* page, test::ScriptedDialogs& script) {
  const std::string where = at + " " + page->objectName().toStdString();
  NoteControls(sizes, where, page);
  for (const std::string& fault : test::ClippedControls(page, where)) std::printf("clipped %s\n", fault.c_str());
  if (page == fmGraphData) {
    NoteChart(sizes, where + ":scores", fmGraphData);
    fmGraphData->findChild<QPushButton*>("ViewItemsButton")->click();
    NoteChart(sizes, where + ":items", fmGraphData);
  }
  if (page == fmClientEdit) {
    // Next with no answer: the patient is told, in the page's letters, to answer.
    fmClientEdit->findChild<QPushButton*>("NextButton")->click();
    if (!script.Asked.empty() && script.Asked.back().Font)
      Note(sizes, where + ":message", DevicePixels(QFontInfo(*script.Asked.back().Font), page->devicePixelRatioF()));
  }
}

// Every page on a screen of this size, in the window as LayoutTest sizes it.
void NoteScreen(TSizes& sizes, QSize screen, qreal ratio, test::ScriptedDialogs& script) {
  // The work area Qt gives on this screen at this ratio, rounded as it rounds it.
  SetWorkAreaForTesting(QRect(QPoint(0, 0), (QSizeF(screen) / ratio).toSize()));
  CreateForms();
  fmWinMain->show();
  QApplication::processEvents();
  fmWinMain->setWindowState(Qt::WindowNoState);
  fmWinMain->resize(fmWinMain->minimumSize());
  QApplication::processEvents();
  const std::string at = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
  NoteControls(sizes, at + " fmWinMain", fmWinMain);
  for (const char* button : {"ClientInfoButton", "DataEntryButton", "ClientEditButton", "GraphDataButton"}) {
    fmWinMain->findChild<QToolButton*>(button)->click();
    QApplication::processEvents();
    for (TPageForm* page : {static_cast<TPageForm*>(fmClientInfo), static_cast<TPageForm*>(fmBatchEntry),
                            static_cast<TPageForm*>(fmClientEdit), static_cast<TPageForm*>(fmGraphData)})
      if (page->Showing()) NotePage(sizes, at, page, script);
  }
  DestroyForms();
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
  using namespace vorn;
  QTemporaryDir dir;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_RUNTIME_DIR", dir.filePath("runtime").toLocal8Bit());
  qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
  QDir().mkpath(dir.filePath("runtime"));
  QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir::setCurrent(dir.path());
  QApplication app(argc, argv);
  UseFocusStyle();
  SetTodayForTesting(CivilDate{2026, 12, 30});
  test::ScriptedDialogsScope script;
  script->AnswerMessage = [](const test::AskedDialog&) { return TModalResult::Ok; };

  const qreal ratio = app.primaryScreen()->devicePixelRatio();
  std::printf("ratio %g\n", ratio);
  TSizes sizes;
  for (const QString& arg : QApplication::arguments().mid(1)) {
    const QStringList wh = arg.split('x');
    if (wh.size() != 2) return 2;
    NoteScreen(sizes, QSize(wh[0].toInt(), wh[1].toInt()), ratio, *script);
  }
  for (const auto& [key, pixels] : sizes) std::printf("size %s %g\n", key.c_str(), pixels);
  return 0;
}
