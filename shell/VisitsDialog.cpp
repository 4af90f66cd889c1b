/*
 * Shows one patient's visits in a modal dialog, as a chart above a table, and prints them. The
 * constructor searches the folder once and keeps the result in Found; the table, the descriptions,
 * the chart and both print buttons all read that one result, so screen and paper show the same
 * visits. The chart widget holds no data and calls back into the dialog to paint. A visit saved
 * while the dialog is open appears only when it is opened again.
 */
#include "shell/VisitsDialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/CurrentFile.h"
#include "core/TextFields.h"
#include "graphs/VisitsChart.h"
#include "platform/Dialogs.h"
#include "platform/FocusStyle.h"
#include "platform/Guard.h"
#include "platform/QtCanvas.h"
#include "platform/WorkArea.h"
#include "report/ScorRept.h"
#include "report/VisitsReport.h"

namespace vorn {

namespace {

// The chart: it only paints, and is a stop of the Tab key so that a screen
// reader hears its description.
class TVisitsPaintBox : public QWidget {
 public:
  // The owner is also the parent, so it outlives this widget and the plain pointer stays valid.
  TVisitsPaintBox(QWidget* parent, const TfmVisits* owner) : QWidget(parent), Owner(owner) {
    // Qt no longer clears the widget before painting, so paintEvent must fill all of it, which
    // PaintBackground does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    Guarded([this] {
      QPainter painter(this);
      QtCanvas canvas(painter);
      canvas.PaintBackground(clWhite);
      // Set before PaintChart, which measures its margin in the canvas's current font.
      canvas.AssignFont(TFont{"Arial", 8, false, clBlack, false});
      Owner->PaintChart(canvas, width(), height());
      // Drawn last, or the chart would cover it.
      if (hasFocus()) TFocusStyle::DrawFocusRing(&painter, rect());
    });
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    // The focus ring is part of the painting, so gaining or losing the focus has to repaint the
    // chart.
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }

 private:
  const TfmVisits* Owner;
};

// A screen reader hears the paint box as a chart, with its name and description.
QAccessibleInterface* VisitsChartFactory(const QString&, QObject* object) {
  // Qt asks the factory about objects of every kind; null for anything but the paint box leaves
  // them to Qt's other factories.
  auto* box = dynamic_cast<TVisitsPaintBox*>(object);
  return box ? new QAccessibleWidget(box, QAccessible::Chart) : nullptr;
}

}  // namespace

