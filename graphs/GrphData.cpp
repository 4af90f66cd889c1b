#include "graphs/GrphData.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <limits>

#include "app/AppState.h"
#include "core/Scoring.h"
#include "graphs/Comparisons.h"
#include "graphs/ItemChart.h"
#include "graphs/ResponsePattern.h"
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"
#include "platform/Dialogs.h"
#include "platform/FocusStyle.h"
#include "platform/Guard.h"
#include "platform/QtCanvas.h"
#include "platform/WorkArea.h"

namespace vorn {

TfmGraphData* fmGraphData = nullptr;

// A control that only paints, through its owner's handler. It is a stop of
// the Tab key, so that the keyboard reaches the charts' values too.
class TPaintBox : public QWidget {
 public:
  // Opaque: every paint paints each of its pixels, the background with them,
  // so the window system fills nothing under it first.
  TPaintBox(QWidget* parent, TfmGraphData* owner) : QWidget(parent), Owner(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override { Owner->GraphPaintBoxPaint(); }
  void keyPressEvent(QKeyEvent* event) override {
    if (!Owner->MoveCurrentCell(event->key())) QWidget::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    Owner->MoveCurrentCell(0);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }

 private:
  TfmGraphData* Owner;
};

namespace {

constexpr int ButtonPanelWidth = 114;

// The page's font, which the paint box hands to its canvas before each paint.
TFont PageFont() {
  return TFont{"MS Sans Serif", 8, false, clWindowText, false};
}

QPushButton* MakeButton(QWidget* panel, const char* name, const QString& caption, int top) {
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(name);
  button->setGeometry(8, top, 100, 35);
  QFont font("MS Sans Serif");
  font.setPixelSize(16);
  button->setFont(font);
  return button;
}

}  // namespace

TfmGraphData::TfmGraphData(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmGraphData");
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  QFont pageFont("MS Sans Serif");
  pageFont.setPixelSize(11);
  setFont(pageFont);

  GraphPaintBox = new TPaintBox(this, this);
  GraphPaintBox->setObjectName("GraphPaintBox");
  MakeScoresAccessible(GraphPaintBox, this);
  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName("ButtonPanel");
  ButtonPanel->setFixedWidth(ButtonPanelWidth);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(GraphPaintBox, 1);
  layout->addWidget(ButtonPanel);

  ImportButton = MakeButton(ButtonPanel, "ImportButton", "&Import", 261);
  ClearAllButton = MakeButton(ButtonPanel, "ClearAllButton", "&Clear All", 308);
  ViewItemsButton = MakeButton(ButtonPanel, "ViewItemsButton", "&View Items", 355);
  connect(ImportButton, &QPushButton::clicked, this, [this] { Guarded([this] { ImportButtonClick(); }); });
  connect(ClearAllButton, &QPushButton::clicked, this, [this] { Guarded([this] { ClearAllButtonClick(); }); });
  connect(ViewItemsButton, &QPushButton::clicked, this, [this] { Guarded([this] { ViewItemsButtonClick(); }); });

  hide();
  FormCreate();
}

void TfmGraphData::FormCreate() {
  ComparisonStore.ImportCount = 0;
}

void TfmGraphData::FormShow() {
  ShowItems = 0;
  CurrentRow = CurrentColumn = 0;
  ViewItemsButton->setText("&View Items");
  SizeToWorkArea();
  ViewItemsButton->setFocus();
  ScoreClientRecord();
  GraphPaintBox->update();
}

void TfmGraphData::SizeToWorkArea() {
  const QRect area = WorkArea();
  // In the main window the page area's layout has the last word on the size.
  if (parentWidget() && parentWidget()->layout()) return;
  resize(area.width(), area.height() - 100);
}

void TfmGraphData::DropComparisons() {
  ComparisonStore.Clear();
}

void TfmGraphData::ImportButtonClick() {
  FileDialogRequest request;
  request.Title = "Import a file";
  // Patient files first; a file of another name may still be one.
  request.Filter = QStringLiteral("Patient files (*.VRN *.vrn);;All Files (*)");
  request.InitialFolder = DataPath;
  const std::optional<QString> chosen = TheDialogs().OpenFile(request);
  if (!chosen) return;
  DataPath = FolderPart(*chosen);
  std::memset(&ImportScratch, 0, sizeof ImportScratch);
  if (*chosen == CurrentFilePath) {
    TheDialogs().MessageDlg("The file you attempted to import was the current subject's file.", TMsgDlgType::Error,
                            mbOK);
    return;
  }
  // A file of another size was not written as a patient record: its bytes
  // would be drawn as scores only if the user says so.
  const std::uintmax_t size = ReadImportScratch(LocalPath(*chosen));
  if (size != ClientRecordSize && !ConfirmNotAPatientFile(*chosen, size, "\n\nImport it anyway?")) return;
  TakeImportScratch(FileNamePart(*chosen).toStdString());
  GraphPaintBox->update();
}

void TfmGraphData::ClearAllButtonClick() {
  if (ComparisonStore.ImportCount == 0) return;
  ComparisonStore.Clear();
  GraphPaintBox->update();
}

void TfmGraphData::ViewItemsButtonClick() {
  ShowItems = (ShowItems + 1) % 2;
  CurrentRow = CurrentColumn = 0;
  ViewItemsButton->setText(ShowItems == 1 ? "&View Scores" : "&View Items");
  GraphPaintBox->update();
}

TChartInputs TfmGraphData::ScoresInputs() const {
  return {ClientRecord, ComparisonStore, CurrentFileName.toStdString(),
          CostSettingMismatchOf(ComparisonStore, ClientRecord), HighContrastCharts};
}

void TfmGraphData::PaintView(QPainter& painter, int w, int h, TCanvasState& state) {
  QtCanvas canvas(painter, state);
  canvas.PaintBackground(clWhite);
  canvas.AssignFont(PageFont());
  canvas.SetBrushColor(clWhite);
  const TSurface screen = ScreenSurface(canvas, w, h);
  CostSettingMismatch = CostSettingMismatchOf(ComparisonStore, ClientRecord);
  const TChartInputs inputs{ClientRecord, ComparisonStore, CurrentFileName.toStdString(), CostSettingMismatch,
                            HighContrastCharts};
  if (ShowItems != 0) {
    PaintItemChart(screen, inputs);
  } else {
    PaintScoreChart(screen, inputs);
    PaintScoreTable(screen, inputs);
    PaintResponsePattern(screen, inputs);
  }
  state = canvas.State();
}

void TfmGraphData::GraphPaintBoxPaint() {
  Guarded([this] {
    QPainter painter(GraphPaintBox);
    PaintView(painter, GraphPaintBox->width(), GraphPaintBox->height(), PaintBoxState);
    if (GraphPaintBox->hasFocus()) FrameCurrentCell(painter);
  });
}

TRect TfmGraphData::CellPlace(int row, int column) const {
  // Measured as the paint box paints: its resolution, the page's font.
  QImage measure(1, 1, QImage::Format_ARGB32_Premultiplied);
  const double dotsPerMetre = GraphPaintBox->logicalDpiY() / 0.0254;
  measure.setDotsPerMeterX(qRound(dotsPerMetre));
  measure.setDotsPerMeterY(qRound(dotsPerMetre));
  measure.setDevicePixelRatio(GraphPaintBox->devicePixelRatioF());
  QPainter painter(&measure);
  QtCanvas canvas(painter);
  canvas.AssignFont(PageFont());
  const TSurface screen = ScreenSurface(canvas, GraphPaintBox->width(), GraphPaintBox->height());
  return ChartCellPlace(screen, ScoresInputs(), ShowItems, row, column);
}

// Imports and Clear All change the table under the keyboard's cell.
void TfmGraphData::ClampCurrentCell(int row, int column) {
  const TChartTable table = ChartTable(ScoresInputs(), ShowItems);
  CurrentRow = std::clamp(row, 0, std::max(0, static_cast<int>(table.Rows.size()) - 1));
  CurrentColumn = std::clamp(column, 0, std::max(0, static_cast<int>(table.Columns.size()) - 1));
}

bool TfmGraphData::MoveCurrentCell(int key) {
  // ClampCurrentCell holds the cell inside the table.
  int row = CurrentRow, column = CurrentColumn;
  switch (key) {
    case 0:  // where the keyboard comes back to
      break;
    case Qt::Key_Up:
      --row;
      break;
    case Qt::Key_Down:
      ++row;
      break;
    case Qt::Key_Left:
      --column;
      break;
    case Qt::Key_Right:
      ++column;
      break;
    case Qt::Key_Home:
      column = 0;
      break;
    case Qt::Key_End:
      column = std::numeric_limits<int>::max();
      break;
    default:
      return false;
  }
  ClampCurrentCell(row, column);
  AnnounceCurrentCell(GraphPaintBox, CurrentCell());
  GraphPaintBox->update();
  return true;
}

// Two pixels of black around one of white: at least 3:1 against whatever
// the chart has under it (white, the plot's fill, the bands, a symbol).
void TfmGraphData::FrameCurrentCell(QPainter& painter) {
  ClampCurrentCell(CurrentRow, CurrentColumn);
  const TRect place = CellPlace(CurrentRow, CurrentColumn);
  const QRect cell(QPoint(place.Left, place.Top), QPoint(place.Right, place.Bottom));
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(cell.adjusted(-1, -1, 1, 1));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawRect(cell.adjusted(-3, -3, 3, 3));
  painter.restore();
  // And the chart's own ring, as every control has one.
  TFocusStyle::DrawFocusRing(&painter, GraphPaintBox->rect());
}

}  // namespace vorn
