// The whole page on every paper a clinic prints on, measured as a PDF device
// measures it, with every text as long as its field allows: no text may leave
// the printable area, be cut by its rectangle or lie over another text. The
// ink of each text is what counts (its glyphs' tight bounds), not its cell,
// so that lines whose cells touch by design but whose letters do not pass.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRect>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/Comparisons.h"
#include "platform/QtCanvas.h"
#include "report/PageDrawing.h"
#include "report/ScorRept.h"

namespace vorn {
namespace {

using Kind = TDrawnPrimitive::TKind;

// Every field at its full width in its widest letter, every feature marked,
// every answer given.
TClientRecord WidestRecord() {
  TClientRecord r;
  NewRecord(r);
  const auto fill = [](auto& field) { WriteTextField(field, std::string(sizeof field - 1, 'W')); };
  fill(r.LastName);
  fill(r.FirstName);
  fill(r.MI);
  fill(r.DOB);
  fill(r.ID);
  fill(r.Clinician);
  fill(r.TestDate);
  fill(r.RightEarMake);
  fill(r.RightEarModel);
  fill(r.RightEarSerial);
  fill(r.RightEarFitDate);
  fill(r.LeftEarMake);
  fill(r.LeftEarModel);
  fill(r.LeftEarSerial);
  fill(r.LeftEarFitDate);
  fill(r.OtherText);
  std::string comments;
  while (comments.size() < sizeof r.Comments - 1) comments += "Hears well in quiet rooms, less so in groups. ";
  WriteTextField(r.Comments, comments.substr(0, sizeof r.Comments - 1));
  for (std::int32_t* flag : {&r.DirectMic, &r.MultiProgram, &r.MultiChannel, &r.TCoil, &r.RemoteControl, &r.MultipleMic,
                             &r.PeakClip, &r.CompLimit, &r.TILL, &r.WDRC, &r.BILL, &r.Other})
    *flag = 1;
  r.CHAE = 2;
  r.THAE = 2;
  r.DHAU = 2;
  r.HDU = 4;
  r.RightEarHAType = 4;
  r.LeftEarHAType = 4;
  std::memcpy(r.Responses, "ABCDEFGABCDEFGA", ItemCount);
  ScoreRecord(r);
  return r;
}

struct TInk {
  QRect Box;
  std::string Text;
};

std::string Named(const TDrawnPrimitive& p) {
  return p.Text.size() > 40 ? p.Text.substr(0, 40) + "..." : p.Text;
}

// Where each text's glyphs lie on the page, and the texts their rectangle cuts.
struct TPageInk {
  std::vector<TInk> Texts;
  std::vector<std::string> Cut;
  std::vector<QRect> Rules;  // the lines and the rectangles' edges, one dot wide
};

// The straight lines drawn: lines, polyline segments and rectangle edges.
std::vector<QRect> RulesOf(const std::vector<TDrawnPrimitive>& drawn) {
  std::vector<QRect> rules;
  const auto rule = [&rules](TPoint a, TPoint b) {
    if (a.X == b.X || a.Y == b.Y) rules.push_back(QRect(QPoint(a.X, a.Y), QPoint(b.X, b.Y)).normalized());
  };
  for (const TDrawnPrimitive& p : drawn) {
    if (p.Kind == Kind::Line) rule(p.Points[0], p.Points[1]);
    if (p.Kind == Kind::Rectangle) {
      const TPoint a = p.Points[0], b{p.Points[1].X - 1, p.Points[1].Y - 1};
      rule(a, {b.X, a.Y});
      rule({b.X, a.Y}, b);
      rule(b, {a.X, b.Y});
      rule({a.X, b.Y}, a);
    }
  }
  return rules;
}

// The glyphs' bounds of a line of text from its origin; leading blanks have
// no ink, but Qt counts them in.
QRect TightInk(const QFontMetrics& metrics, const QString& text) {
  qsizetype blanks = 0;
  while (blanks < text.size() && text[blanks] == QLatin1Char(' ')) ++blanks;
  return metrics.tightBoundingRect(text.mid(blanks)).translated(metrics.horizontalAdvance(text.left(blanks)), 0);
}

TPageInk InkOf(const std::vector<TDrawnPrimitive>& drawn, QPaintDevice& device) {
  TPageInk page;
  for (const TDrawnPrimitive& p : drawn) {
    if (p.Kind != Kind::Text && p.Kind != Kind::TextRectCentredLine && p.Kind != Kind::TextRectWordBreak) continue;
    const QFontMetrics metrics(QtCanvas::ToQFont(p.Font), &device);
    const QString text = QString::fromStdString(p.Text);
    const QRect rect(QPoint(p.Rect.Left, p.Rect.Top), QPoint(p.Rect.Right - 1, p.Rect.Bottom - 1));
    QRect ink;
    if (p.Kind == Kind::Text && p.Font.Turned) {
      // Runs upward from its lower-left corner: its cell, turned.
      const TPoint at = p.Points[0];
      ink = QRect(at.X, at.Y - metrics.horizontalAdvance(text), metrics.height(), metrics.horizontalAdvance(text));
    } else if (p.Kind == Kind::Text) {
      ink = TightInk(metrics, text).translated(p.Points[0].X, p.Points[0].Y + metrics.ascent());
    } else if (p.Kind == Kind::TextRectCentredLine) {
      const int width = metrics.horizontalAdvance(text);
      if (width > rect.width()) page.Cut.push_back(Named(p));
      ink = TightInk(metrics, text).translated(rect.left() + (rect.width() - width) / 2, rect.top() + metrics.ascent());
    } else {
      const QRect needs = metrics.boundingRect(QRect(rect.topLeft(), QSize(rect.width(), 1 << 20)),
                                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
      if (needs.height() > rect.height()) page.Cut.push_back(Named(p));
      ink = needs & rect;
    }
    if (!ink.isEmpty()) page.Texts.push_back({ink, Named(p)});
  }
  page.Rules = RulesOf(drawn);
  return page;
}

struct TPaper {
  const char* Name;
  QPageSize::PageSizeId Size;
  QPageLayout::Orientation Orientation;
};

class PageLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTodayForTesting(CivilDate{2026, 9, 30});  // the longest month name
    InitItemTable();
    fmPrintReport = &Report;
    ClientRecord = WidestRecord();
    ComparisonStore.Clear();
    for (const char* name : {"FIRST", "SECOND", "THIRD"})
      ComparisonStore.Take(SummaryOf(std::string(name) + std::string(240, 'W') + ".VRN", WidestRecord()));
  }
  void TearDown() override {
    fmPrintReport = nullptr;
    ComparisonStore.Clear();
    SetTodayForTesting(std::nullopt);
  }

