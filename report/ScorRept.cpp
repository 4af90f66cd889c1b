#include "report/ScorRept.h"

#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "app/AppState.h"
#include "app/Credits.h"
#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/HearingAids.h"
#include "core/PatientFileGuard.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/ChartCommon.h"
#include "graphs/ItemChart.h"
#include "graphs/ResponsePattern.h"
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/PrintSpooler.h"
#include "platform/QtCanvas.h"
#include "platform/ReproduciblePdf.h"
#include "report/PageDrawing.h"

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
  return printer.outputFormat() == QPrinter::PdfFormat;
}

// The document of a print job: `pages` pages on `layout`, measured and drawn
// at the printer's resolution, as a PDF made fresh for this job alone, so
// that no state of an earlier job carries over.
QByteArray PdfDocument(const QPageLayout& layout, int resolution, int pages, const TDrawPage& draw,
                       const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    if (const std::optional<std::int64_t> now = FixedNow()) FixPdfWriterIdentity(writer, *now);
    writer.setCreator(QStringLiteral("VORN"));
    writer.setTitle(title);
    writer.setResolution(resolution);
    writer.setPageLayout(layout);
    PaintPages(writer, pages, draw);
  }
  if (const std::optional<std::int64_t> now = FixedNow()) StampPdfDates(bytes, *now);
  return bytes;
}

// The experience box and the hearing-aid block in 8 points, or on a page too
// low for that (landscape, A5) in the largest font down to 6 points whose
// line fits between a row and the rule 0.012 of the page below it.
void UseRightBlocksFont(Canvas& c, int pageHeight) {
  c.SetFont("Arial", 8, false);
  while (c.Font().Size > 6 && c.TextHeight("X") > Trunc(pageHeight * 0.012)) c.SetFontSize(c.Font().Size - 1);
}

// The comments whole within their rectangle: at 10 points where they fit,
// else in the largest font down to 7 points in which they do; the page sets
// its next font itself.
void DrawComments(Canvas& c, const TRect& rect, const std::string& comments) {
  const int width = rect.Right - rect.Left;
  for (int size = 10; size > 7 && c.WordBreakHeight(width, comments) > rect.Bottom - rect.Top; --size)
    c.SetFontSize(size - 1);
  c.TextRectWordBreak(rect, comments);
}

// The features broken after their commas into lines no wider than `width`;
// a single feature wider than that stands on a line of its own.
std::vector<std::string> FeatureLines(Canvas& c, const std::string& features, int width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < features.size();) {
    const std::size_t comma = features.find(", ", at);
    const std::size_t end = comma == std::string::npos ? features.size() : comma + 1;
    const std::string feature = features.substr(at, end - at);
    if (!line.empty() && c.TextWidth(line + " " + feature) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + feature;
    at = comma == std::string::npos ? features.size() : comma + 2;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The clinician's feature list whole within its rectangle: one centred line
// where it fits, else centred lines broken after its commas, in a smaller
// font where the rectangle would not hold them at 8 points.
void DrawFeatureList(Canvas& c, const TRect& rect, const std::string& features) {
  const int width = rect.Right - rect.Left;
  if (c.TextWidth(features) <= width) {
    c.TextRectCentredLine(rect, features);
    return;
  }
  std::vector<std::string> lines;
  for (int size = 8; size >= 6; --size) {
    c.SetFontSize(size);
    lines = FeatureLines(c, features, width);
    if (static_cast<int>(lines.size()) * c.TextHeight("X") <= rect.Bottom - rect.Top) break;
  }
  const int lh = c.TextHeight("X");
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int top = rect.Top + static_cast<int>(n) * lh;
    c.TextRectCentredLine(TRect{rect.Left, top, rect.Right, top + lh}, lines[n]);
  }
}

}  // namespace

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

QMarginsF TurnedMargins(const QMarginsF& portrait, TLandscapeTurn turn) {
  // Plus90 turns the page's content a quarter counter-clockwise onto the
  // sheet: the page's top lies along the sheet's left edge, its left along
  // the sheet's bottom. Minus90 turns it the other way: the page's top lies
  // along the sheet's right edge, its left along the sheet's top.
  if (turn == TLandscapeTurn::Minus90)
    return QMarginsF(portrait.top(), portrait.right(), portrait.bottom(), portrait.left());
  return QMarginsF(portrait.bottom(), portrait.left(), portrait.top(), portrait.right());
}

QPageLayout ReportPageLayout(const QPrinter& printer) {
  const QPageLayout chosen = printer.pageLayout();
  // (0, 0) is the corner of the printable area: the printer's own margins and
  // no others; a PDF file is printable to its edges. The printer gives its
  // margins for the sheet upright, and Qt keeps them so on a landscape page.
  QPageLayout upright = chosen;
  upright.setOrientation(QPageLayout::Portrait);
  QMarginsF margins;
  if (!PrintsToPdfFile(printer)) {
    margins = upright.minimumMargins();
    if (chosen.orientation() == QPageLayout::Landscape)
      margins = TurnedMargins(margins, LandscapeTurnOf(printer.printerName()));
  }
  return QPageLayout(chosen.pageSize(), chosen.orientation(), margins, chosen.units());
}

void PaintPages(QPagedPaintDevice& device, int pages, const TDrawPage& draw, bool preview) {
  // W and H: the printable area in device dots, its top-left corner (0, 0).
  const int w = device.width();
  const int h = device.height();
  std::vector<std::unique_ptr<TPageDrawing>> drawn;
  for (int page = 1; page <= pages; ++page) {
    TPageDrawing& drawing = *drawn.emplace_back(std::make_unique<TPageDrawing>(device));
    draw(PaperSurface(drawing, w, h), page);
  }
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error("The report page could not be drawn.");
  QtCanvas canvas(painter);
  if (preview) canvas.DrawHairlinesCosmetic();
  for (std::size_t page = 0; page < drawn.size(); ++page) {
    if (page > 0) device.newPage();
    drawn[page]->DrawOn(canvas);
  }
  painter.end();
}

std::string PrintPages(QPrinter& printer, int pages, const TDrawPage& draw) {
  if (PrintsToPdfFile(printer)) {
    const QString path = printer.outputFileName();
    if (path.isEmpty()) throw EReportNotPrinted("no file name was given.");
    // The file dialog's "overwrite?" does not know a patient file from a PDF.
    if (const std::optional<std::string> refusal = PatientFileRefusal(QFile::encodeName(path).toStdString()))
      throw EReportNotPrinted(*refusal + ".");
  }
  const QByteArray pdf = PdfDocument(ReportPageLayout(printer), printer.resolution(), pages, draw, printer.docName());
  if (PrintsToPdfFile(printer)) {
    const QString path = printer.outputFileName();
    WriteDocumentFile(QFile::encodeName(path).toStdString(), std::string_view(pdf.constData(), pdf.size()));
    return {};
  }
  try {
    return SubmitPdfJob(printer.printerName(), pdf, PrintJobOptions(printer));
  } catch (const EPrintError& error) {
    throw EReportNotPrinted(error.what());
  }
}

EReportNotPrinted::EReportNotPrinted(const std::string& reason)
    : std::runtime_error("The report was not printed: " + reason), Reason(reason) {}

QString SuggestedPdfPath(const QString& fileName, const QString& dataFolder) {
  const QString name = fileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileName).completeBaseName();
  const QString folder = dataFolder.isEmpty() ? QDir::currentPath() : dataFolder;
  return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool ChoosePrinter(QPrinter& printer, const QString& suggestedPdfPath) {
  return TheDialogs().Print(printer, suggestedPdfPath);
}

TfmPrintReport::TfmPrintReport() {
  setObjectName("fmPrintReport");
}

int CentredX(Canvas& c, int centre, std::string_view text) {
  return centre - Trunc(c.TextWidth(text) * 0.5);
}

QString DocumentTitle(const QString& prefix, const std::string& fileName) {
  if (fileName.empty()) return prefix;
  return prefix + QStringLiteral(" \u2013 ") + QFileInfo(QString::fromStdString(fileName)).fileName();
}

QString ReportTitle(const std::string& fileName) {
  return DocumentTitle(QStringLiteral("VORN report"), fileName);
}

std::string TfmPrintReport::PrintReport(QPrinter& printer, const std::string& fileName) {
  printer.setDocName(ReportTitle(fileName));
  return PrintPages(printer, 1, [&](const TSurface& paper, int) { PrintPage(paper, fileName); });
}

void TfmPrintReport::PrintReportCopies(QPrinter& printer, const std::string& fileName) {
  PrintCopies(printer, ReportTitle(fileName), [&](const TSurface& paper) { PrintPage(paper, fileName); });
}

void PrintCopies(QPrinter& printer, const QString& title, const std::function<void(const TSurface&)>& drawCopy) {
  const int copies = std::max(1, printer.copyCount());
  // The copies are ours to make: each one drawn afresh.
  printer.setCopyCount(1);
  printer.setDocName(title);
  const TDrawPage draw = [&](const TSurface& paper, int) { drawCopy(paper); };
  if (PrintsToPdfFile(printer)) {
    // One job per copy would leave the file holding the last copy alone.
    PrintPages(printer, copies, draw);
    return;
  }
  std::string notice;
  for (int copy = 1; copy <= copies; ++copy) {
    try {
      notice = PrintPages(printer, 1, draw);
    } catch (const EReportNotPrinted& error) {
      if (copy == 1) throw;
      // The copies already sent are on their way: the user is told how many.
      // A notice on those (a stopped printer) still holds for them.
      const int sent = copy - 1;
      throw std::runtime_error("Only " + std::to_string(sent) + " of the " + std::to_string(copies) +
                               " copies went to the printer; the others were not printed: " + error.Reason +
                               (notice.empty() ? "" : " " + notice));
    }
  }
  if (!notice.empty()) TheDialogs().MessageDlg(QString::fromStdString(notice), TMsgDlgType::Warning, mbOK);
}

