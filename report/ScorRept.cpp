#include "report/ScorRept.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/Clock.h"
#include "core/FileError.h"
#include "core/HearingAids.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/ChartCommon.h"
#include "graphs/ItemChart.h"
#include "graphs/ResponsePattern.h"
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"
#include "platform/Guard.h"
#include "platform/QtCanvas.h"
#include "report/PageDrawing.h"
#include "app/AppState.h"

namespace vorn {

TfmPrintReport* fmPrintReport = nullptr;

namespace {

const char* const ExperienceCaptions[] = {"Less than 6 weeks", "6 weeks to 11 months", "1 to 10 years",
                                          "Over 10 years"};
const char* const DailyUseCaptions[] = {"Less than 1 hour per day", "1 to 4 hours", "4 to 8 hours",
                                        "8 to 16 hours per day"};
const char* const DifficultyCaptions[] = {"None", "Mild", "Moderate", "Moderately Severe", "Severe"};
// A value outside its list comes only from a file written elsewhere; it is
// shown as the number it holds rather than read past the list.
std::string Caption(std::int32_t value, std::span<const char* const> captions) {
  if (value >= 0 && static_cast<std::size_t>(value) < captions.size()) return captions[value];
  return "(" + std::to_string(value) + ")";
}

int CentredX(Canvas& c, int centre, std::string_view text) {
  return centre - Trunc(c.TextWidth(text) * 0.5);
}

std::string PrintedDate() {
  const CivilDate today = Today();
  const QString month = QLocale::system().standaloneMonthName(today.Month, QLocale::LongFormat);
  return month.toStdString() + " " + std::to_string(today.Day) + ", " + std::to_string(today.Year);
}

std::string PatientName(const TClientRecord& r) {
  std::string name = ReadTextFieldUtf8(r.LastName);
  if (!name.empty()) name += ", ";
  return name + ReadTextFieldUtf8(r.FirstName) + " " + ReadTextFieldUtf8(r.MI);
}

std::string FeatureList(const TClientRecord& r) {
  std::string list;
  for (const THearingAidFeature& feature : HearingAidFeatures) {
    if (r.*feature.Flag != 1) continue;  // a flag is 0 or 1; anything else is not a mark
    if (!list.empty()) list += ", ";
    list += feature.Caption;
    if (feature.Flag == &TClientRecord::Other) {
      if (const std::string text = ReadTextFieldUtf8(r.OtherText); !text.empty()) list += "(" + text + ")";
    }
  }
  return list;
}

bool PrintsToPdfFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

[[noreturn]] void ThrowJobFailed(QPrinter& printer) {
  if (PrintsToPdfFile(printer)) {
    const QString path = printer.outputFileName();
    // The printer does not say why; opening the file the same way does.
    QFile probe(path);
    std::string reason = "the file could not be written";
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) reason = probe.errorString().toStdString();
    throw EFileError(FullPathForMessage(QFile::encodeName(path).toStdString()), reason);
  }
  const QString name = printer.printerName().isEmpty() ? QStringLiteral("the default printer") : printer.printerName();
  throw std::runtime_error("Printing on " + name.toStdString() + " failed.");
}

// No half page may go to the printer. An engine that cannot abort a job (a
// PDF file) has its output removed instead.
void AbortJob(QPrinter& printer, QPainter& painter) {
  const bool aborted = printer.abort();
  painter.end();
  if (!aborted && PrintsToPdfFile(printer)) QFile::remove(printer.outputFileName());
}

}  // namespace

void PrintPages(QPrinter& printer, int pages, const std::function<void(const TSurface& paper, int page)>& draw) {
  // W and H: the printable area in printer dots, its top-left corner (0, 0).
  const int w = printer.width();
  const int h = printer.height();
  std::vector<std::unique_ptr<TPageDrawing>> drawn;
  for (int page = 1; page <= pages; ++page) {
    TPageDrawing& drawing = *drawn.emplace_back(std::make_unique<TPageDrawing>(printer));
    draw(PaperSurface(drawing, w, h), page);
  }

  // The job gets no title of its own.
  printer.setDocName(QString());
  QPainter painter;
  if (!painter.begin(&printer)) ThrowJobFailed(printer);
  try {
    QtCanvas canvas(painter);
    for (std::size_t page = 0; page < drawn.size(); ++page) {
      if (page > 0 && !printer.newPage()) ThrowJobFailed(printer);
      drawn[page]->DrawOn(canvas);
    }
  } catch (...) {
    AbortJob(printer, painter);
    throw;
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error) ThrowJobFailed(printer);
}