// The order of the steps matters: the search fills Found, the widgets are made, FillTable and
// Describe fill them, and only then is the width measured. An empty folder means the current
// directory.
TfmVisits::TfmVisits(QWidget* parent, const TClientRecord& record, const QString& folder,
                     const QString& currentFilePath, const QString& dataFolder, bool highContrast)
    : QDialog(parent),
      Patient(record),
      Folder(folder.isEmpty() ? QDir::currentPath() : folder),
      FileName(FileNamePart(currentFilePath)),
      DataFolder(dataFolder),
      HighContrast(highContrast) {
  setObjectName("fmVisits");
  const QString name = QString::fromStdString(PatientName(Patient)).trimmed();
  setWindowTitle(name.isEmpty() ? QStringLiteral("Visits of This Patient")
                                : QStringLiteral("Visits of This Patient - %1").arg(name));
  Found = FindVisits(Patient, LocalPath(Folder), LocalPath(currentFilePath));

  // Factories belong to the application, not to a dialog, so the flag installs this one at the
  // first opening only.
  static bool factoryInstalled = false;
  if (!factoryInstalled) QAccessible::installFactory(VisitsChartFactory);
  factoryInstalled = true;
  VisitsPaintBox = new TVisitsPaintBox(this, this);
  VisitsPaintBox->setObjectName("VisitsPaintBox");
  VisitsPaintBox->setMinimumSize(560, 300);
  OneVisitLabel = new QLabel(this);
  OneVisitLabel->setObjectName("OneVisitLabel");
  OneVisitLabel->setTextFormat(Qt::PlainText);
  OneVisitLabel->setWordWrap(true);
  VisitsTable = new QTableWidget(this);
  VisitsTable->setObjectName("VisitsTable");
  // Tab leaves the table for the buttons; the arrows move in it.
  VisitsTable->setTabKeyNavigation(false);
  VisitsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VisitsTable->verticalHeader()->hide();
  PrintButton = new QPushButton("&Print...", this);
  PrintButton->setObjectName("PrintButton");
  PrintToFileButton = new QPushButton("Print to &File...", this);
  PrintToFileButton->setObjectName("PrintToFileButton");
  CloseButton = new QPushButton("&Close", this);
  CloseButton->setObjectName("CloseButton");
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the table would then
  // press one, such as Print.
  for (QPushButton* button : {PrintButton, PrintToFileButton, CloseButton}) button->setAutoDefault(false);
  connect(PrintButton, &QPushButton::clicked, this, [this] { Guarded([this] { PrintButtonClick(); }); });
  connect(PrintToFileButton, &QPushButton::clicked, this, [this] { Guarded([this] { PrintToFileButtonClick(); }); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {PrintButton, PrintToFileButton, CloseButton}) buttons->addWidget(button);
  auto* column = new QVBoxLayout(this);
  // The chart and the table share the spare height 3 to 2; the note between them takes only its
  // own height, and none while hidden.
  column->addWidget(VisitsPaintBox, 3);
  column->addWidget(OneVisitLabel);
  column->addWidget(VisitsTable, 2);
  column->addLayout(buttons);

  FillTable();
  Describe();
  // Wide enough for the whole table where the screen allows.
  const QRect area = WorkArea();
  // The header's length is known only after FillTable has fitted the columns. Columns of 1000
  // pixels with a frame of 1 give 1000 + 2 + 40 = 1042.
  const int tableWidth = VisitsTable->horizontalHeader()->length() + 2 * VisitsTable->frameWidth() + 40;
  // At least 900 wide but never beyond the work area: a table width of 1042 gives 1042 on a 1920
  // pixel area and 1024 on a 1024 pixel one. The height is 760 or the area's, whichever is less.
  resize(std::min(area.width(), std::max(900, tableWidth)), std::min(area.height(), 760));
}

void TfmVisits::FillTable() {
  // The qualifier is needed: inside the class, plain VisitsTable is the widget, which hides the
  // function of the same name.
  const TChartTable table = vorn::VisitsTable(Found.Visits);
  VisitsTable->setColumnCount(static_cast<int>(table.Columns.size()));
  VisitsTable->setRowCount(static_cast<int>(table.Rows.size()));
  QStringList headers;
  for (const std::string& column : table.Columns) headers << QString::fromStdString(column);
  VisitsTable->setHorizontalHeaderLabels(headers);
  for (int r = 0; r < VisitsTable->rowCount(); ++r)
    for (int c = 0; c < VisitsTable->columnCount(); ++c)
      VisitsTable->setItem(r, c, new QTableWidgetItem(QString::fromStdString(table.Rows[r][c])));
  VisitsTable->resizeColumnsToContents();
  VisitsTable->setAccessibleName(QString::fromStdString(table.Caption));
}

// What a screen reader says of the page: the chart is drawn, so it says
// what it shows and where its values are read.
void TfmVisits::Describe() {
  const QString note = QString::fromStdString(VisitsNote(Found.Visits));
  OneVisitLabel->setText(note);
  OneVisitLabel->setVisible(!note.isEmpty());
  VisitsPaintBox->setAccessibleName("Visits chart");
  // A visit without a readable date has an empty Date, which tests as false.
  const qsizetype undated =
      std::count_if(Found.Visits.begin(), Found.Visits.end(), [](const TVisit& v) { return !v.Date; });
  // With 5 visits, 2 of them undated, %1 becomes 5 and %2 the clause about 2 visits; with none
  // undated %2 becomes empty and the sentence closes at once. The inner text is completed before
  // it is inserted, so its own %1 cannot be mistaken for the outer one.
  VisitsPaintBox->setAccessibleDescription(
      QStringLiteral("The global score and the four subscale scores of %1 visits on the scale of 1 to 7, by test "
                     "date, each score against its norm range (20th to 80th percentile) and norm mean%2. The table "
                     "below gives every value.")
          .arg(Found.Visits.size())
          .arg(undated ? QStringLiteral("; %1 visits whose date is not readable come last, apart").arg(undated)
                       : QString()));
  VisitsTable->setAccessibleDescription(
      QStringLiteral("One row per visit, oldest first; a change is empty where either visit has no answer in that "
                     "score."));
}

// The margin follows the font: with a text height of 14, a 600 by 300 widget gives a chart from
// 14, 7 to 586, 293.
void TfmVisits::PaintChart(QtCanvas& canvas, int w, int h) const {
  const TSurface screen = ScreenSurface(canvas, w, h);
  const TVisitsChartInputs inputs{Found.Visits, Patient.OmitCostItem, HighContrast};
  const int margin = canvas.TextHeight("X");
  DrawVisitsChart(screen, TRect{margin, margin / 2, w - margin, h - margin / 2}, inputs);
}

// Both print buttons start from this path, so they propose the same file. The "-visits" ending
// keeps it apart from a name made of the plain base alone.
QString TfmVisits::ProposedPdfPath() const {
  return SuggestedPdfPath(ProposedFileBase(FileName, Patient) + "-visits.VRN", DataFolder);
}

void TfmVisits::PrintButtonClick() {
  QPrinter printer(QPrinter::HighResolution);
  // False ends the click with nothing printed.
  if (!ChoosePrinter(printer, ProposedPdfPath())) return;
  // The page refers to the visits and the patient rather than copying them, so both must live
  // until printing returns; as members of this open dialog they do.
  const TVisitsPage page{Found.Visits, Patient, Folder.toStdString(), HighContrast};
  PrintVisitsCopies(printer, page, FileName.toStdString());
}

void TfmVisits::PrintToFileButtonClick() {
  const QString proposed = ProposedPdfPath();
  FileDialogRequest request;
  request.Title = "Print to File";
  // The dialog takes folder and name separately, so the proposed path is split in two.
  request.InitialFolder = FolderPart(proposed);
  request.FileName = FileNamePart(proposed);
  request.Filter = "PDF Files (*.pdf)";
  request.DefaultSuffix = "pdf";
  request.ConfirmOverwrite = true;
  const std::optional<QString> path = TheDialogs().SaveFile(request);
  // No path means the user cancelled; no printer has been set up yet, so no file is touched.
  if (!path) return;
  QPrinter printer(QPrinter::HighResolution);
  // The format is set outright, not left to the ending of the chosen name, and before any drawing
  // starts.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(*path);
  const TVisitsPage page{Found.Visits, Patient, Folder.toStdString(), HighContrast};
  PrintVisitsCopies(printer, page, FileName.toStdString());
}

void ShowVisitsOfPatient(QWidget* parent, const TClientRecord& record, const QString& currentFilePath,
                         const QString& dataFolder, bool highContrast) {
  // The open file's own folder; a patient never saved is looked for where
  // the next file would be opened or saved.
  const QString folder = currentFilePath.isEmpty() ? dataFolder : FolderPart(currentFilePath);
  // The dialog lives for this call only and exec blocks until it is closed, so each opening
  // searches the folder afresh.
  TfmVisits visits(parent, record, folder, currentFilePath, dataFolder, highContrast);
  visits.exec();
}

}  // namespace vorn