void TfmPrintReport::PrintPage(const TSurface& paper, const std::string& fileName) {
  ScoreClientRecord();
  PrintHeader(paper, fileName);
  PrintExperienceBox(paper);
  PrintHearingAidBlock(paper);
  PrintCharts(paper, fileName);
}

void TfmPrintReport::PrintCharts(const TSurface& paper, const std::string& fileName) {
  CostSettingMismatch = CostSettingMismatchOf(ComparisonStore, ClientRecord);
  const TChartInputs inputs{ClientRecord, ComparisonStore, fileName, CostSettingMismatch, HighContrastCharts};
  PrintScoreChart(paper, inputs);
  PrintScoreTable(paper, inputs);
  PrintResponsePattern(paper, inputs);
  PrintNormLegend(paper);
  PrintItemChart(paper, inputs);
}

void TfmPrintReport::PrintHeader(const TSurface& paper, const std::string& fileName) {
  Canvas& c = paper.C;
  const int w = paper.W;
  const int h = paper.H;
  const TClientRecord& r = ClientRecord;

  c.SetFont("Arial", 12, false);
  c.SetBrushStyle(TBrushStyle::bsClear);
  const std::string title = Credits::Title;
  c.TextOut(CentredX(c, Trunc(w * 0.5), title), Trunc(h * 0.088), title);

  c.SetFontSize(10);
  const std::string printed = "Printed: " + PrintedDate();
  c.TextOut(CentredX(c, Trunc(w * 0.5), printed), Trunc(h * 0.11), printed);

  // Each text ends before the next one starts, the last at the page's edge.
  const int y = Trunc(h * 0.14);
  const int gap = c.TextWidth("  ");
  const int nameX = Trunc(w * 0.05), fileX = Trunc(w * 0.42), dateX = Trunc(w * 0.7);
  c.TextOut(nameX, y, FitText(c, "NAME: " + PatientName(r), fileX - gap - nameX));
  c.TextOut(fileX, y, FitText(c, "FILE NAME: " + fileName, dateX - gap - fileX));
  c.TextOut(dateX, y, FitText(c, "TEST DATE: " + ReadTextFieldUtf8(r.TestDate), w - dateX));

  DrawComments(c, TRect{Trunc(w * 0.05), Trunc(h * 0.175), Trunc(w * 0.95), Trunc(h * 0.205)},
               ReadTextFieldUtf8(r.Comments));
}

void TfmPrintReport::PrintExperienceBox(const TSurface& paper) {
  Canvas& c = paper.C;
  const TClientRecord& r = ClientRecord;

  UseRightBlocksFont(c, paper.H);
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
  UseRightBlocksFont(c, h);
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

  // Each ear's texts end inside its column.
  const int rx = Trunc(w * 0.55);
  const int lx = Trunc(w * 0.75);
  const auto rightEar = [&](double y, const std::string& text) {
    c.TextOut(rx, Trunc(h * y), FitText(c, text, middle - 1 - rx));
  };
  const auto leftEar = [&](double y, const std::string& text) {
    c.TextOut(lx, Trunc(h * y), FitText(c, text, right - 1 - lx));
  };
  rightEar(0.335, "Make: " + ReadTextFieldUtf8(r.RightEarMake));
  leftEar(0.335, "Make: " + ReadTextFieldUtf8(r.LeftEarMake));
  rightEar(0.35, "Model: " + ReadTextFieldUtf8(r.RightEarModel));
  leftEar(0.35, "Model :" + ReadTextFieldUtf8(r.LeftEarModel));
  rightEar(0.365, "Type: " + Caption(r.RightEarHAType, HearingAidTypes));
  leftEar(0.365, "Type: " + Caption(r.LeftEarHAType, HearingAidTypes));
  rightEar(0.38, "Serial #: " + ReadTextFieldUtf8(r.RightEarSerial));
  leftEar(0.38, "Serial #: " + ReadTextFieldUtf8(r.LeftEarSerial));
  rightEar(0.395, "Fit Date: " + ReadTextFieldUtf8(r.RightEarFitDate));
  leftEar(0.395, "Fit Date: " + ReadTextFieldUtf8(r.LeftEarFitDate));

  const std::string use = std::string("Patient's Preferred Use: ") + (r.Binaural != 0 ? "Binaural" : "Monaural");
  c.TextOut(CentredX(c, middle, use), Trunc(h * 0.41), use);

  const std::string features = FeatureList(r);
  if (features.empty()) return;
  const int listTop = Trunc(h * 0.45);
  DrawFeatureList(c, TRect{left, listTop, right, Trunc(h * 0.48)}, features);
  c.SetFont("Arial", 8, false);

  c.SetFont("Arial", 9, true);
  const std::string featureHeading = "Hearing Aid Features";
  c.TextOut(CentredX(c, middle, featureHeading), listTop - Trunc(c.TextHeight(featureHeading) * 1.2), featureHeading);
  // What the next block finds.
  c.SetFont("Arial", 8, false);
}

void ShowPrintPreview(QWidget* parent, const QString& fileName, const QString& dataFolder) {
  const std::string printedName = fileName.toStdString();
  QPrinter printer(QPrinter::HighResolution);
  QDialog preview(parent);
  preview.setObjectName(QStringLiteral("PrintPreviewDialog"));
  preview.setWindowTitle(QStringLiteral("Print Preview"));
  auto* pages = new QPrintPreviewWidget(&printer, &preview);
  // The reader lands on the view inside the widget, and finds the view's
  // viewport focusable too: all of them carry the name.
  pages->setAccessibleName(QStringLiteral("Page preview"));
  for (QGraphicsView* view : pages->findChildren<QGraphicsView*>()) {
    view->setAccessibleName(pages->accessibleName());
    view->viewport()->setAccessibleName(pages->accessibleName());
  }
  QObject::connect(pages, &QPrintPreviewWidget::paintRequested, &preview, [&printedName](QPrinter* shown) {
    Guarded([&] {
      // The page as it will print: at the printable area's corner.
      shown->setPageLayout(ReportPageLayout(*shown));
      PaintPages(
          *shown, 1, [&](const TSurface& paper, int) { fmPrintReport->PrintPage(paper, printedName); }, true);
    });
  });

  auto* tools = new QToolBar(&preview);
  tools->setAccessibleName(QStringLiteral("Print preview commands"));
  // A tool bar's buttons take no mnemonics and no focus of their own: each
  // command has keys, said in its tool tip, and its button is a Tab stop.
  auto add = [tools](const char* name, const QString& text, const QList<QKeySequence>& keys, auto handler) {
    QAction* action = tools->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    QStringList said;
    for (const QKeySequence& key : keys) said << key.toString(QKeySequence::NativeText);
    action->setToolTip(QStringLiteral("%1 (%2)").arg(action->iconText(), said.join(QStringLiteral(", "))));
    tools->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
    QObject::connect(action, &QAction::triggered, handler);
  };
  const auto alt = [](Qt::Key key) { return QKeySequence(Qt::AltModifier | key); };
  add("PreviewFitWidth", QStringLiteral("Fit &Width"), {alt(Qt::Key_W)}, [pages] { pages->fitToWidth(); });
  add("PreviewFitPage", QStringLiteral("Fit P&age"), {alt(Qt::Key_A)}, [pages] { pages->fitInView(); });
  add("PreviewZoomIn", QStringLiteral("Zoom &In"), {QKeySequence::ZoomIn, alt(Qt::Key_I)},
      [pages] { pages->zoomIn(); });
  add("PreviewZoomOut", QStringLiteral("Zoom &Out"), {QKeySequence::ZoomOut, alt(Qt::Key_O)},
      [pages] { pages->zoomOut(); });
  tools->addSeparator();
  add("PreviewPortrait", QStringLiteral("Po&rtrait"), {alt(Qt::Key_R)}, [pages] { pages->setPortraitOrientation(); });
  add("PreviewLandscape", QStringLiteral("&Landscape"), {alt(Qt::Key_L)},
      [pages] { pages->setLandscapeOrientation(); });
  tools->addSeparator();
  // Printing from the preview is the print command itself: the same dialog,
  // one job per copy on a printer, one page per copy in a PDF file.
  add("PreviewPrint", QStringLiteral("&Print..."), {QKeySequence::Print, alt(Qt::Key_P)}, [&] {
    Guarded([&] {
      if (!ChoosePrinter(printer, SuggestedPdfPath(fileName, dataFolder))) return;
      preview.accept();
      fmPrintReport->PrintReportCopies(printer, printedName);
    });
  });
  add("PreviewClose", QStringLiteral("&Close"), {alt(Qt::Key_C)}, [&preview] { preview.reject(); });

  auto* layout = new QVBoxLayout(&preview);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tools);
  layout->addWidget(pages);
  preview.resize(800, 900);
  preview.exec();
}

}  // namespace vorn