TfmPrintReport::TfmPrintReport() {
  setObjectName("fmPrintReport");
}

void TfmPrintReport::PrintReport(QPrinter& printer) {
  PrintPages(printer, 1, [this](const TSurface& paper, int) { PrintPage(paper); });
}

void TfmPrintReport::PrintReportCopies(QPrinter& printer) {
  const int copies = std::max(1, printer.copyCount());
  // The copies are ours to make: each one scored and drawn afresh.
  printer.setCopyCount(1);
  if (PrintsToPdfFile(printer)) {
    // One job per copy would leave the file holding the last copy alone.
    PrintPages(printer, copies, [this](const TSurface& paper, int) { PrintPage(paper); });
    return;
  }
  for (int copy = 1; copy <= copies; ++copy) PrintReport(printer);
}

void TfmPrintReport::PrintPage(const TSurface& paper) {
  ScoreClientRecord();
  PrintHeader(paper);
  PrintExperienceBox(paper);
  PrintHearingAidBlock(paper);
  PrintCharts(paper);
}

void TfmPrintReport::PrintCharts(const TSurface& paper) {
  CostSettingMismatch = CostSettingMismatchOf(ComparisonStore, ClientRecord);
  const TChartInputs inputs{ClientRecord, ComparisonStore, CurrentFileName.toStdString(), CostSettingMismatch};
  PrintScoreChart(paper, inputs);
  PrintScoreTable(paper, inputs);
  PrintResponsePattern(paper, inputs);
  PrintNormLegend(paper);
  PrintItemChart(paper, inputs);
}

void TfmPrintReport::PrintHeader(const TSurface& paper) {
  Canvas& c = paper.C;
  const int w = paper.W;
  const int h = paper.H;
  const TClientRecord& r = ClientRecord;

  c.SetFont("Arial", 12, false);
  c.SetBrushStyle(TBrushStyle::bsClear);
  const std::string title = "Tavernel (VORN)";
  c.TextOut(CentredX(c, Trunc(w * 0.5), title), Trunc(h * 0.088), title);

  c.SetFontSize(10);
  const std::string printed = "Printed: " + PrintedDate();
  c.TextOut(CentredX(c, Trunc(w * 0.5), printed), Trunc(h * 0.11), printed);

  const int y = Trunc(h * 0.14);
  c.TextOut(Trunc(w * 0.05), y, "NAME: " + PatientName(r));
  c.TextOut(Trunc(w * 0.42), y, "FILE NAME: " + CurrentFileName.toStdString());
  c.TextOut(Trunc(w * 0.7), y, "TEST DATE: " + ReadTextFieldUtf8(r.TestDate));

  c.TextRectWordBreak(TRect{Trunc(w * 0.05), Trunc(h * 0.175), Trunc(w * 0.95), Trunc(h * 0.205)},
                      ReadTextFieldUtf8(r.Comments));
}

void TfmPrintReport::PrintExperienceBox(const TSurface& paper) {
  Canvas& c = paper.C;
  const TClientRecord& r = ClientRecord;

  c.SetFont("Arial", 8, false);
  const int lh = Trunc(c.TextHeight("X") * 1.1);
  c.SetPen(clBlack, 1);
  c.SetBrushStyle(TBrushStyle::bsClear);

  const int left = Trunc(paper.W * 0.55);
  const int top = Trunc(paper.H * 0.235);
  c.Rectangle(left, top, Trunc(paper.W * 0.945) + 1, top + Trunc(lh * 4.1));

  c.TextOut(left, top + Trunc(lh * 0.1), " Current Hearing Aid Experience: " + Caption(r.CHAE, ExperienceCaptions));
  c.TextOut(left, top + Trunc(lh * 1.1), " Total Hearing Aid Experience: " + Caption(r.THAE, ExperienceCaptions));
  c.TextOut(left, top + Trunc(lh * 2.1), " Daily Hearing Aid Use: " + Caption(r.DHAU, DailyUseCaptions));
  c.TextOut(left, top + Trunc(lh * 3.1), " Degree of Hearing Difficulty: " + Caption(r.HDU, DifficultyCaptions));
}

