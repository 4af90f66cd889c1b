/*
 * Draws one patient's fifteen answers as a joined line with a letter marker on each item shown, on
 * screen or on paper. The surface alone decides which of the two value sets applies, and the
 * drawing and both coordinate functions look it up the same way, so frame, labels, line and
 * markers line up. Each answer letter becomes a level, and item number and level become a point.
 * Painting runs from back to front: frame, texts, line, markers.
 */
#include "graphs/ResponsePattern.h"

#include "core/Scoring.h"

namespace vorn {

const TResponsePatternValues ResponsePatternOnScreen = {
    .Plot = {.Left = 0.65, .Right = 0.96, .Top = 0.09, .Bottom = 0.36},
    .FrameMargin = 0,
    .FrameFill = clSkyBlue,
    .TitleFontSize = 9,
    .AxisFontSize = 8,
    .MarkerFontSize = 8,
    .MarkerBackground = true,
};

const TResponsePatternValues ResponsePatternOnPaper = {
    .Plot = {.Left = 0.725, .Right = 0.945, .Top = 0.51, .Bottom = 0.61},
    .FrameMargin = 15,
    .FrameFill = clWhite,
    .TitleFontSize = 9,
    .AxisFontSize = 8,
    .MarkerFontSize = 9,
    .MarkerBackground = false,
};

namespace {

const TResponsePatternValues& ValuesFor(const TSurface& surface) {
  return surface.OnPaper() ? ResponsePatternOnPaper : ResponsePatternOnScreen;
}

}  // namespace

// Steps n fifteenths from the left edge, then half a step back to the column's centre: in a plot
// 300 wide a step is about 20, so item 1 lies about 10 from the left and item 15 about 290.
int PatternColumnX(const TSurface& surface, int n) {
  const TPlotBox box = PlotBoxOf(surface, ValuesFor(surface).Plot);
  const float step = SingleStep(box.Right - box.Left, 1.0 / 15);
  return Trunc(box.Left + n * static_cast<double>(step)) - Trunc(step * 0.5);
}

// Level 0 lies on the bottom edge and level 7 on the top one; k is subtracted because y grows
// downwards.
int PatternLevelY(const TSurface& surface, int k) {
  const TPlotBox box = PlotBoxOf(surface, ValuesFor(surface).Plot);
  const float step = SingleStep(box.Bottom - box.Top, 1.0 / 7);
  return Trunc(box.Bottom - k * static_cast<double>(step));
}

int AnswerLevel(char answer) {
  // "N" has to be caught before the subtraction: its code 78 would give level 14, twice the height
  // of the plot.
  if (answer == 'N' || answer == ' ') return 0;
  return static_cast<unsigned char>(answer) - 64;
}

void DrawResponsePattern(const TSurface& surface, const TChartInputs& inputs) {
  const TResponsePatternValues& v = ValuesFor(surface);
  Canvas& c = surface.C;
  const TClientRecord& record = inputs.Record;

  const TPlotBox box = PlotBoxOf(surface, v.Plot);
  const int left = box.Left, right = box.Right, top = box.Top, bottom = box.Bottom;

  c.SetFont("Arial", surface.FontSize(v.AxisFontSize), false);
  c.SetFontColor(clBlack);
  // The axis font must already be set here, since the height of "N" is measured in the current
  // font.
  const int margin = v.FrameMargin ? v.FrameMargin : Trunc(c.TextHeight("N") * 0.6);
  c.SetBrushColor(v.FrameFill);
  c.SetPen(clBlack, 1);
  c.Rectangle(left - 3, top - margin, right + 4, bottom + margin);

  c.SetBrushStyle(TBrushStyle::bsClear);
  c.SetFont("Arial", surface.FontSize(v.TitleFontSize), true);
  const char* const title = "Response Pattern";
  c.TextOut((left + right) / 2 - Trunc(c.TextWidth(title) * 0.5), top - Trunc(c.TextHeight("N") * 1.8), title);

  c.SetFont("Arial", surface.FontSize(v.AxisFontSize), false);
  c.TextOut((left + right) / 2 - Trunc(c.TextWidth("Items") * 0.5), bottom + Trunc(c.TextHeight("X") * 1.5), "Items");
  const char* const itemLabels[3] = {"5", "10", "15"};
  for (int j = 1; j <= 3; ++j) {
    const char* const label = itemLabels[j - 1];
    c.TextOut(PatternColumnX(surface, 5 * j) - Trunc(c.TextWidth(label) * 0.5), bottom + Trunc(c.TextHeight("N") * 0.6),
              label);
  }
  // A letter's index is its level, so "N" labels level 0, in step with AnswerLevel.
  const char levelLetters[] = "NABCDEFG";
  for (int k = 0; k <= 7; ++k) {
    const std::string letter(1, levelLetters[k]);
    c.TextOut(left - c.TextWidth(letter + "  "), PatternLevelY(surface, k) - Trunc(c.TextHeight("N") * 0.5), letter);
  }

  c.SetFontName("Arial");
  c.SetFontSize(surface.FontSize(v.TitleFontSize));
  c.MakeVerticalFont();
  const char* const caption = "Responses";
  // The turned text runs upwards from its starting point, so half its length is added to the
  // middle to centre it.
  c.TextOut(left - c.TextWidth("MMMI"), (top + bottom) / 2 + Trunc(c.TextWidth(caption) * 0.5), caption);

  // Item 14 has no answer to show when the cost item is omitted: the line
  // runs from item 13 straight to item 15.
  const auto shown = [&](int n) { return n != 14 || record.OmitCostItem != 1; };
  const auto point = [&](int n) {
    return TPoint{PatternColumnX(surface, n), PatternLevelY(surface, AnswerLevel(record.Responses[n - 1]))};
  };
  c.SetFont("Arial", surface.FontSize(v.MarkerFontSize), true);
  c.SetPen(clBlack, 1);
  // Item 1 needs no test, as only item 14 can be left out.
  c.MoveTo(point(1).X, point(1).Y);
  for (int n = 2; n <= ItemCount; ++n) {
    if (shown(n)) c.LineTo(point(n).X, point(n).Y);
  }

  // The line is already drawn, so a filled cell in the frame's colour interrupts it behind each
  // letter, while a clear brush lets it show through.
  if (v.MarkerBackground) {
    c.SetBrushColor(v.FrameFill);
  } else {
    c.SetBrushStyle(TBrushStyle::bsClear);
  }
  const int markerDx = Trunc(c.TextWidth("X") * 0.48);
  const int markerDy = Trunc(c.TextHeight("X") * 0.5);
  for (int n = 1; n <= ItemCount; ++n) {
    if (!shown(n)) continue;
    // Reversed items are plotted at their raw level, not flipped; only the red "R" tells them
    // apart.
    const bool reversed = IsReversedItem(n);
    c.SetFontColor(reversed ? clRed : clBlack);
    c.TextOut(point(n).X - markerDx, point(n).Y - markerDy, reversed ? "R" : "X");
  }
  c.SetFontColor(clBlack);
}

void PaintResponsePattern(const TSurface& screen, const TChartInputs& inputs) {
  DrawResponsePattern(screen, inputs);
}
void PrintResponsePattern(const TSurface& paper, const TChartInputs& inputs) {
  DrawResponsePattern(paper, inputs);
}

}  // namespace vorn