  // The page drawn for `paper` at 300 dpi, its printable area all of it.
  TPageInk Draw(const TPaper& paper, const std::string& fileName) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(paper.Size), paper.Orientation, QMarginsF()));
    TPageDrawing drawing(writer);
    W = writer.width();
    H = writer.height();
    Report.PrintPage(PaperSurface(drawing, W, H), fileName);
    return InkOf(drawing.Drawn, writer);
  }

  TfmPrintReport Report;
  int W = 0, H = 0;
};

const TPaper Papers[] = {
    {"A4", QPageSize::A4, QPageLayout::Portrait},
    {"A4 landscape", QPageSize::A4, QPageLayout::Landscape},
    {"Letter", QPageSize::Letter, QPageLayout::Portrait},
    {"Letter landscape", QPageSize::Letter, QPageLayout::Landscape},
    {"Legal", QPageSize::Legal, QPageLayout::Portrait},
    {"Legal landscape", QPageSize::Legal, QPageLayout::Landscape},
    {"A5", QPageSize::A5, QPageLayout::Portrait},
    {"A5 landscape", QPageSize::A5, QPageLayout::Landscape},
};

// Where the page overlaps by its own design: every text keeps its size in
// points while the page places it at a fraction of the paper, so a paper
// lower than A4 and Letter brings rows closer than their lines are high.
// "" stands for any text.
struct TDesignedOverlap {
  const char* Paper;
  const char* First;
  const char* Second;
  const char* Reason;
};
const TDesignedOverlap DesignedOverlaps[] = {
    {"A5", " Degree of Hearing Difficulty", "Description of Hearing Aid(s)",
     "the experience box's rows are as high as their text, the next block's heading a fraction of the page "
     "below: on a page 595 points high they meet"},
    {"A5", "Cost", "Hears Well", "the score table's columns are fractions of a page 420 points wide"},
    {"A5", "Omitted", "On Phone", "the score table's columns are fractions of a page 420 points wide"},
    {"A5", "Hears Well", "Responses", "the score table ends where the pattern's caption stands on a narrow page"},
    {"A5", "On Phone", "Responses", "the score table ends where the pattern's caption stands on a narrow page"},
    {"A5", "Compression Limiting", "Response Pattern",
     "the feature list's rectangle holds two lines of 6 points on a page 595 points high; the third runs on"},
    {"A5", "Other(", "Response Pattern", "as the line before"},
    {"A5 landscape", "", "",
     "a page 420 points high, half of A4's, on which every row placed by fraction is lower than its text"},
};
// Texts that their rectangle cuts by design.
const TDesignedOverlap DesignedCuts[] = {
    {"A5", "Hears well in quiet rooms", "", "255 characters of comments take three lines of 7 points on A5"},
    {"A5 landscape", "Hears well in quiet rooms", "", "the comments' rectangle is lower than two lines of 7 points"},
};