void TfmPrintReport::PrintHearingAidBlock(const TSurface& paper) {
  Canvas& c = paper.C;
  const int w = paper.W;
  const int h = paper.H;
  const TClientRecord& r = ClientRecord;

  c.SetFont("Arial", 9, true);
  c.SetBrushStyle(TBrushStyle::bsClear);
  const std::string heading = "Description of Hearing Aid(s)";
  c.TextOut(CentredX(c, Trunc(w * 0.745), heading), Trunc(h * 0.317) - Trunc(c.TextHeight(heading) * 1.2), heading);

  // The pen is the one the experience box left: black, one unit wide.
  c.SetFont("Arial", 8, false);
  const int left = Trunc(w * 0.545);
  const int right = Trunc(w * 0.945);
  const int middle = Trunc(w * 0.745);
  const int top = Trunc(h * 0.317);
  c.Rectangle(left, top, right + 1, Trunc(h * 0.422) + 1);
  c.MoveTo(left, Trunc(h * 0.332));
  c.LineTo(right, Trunc(h * 0.332));
  c.MoveTo(left, Trunc(h * 0.407));
  c.LineTo(right, Trunc(h * 0.407));
  c.MoveTo(middle, top);
  c.LineTo(middle, Trunc(h * 0.407));

  c.TextOut(CentredX(c, Trunc(w * 0.65), "Right Ear"), Trunc(h * 0.32), "Right Ear");
  c.TextOut(CentredX(c, Trunc(w * 0.85), "Left Ear"), Trunc(h * 0.32), "Left Ear");

  const int rx = Trunc(w * 0.55);
  const int lx = Trunc(w * 0.75);
  c.TextOut(rx, Trunc(h * 0.335), "Make: " + ReadTextFieldUtf8(r.RightEarMake));
  c.TextOut(lx, Trunc(h * 0.335), "Make: " + ReadTextFieldUtf8(r.LeftEarMake));
  c.TextOut(rx, Trunc(h * 0.35), "Model: " + ReadTextFieldUtf8(r.RightEarModel));
  c.TextOut(lx, Trunc(h * 0.35), "Model :" + ReadTextFieldUtf8(r.LeftEarModel));
  c.TextOut(rx, Trunc(h * 0.365), "Type: " + Caption(r.RightEarHAType, HearingAidTypes));
  c.TextOut(lx, Trunc(h * 0.365), "Type: " + Caption(r.LeftEarHAType, HearingAidTypes));
  c.TextOut(rx, Trunc(h * 0.38), "Serial #: " + ReadTextFieldUtf8(r.RightEarSerial));
  c.TextOut(lx, Trunc(h * 0.38), "Serial #: " + ReadTextFieldUtf8(r.LeftEarSerial));
  c.TextOut(rx, Trunc(h * 0.395), "Fit Date: " + ReadTextFieldUtf8(r.RightEarFitDate));
  c.TextOut(lx, Trunc(h * 0.395), "Fit Date: " + ReadTextFieldUtf8(r.LeftEarFitDate));

  const std::string use = std::string("Patient's Preferred Use: ") + (r.Binaural != 0 ? "Binaural" : "Monaural");
  c.TextOut(CentredX(c, middle, use), Trunc(h * 0.41), use);

  const std::string features = FeatureList(r);
  if (features.empty()) return;
  const int listTop = Trunc(h * 0.45);
  c.TextRectCentredLine(TRect{left, listTop, right, Trunc(h * 0.48)}, features);

  c.SetFont("Arial", 9, true);
  const std::string featureHeading = "Hearing Aid Features";
  c.TextOut(CentredX(c, middle, featureHeading), listTop - Trunc(c.TextHeight(featureHeading) * 1.2), featureHeading);
  // What the next block finds.
  c.SetFont("Arial", 8, false);
}

void ShowPrintPreview(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(QStringLiteral("Print Preview"));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [](QPrinter* shown) { Guarded([shown] { fmPrintReport->PrintReport(*shown); }); });
  preview.exec();
}

}  // namespace vorn
