/*
 * Draws a one-page report on a patient's visits and prints it in copies. The page is laid out
 * downwards in fractions of its width and height: header, chart, a note when there is one, then
 * the table, which a note pushes down and so leaves less room for rows. Cell texts are shortened
 * to marks that the footnote explains, then fitted to their columns. Header and table set their
 * font before measuring, because text sizes come from the canvas's current font.
 */
#include "report/VisitsReport.h"

#include <QPrinter>
#include <algorithm>

#include "app/Credits.h"
#include "core/TextFields.h"
#include "graphs/VisitsChart.h"
#include "report/ScorRept.h"

namespace vorn {

namespace {

// The table's columns as fractions of the page's width: visit, test date,
// file, five scores, five changes.
constexpr double ColumnLefts[] = {0.05, 0.09, 0.25, 0.45, 0.5, 0.55, 0.6, 0.65, 0.71, 0.76, 0.81, 0.86, 0.91, 0.96};

void DrawHeader(const TSurface& paper, const TVisitsPage& page) {
  Canvas& c = paper.C;
  const int w = paper.W, h = paper.H;
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.SetFontColor(clBlack);
  c.SetFont("Arial", 12, false);
  const std::string title = std::string(Credits::Title) + ": visits";
  c.TextOut(CentredX(c, w / 2, title), Trunc(h * 0.05), title);
  c.SetFontSize(10);
  const std::string printed = "Printed: " + PrintedDate();
  c.TextOut(CentredX(c, w / 2, printed), Trunc(h * 0.072), printed);
  const int y = Trunc(h * 0.1);
  // Measured at 10 points, the size the three texts are drawn in. With w = 1000 and a gap of 6,
  // the name gets 500 - 6 - 50 = 444 units.
  const int gap = c.TextWidth("  ");
  const int nameX = Trunc(w * 0.05), idX = Trunc(w * 0.5), visitsX = Trunc(w * 0.72);
  c.TextOut(nameX, y, FitText(c, "NAME: " + PatientName(page.Patient), idX - gap - nameX));
  c.TextOut(idX, y, FitText(c, "ID#: " + ReadTextFieldUtf8(page.Patient.ID), visitsX - gap - idX));
  c.TextOut(visitsX, y, FitText(c, "VISITS: " + std::to_string(page.Visits.size()), w - visitsX));
  c.SetFontSize(8);
  c.TextOut(nameX, y + Trunc(c.TextHeight("X") * 1.6), FitText(c, "FOLDER: " + page.Folder, Trunc(w * 0.9)));
}

// A missing answer is starred on paper, where the words do not fit a column.
std::string Cell(const std::string& text) {
  const std::string missing = " (missing answers)";
  const std::string unreadable = " (date not readable)";
  // Endings are matched word for word, so a reworded one would pass through unshortened: "12
  // (missing answers)" becomes "12*".
  if (text.ends_with(missing)) return text.substr(0, text.size() - missing.size()) + "*";
  const std::string change = " change";
  if (text.ends_with(unreadable)) return text.substr(0, text.size() - unreadable.size()) + " \xE2\x80\xA0";
  // A change's heading as a delta, which fits its column.
  if (text.ends_with(change)) return "\xCE\x94 " + text.substr(0, text.size() - change.size());
  return text;
}

void DrawRow(const TSurface& paper, int y, const std::vector<std::string>& cells, bool bold) {
  Canvas& c = paper.C;
  c.SetFont("Arial", 8, bold);
  // The last entry of ColumnLefts is only the right edge of the last column, so 14 entries hold 13
  // cells and further cells are not drawn.
  for (std::size_t i = 0; i < cells.size() && i + 1 < std::size(ColumnLefts); ++i) {
    const int left = Trunc(paper.W * ColumnLefts[i]);
    const int width = Trunc(paper.W * ColumnLefts[i + 1]) - left - c.TextWidth(" ");
    c.TextOut(left, y, FitText(c, Cell(cells[i]), width));
  }
}

// As many rows as the page holds, and a line for the rest.
void DrawTable(const TSurface& paper, const TVisitsPage& page, int top) {
  Canvas& c = paper.C;
  const TChartTable table = VisitsTable(page.Visits);
  c.SetFont("Arial", 8, false);
  const int line = Trunc(c.TextHeight("X") * 1.25);
  const int bottom = Trunc(paper.H * 0.93);
  DrawRow(paper, top, table.Columns, true);
  int y = top + line;
  c.SetPen(clBlack, 1);
  // Rows are 1.25 text heights apart; an eighth of that step above the first row falls in the free
  // space under the headings.
  c.MoveTo(Trunc(paper.W * 0.05), y - line / 8);
  c.LineTo(Trunc(paper.W * 0.96), y - line / 8);
  const int room = std::max(0, (bottom - y) / line - 2);
  const int shown = std::min<int>(room, static_cast<int>(table.Rows.size()));
  for (int r = 0; r < shown; ++r, y += line) DrawRow(paper, y, table.Rows[r], false);
  // DrawRow leaves its own font set, bold if no row followed the headings.
  c.SetFont("Arial", 8, false);
  if (shown < static_cast<int>(table.Rows.size()))
    c.TextOut(Trunc(paper.W * 0.05), y,
              "... and " + std::to_string(table.Rows.size() - shown) + " later visits are not shown.");
  // Advances even when no visits were left out, so the footnote then follows a blank line.
  y += line;
  c.TextOut(
      Trunc(paper.W * 0.05), y,
      "* missing answers.   \xE2\x80\xA0 date not readable: shown last, apart.   \xCE\x94: the change from visit 1, "
      "empty where either visit has no answer in that score.");
}

}  // namespace

void DrawVisitsPage(const TSurface& paper, const TVisitsPage& page) {
  DrawHeader(paper, page);
  const TVisitsChartInputs inputs{page.Visits, page.Patient.OmitCostItem, page.HighContrast};
  const TRect chart{Trunc(paper.W * 0.05), Trunc(paper.H * 0.15), Trunc(paper.W * 0.95), Trunc(paper.H * 0.52)};
  DrawVisitsChart(paper, chart, inputs);
  int top = Trunc(paper.H * 0.55);
  if (const std::string note = VisitsNote(page.Visits); !note.empty()) {
    paper.C.SetFont("Arial", 10, true);
    paper.C.TextOut(Trunc(paper.W * 0.05), top, note);
    top += Trunc(paper.C.TextHeight("X") * 1.8);
  }
  DrawTable(paper, page, top);
  paper.C.SetBrushStyle(TBrushStyle::bsClear);
}

QString VisitsTitle(const std::string& fileName) {
  return DocumentTitle(QStringLiteral("VORN visits"), fileName);
}

void PrintVisitsCopies(QPrinter& printer, const TVisitsPage& page, const std::string& fileName) {
  // The page is captured by reference, which holds because PrintCopies makes all its calls before
  // it returns.
  PrintCopies(printer, VisitsTitle(fileName), [&](const TSurface& paper) { DrawVisitsPage(paper, page); });
}

}  // namespace vorn