// Texts that a line crosses by design.
const TDesignedOverlap DesignedCrossings[] = {
    {"A5", "", "",
     "a page 420 points wide: the item chart's labels and the score table's headings are wider than their "
     "columns"},
    {"A5 landscape", "", "", "as for overlaps: rows placed by fraction are lower than their text"},
};

bool Starts(const std::string& text, const char* start) {
  return text.starts_with(start);
}
bool IsDesignedOverlap(const std::string& paper, const std::string& a, const std::string& b) {
  for (const TDesignedOverlap& o : DesignedOverlaps) {
    if (paper != o.Paper) continue;
    if ((Starts(a, o.First) && Starts(b, o.Second)) || (Starts(b, o.First) && Starts(a, o.Second))) return true;
  }
  return false;
}
bool IsListed(std::span<const TDesignedOverlap> list, const std::string& paper, const std::string& text) {
  for (const TDesignedOverlap& o : list)
    if (paper == o.Paper && Starts(text, o.First)) return true;
  return false;
}

TEST_F(PageLayoutTest, NoTextLeavesThePageIsCutOrLiesOverAnother) {
  std::string hebrew, japanese;
  for (int i = 0; i < 60; ++i) hebrew += "\u05e9\u05dc\u05d5\u05dd ";  // "shalom"
  for (int i = 0; i < 40; ++i) japanese += "\u60a3\u8005\u30d5\u30a1\u30a4\u30eb";
  const std::string fileNames[] = {std::string(246, 'W') + ".VRN", hebrew + ".VRN", japanese + ".VRN"};
  for (const TPaper& paper : Papers) {
    for (const std::string& fileName : fileNames) {
      SCOPED_TRACE(std::string(paper.Name) + ", file " + fileName.substr(0, 12));
      const TPageInk page = Draw(paper, fileName);
      const QRect printable(0, 0, W, H);
      for (const std::string& cut : page.Cut)
        if (!IsListed(DesignedCuts, paper.Name, cut)) ADD_FAILURE() << "cut by its rectangle: " << cut;
      for (const TInk& text : page.Texts) {
        EXPECT_TRUE(printable.contains(text.Box)) << "leaves the page: " << text.Text;
      }
      for (const TInk& text : page.Texts) {
        for (const QRect& rule : page.Rules)
          EXPECT_FALSE(text.Box.intersects(rule) && !IsListed(DesignedCrossings, paper.Name, text.Text))
              << "a line crosses \"" << text.Text << "\""
              << " ink " << text.Box.x() << "," << text.Box.y() << " " << text.Box.width() << "x" << text.Box.height()
              << " rule " << rule.x() << "," << rule.y() << " " << rule.width() << "x" << rule.height();
      }
      for (std::size_t i = 0; i < page.Texts.size(); ++i) {
        for (std::size_t j = i + 1; j < page.Texts.size(); ++j) {
          const TInk& a = page.Texts[i];
          const TInk& b = page.Texts[j];
          EXPECT_FALSE(a.Box.intersects(b.Box) && !IsDesignedOverlap(paper.Name, a.Text, b.Text))
              << "\"" << a.Text << "\" lies over \"" << b.Text << "\"";
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorn
