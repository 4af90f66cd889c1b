/*
 * Tests the drawing rules of the canvas at two levels. RecordingCanvas keeps each primitive with
 * the pen, brush and font in force, so the state rules can be compared as plain values, with text
 * measured by fixed character widths. QtCanvas paints through a QPainter into a QImage, whose
 * pixels are then read back to check edges, fills and text cells. The last tests compare whole
 * drawings, across colours, resolutions and earlier drawing, because stored ink outlives the
 * canvas that made it. A painter has to be ended before its result is read.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <limits>

#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"

namespace vorn {
namespace {

using Kind = TDrawnPrimitive::TKind;

// ---- state rules ----

TEST(CanvasStateTest, ClearBrushIsWhiteAndAColourMakesItSolidAgain) {
  RecordingCanvas canvas;
  // The blue is lost for good: the clear style overwrites the colour with white, so code that
  // wants its old colour back after a clear brush has to set it again.
  canvas.SetBrushColor(clBlue);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  EXPECT_EQ(canvas.Brush(), (TBrush{clWhite, TBrushStyle::bsClear}));
  canvas.SetBrushColor(clGreen);
  EXPECT_EQ(canvas.Brush(), (TBrush{clGreen, TBrushStyle::bsSolid}));
}

TEST(CanvasStateTest, TurnedFontLastsUntilNameSizeOrWeightIsSet) {
  // Each change gets a fresh canvas with a turned bold Arial 9, so that no change sees the effect
  // of another. The lambda returns only whether the font is still turned afterwards.
  const auto turnedThen = [](auto change) {
    RecordingCanvas canvas;
    canvas.SetFont("Arial", 9, true);
    canvas.MakeVerticalFont();
    change(canvas);
    return canvas.Font().Turned;
  };
  EXPECT_TRUE(turnedThen([](Canvas& c) { c.SetFontColor(clRed); }));
  EXPECT_TRUE(turnedThen([](Canvas& c) { c.SetBrushStyle(TBrushStyle::bsClear); }));
  // Even the value it already has builds an upright font again.
  EXPECT_FALSE(turnedThen([](Canvas& c) { c.SetFontName("Arial"); }));
  EXPECT_FALSE(turnedThen([](Canvas& c) { c.SetFontSize(9); }));
  EXPECT_FALSE(turnedThen([](Canvas& c) { c.SetFontBold(true); }));
}

TEST(CanvasStateTest, TurnedFontIsOfNormalWeightButKeepsTheBoldSetting) {
  RecordingCanvas canvas;
  canvas.SetFont("Arial", 20, true);
  const int boldWidth = canvas.TextWidth("Satisfaction");
  // Turning leaves the Bold field set, but DrawnBold() turns false and measuring follows it, so
  // the text becomes narrower. Setting size 20, the size it already has, makes the font upright,
  // and the full bold width returns.
  canvas.MakeVerticalFont();
  EXPECT_TRUE(canvas.Font().Bold);
  EXPECT_FALSE(canvas.Font().DrawnBold());
  EXPECT_LT(canvas.TextWidth("Satisfaction"), boldWidth);
  canvas.SetFontSize(20);
  EXPECT_EQ(canvas.TextWidth("Satisfaction"), boldWidth);
}

TEST(CanvasStateTest, TextOutMovesThePenAndLineToStartsThere) {
  RecordingCanvas canvas;
  canvas.SetFont("Arial", 12, false);  // em 16: characters 8 wide
  // Three characters of 8 move the pen from 10 to 34, while y stays at 20, the y given for the
  // text. The first LineTo starts there without a MoveTo, and the second starts where the first
  // ended.
  canvas.TextOut(10, 20, "abc");
  EXPECT_EQ(canvas.PenPos(), (TPoint{34, 20}));
  canvas.LineTo(50, 60);
  canvas.LineTo(70, 60);
  const auto lines = canvas.OfKind(Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{34, 20}, {50, 60}}));
  EXPECT_EQ(lines[1].Points, (std::vector<TPoint>{{50, 60}, {70, 60}}));
}

TEST(CanvasStateTest, RecordsThePenBrushAndFontInForce) {
  // The argument is the resolution in dots per inch. It scales the font's measures, as the last
  // two checks show, while pen widths and coordinates are recorded as given.
  RecordingCanvas canvas(600);
  canvas.SetPen(clRed, 2, TPenStyle::psDot);
  canvas.SetBrushColor(clSilver);
  canvas.SetFont("Arial", 9, true);
  canvas.Polygon({{0, 0}, {4, 0}, {2, 4}});
  ASSERT_EQ(canvas.Drawn.size(), 1u);
  EXPECT_EQ(canvas.Drawn[0].Pen, (TPen{clRed, 2, TPenStyle::psDot}));
  EXPECT_EQ(canvas.Drawn[0].Brush, (TBrush{clSilver, TBrushStyle::bsSolid}));
  EXPECT_EQ(canvas.Drawn[0].Font.Name, "Arial");
  // 9 points at 600 dpi: em 75, height trunc(86.25), bold characters 45 wide.
  EXPECT_EQ(canvas.TextHeight("X"), 86);
  // Bold characters are 0.6 em wide here: 75 * 0.6 = 45. Regular ones, as in the test above, take
  // half an em.
  EXPECT_EQ(canvas.TextWidth("J"), 45);
}

// ---- drawing conventions ----

TEST(DrawingConventionsTest, TruncTowardZeroAndSaturating) {
  // The cases part truncation from its neighbours: -0.5 gives 0 where rounding down would give -1,
  // and 99.99 gives 99 where rounding would give 100. A plain cast of NaN, infinity or 1e300 to
  // int is undefined in C++, so Trunc must settle those first, as 0 or as the limit with the
  // value's sign.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double In;
    int Out;
  } cases[] = {
      {99.99, 99},
      {-0.5, 0},
      {-99.99, -99},
      {3.53f * 100.0, 352},  // single precision 3.5299999714
      {std::nan(""), 0},
      {inf, CoordinateLimit},
      {-inf, -CoordinateLimit},
      {1e300, CoordinateLimit},
      {3.4e38, CoordinateLimit},
  };
  for (const auto& c : cases) EXPECT_EQ(Trunc(c.In), c.Out) << c.In;
}

// The size does not grow in proportion to the width: for 6, it goes from 10 at 1024 to 21 at 1920,
// more than double for 1.875 times the width. At 630 an 8 stays 8.
TEST(DrawingConventionsTest, ScaledFontSizeFollowsTheWorkAreaWidth) {
  const struct {
    int Width, N, Points;
  } cases[] = {{800, 6, 7},   {800, 8, 10},  {800, 9, 11},  {1024, 6, 10}, {1024, 8, 14},
               {1024, 9, 15}, {1920, 6, 21}, {1920, 8, 28}, {1920, 9, 31}, {630, 8, 8}};
  for (const auto& c : cases) EXPECT_EQ(ScaledFontSize(c.Width, c.N), c.Points) << c.Width << " " << c.N;
}

TEST(DrawingConventionsTest, SurfacesChooseTheirFontSizeRule) {
  RecordingCanvas canvas;
  // The screen surface passes its work area width of 1024 to the scaling rule, so 8 becomes 14 as
  // in the table above. Paper has no such width and returns the size unchanged.
  EXPECT_EQ(ScreenSurface(canvas, 100, 100, 1024).FontSize(8), 14);
  EXPECT_EQ(PaperSurface(canvas, 100, 100).FontSize(8), 8);
}

// ---- real pixels ----

class QtCanvasPixelTest : public ::testing::Test {
 protected:
  QtCanvasPixelTest() : Image(200, 200, QImage::Format_RGB32) {
    Image.fill(Qt::white);
    Painter.begin(&Image);
  }
  QRgb At(int x, int y) {
    // Ending the painter completes the drawing before a pixel is read. It is not begun again, so a
    // test has to do all its drawing before its first At or Inked. The mask drops the alpha byte,
    // so that results compare with the plain colour constants.
    if (Painter.isActive()) Painter.end();
    return Image.pixel(x, y) & 0xFFFFFF;
  }
  // The bounding box of the pixels that are not white, within `area`.
  QRect Inked(QRect area = QRect(0, 0, 200, 200)) {
    if (Painter.isActive()) Painter.end();
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. An area that
    // is all white therefore returns an empty box.
    QRect box;
    // QRect's bottom() and right() are the last row and column inside, hence the <= in both loops.
    // The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if ((Image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return box;
  }

  // Image has to be declared before Painter: members are destroyed in reverse order, so the
  // painter lets go of the image before the image goes.
  QImage Image;
  QPainter Painter;
};

constexpr QRgb Black = 0x000000;
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Blue = 0x0000FF;  // QRgb is 0xRRGGBB

TEST_F(QtCanvasPixelTest, RectangleOutlinesX1ToX2MinusOneAndFillsInside) {
  QtCanvas canvas(Painter);
  canvas.SetPen(clBlack, 1);
  canvas.SetBrushColor(clBlue);
  canvas.Rectangle(10, 20, 30, 40);
  // A QRect made from two points includes both, so columns 10 to 29 and rows 20 to 39 are inked.
  // The outline takes the outermost pixels, which leaves 11 to 28 and 21 to 38 for the fill.
  EXPECT_EQ(Inked(), QRect(QPoint(10, 20), QPoint(29, 39)));
  EXPECT_EQ(At(10, 30), Black);
  EXPECT_EQ(At(29, 30), Black);
  EXPECT_EQ(At(20, 39), Black);
  EXPECT_EQ(At(11, 21), Blue);
  EXPECT_EQ(At(28, 38), Blue);
}

TEST_F(QtCanvasPixelTest, FillRectCoversX1ToX2MinusOneWithoutOutline) {
  QtCanvas canvas(Painter);
  canvas.SetBrushColor(clBlue);
  canvas.FillRect(10, 20, 30, 40);
  EXPECT_EQ(Inked(), QRect(QPoint(10, 20), QPoint(29, 39)));
  // The corner itself has the brush's colour, where Rectangle would have drawn its pen.
  EXPECT_EQ(At(10, 20), Blue);
}

TEST_F(QtCanvasPixelTest, LineToLeavesOutTheEndPoint) {
  QtCanvas canvas(Painter);
  canvas.SetPen(clBlack, 1);
  canvas.MoveTo(10, 10);
  // Inks the 40 pixels from 10 to 49. The pen still moves to 50, so a line continued from there
  // inks that pixel as its own first one.
  canvas.LineTo(50, 10);
  canvas.MoveTo(100, 20);
  canvas.LineTo(100, 60);
  EXPECT_EQ(At(10, 10), Black);
  EXPECT_EQ(At(49, 10), Black);
  EXPECT_EQ(At(50, 10), White);
  EXPECT_EQ(At(100, 59), Black);
  EXPECT_EQ(At(100, 60), White);
}

TEST_F(QtCanvasPixelTest, DottedPenLeavesGaps) {
  QtCanvas canvas(Painter);
  canvas.SetPen(clBlack, 1, TPenStyle::psDot);
  canvas.MoveTo(0, 10);
  canvas.LineTo(100, 10);
  int inked = 0;
  for (int x = 0; x < 100; ++x) inked += At(x, 10) == Black;
  // The bounds are wide because only the presence of both ink and gaps matters, not the exact
  // pattern: a solid line would count 100.
  EXPECT_GT(inked, 20);
  EXPECT_LT(inked, 80);
}

TEST_F(QtCanvasPixelTest, TurnedTextOccupiesXToXPlusHeightAndYMinusWidthToY) {
  QtCanvas canvas(Painter);
  canvas.SetFont("Arial", 20, true);
  canvas.MakeVerticalFont();
  canvas.SetBrushColor(clBlue);  // a solid brush fills the text cell, which shows its extent
  const int width = canvas.TextWidth("Responses");
  const int height = canvas.TextHeight("Responses");
  canvas.TextOut(40, 180, "Responses");
  // The text runs upwards from y, so its measured width becomes the cell's height. The cell covers
  // rows 180 - width to 179 and columns 40 to 40 + height - 1; row 180 stays white.
  EXPECT_EQ(Inked(), QRect(40, 180 - width, height, width));
}

TEST_F(QtCanvasPixelTest, UprightTextCellStartsAtThePointAndAClearBrushLeavesNoBackground) {
  QtCanvas canvas(Painter);
  canvas.SetFont("Arial", 20, false);
  canvas.SetFontColor(clBlack);
  canvas.SetBrushColor(clBlue);
  const int width = canvas.TextWidth("Ag");
  const int height = canvas.TextHeight("Ag");
  canvas.TextOut(10, 10, "Ag");
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  canvas.TextOut(10, 100, "Ag");
  EXPECT_EQ(At(10, 10), Blue);
  EXPECT_EQ(At(10 + width - 1, 10 + height - 1), Blue);
  EXPECT_EQ(At(10 + width, 10), White);
  // Starting at row 90 keeps the first, filled cell out of the box, so that only the second text
  // is measured.
  const QRect clear = Inked(QRect(0, 90, 200, 110));
  EXPECT_FALSE(clear.isEmpty());
  EXPECT_GE(clear.top(), 100);
  EXPECT_LT(clear.bottom(), 100 + height);
  EXPECT_LT(clear.width(), width);  // glyphs only, no cell
}

TEST_F(QtCanvasPixelTest, PolygonFillsUnderTheAlternateRule) {
  QtCanvas canvas(Painter);
  canvas.SetPen(clBlue, 1);
  canvas.SetBrushColor(clBlue);
  // An hourglass: two triangles meeting at (50, 50).
  canvas.Polygon({{30, 30}, {70, 30}, {30, 70}, {70, 70}});
  // The second and fourth edges are the diagonals that cross. These two points lie in the upper
  // and lower triangles; the next two lie left and right of the crossing, where the outline
  // encloses nothing.
  EXPECT_EQ(At(50, 35), Blue);
  EXPECT_EQ(At(50, 65), Blue);
  EXPECT_EQ(At(33, 50), White);
  EXPECT_EQ(At(67, 50), White);
}

TEST_F(QtCanvasPixelTest, RoundRectAsLargeAsItsCornerIsADisc) {
  QtCanvas canvas(Painter);
  canvas.SetPen(clBlack, 1);
  canvas.SetBrushColor(clBlack);
  // The corner ellipse is 40 by 40, as large as the box, so no straight side is left between the
  // corners. The pixel at (21, 21) is about 26 from the centre, well outside the radius of 20.
  canvas.RoundRect(20, 20, 60, 60, 40, 40);
  EXPECT_EQ(At(40, 40), Black);
  EXPECT_EQ(At(40, 20), Black);
  EXPECT_EQ(At(21, 21), White);  // the corner is cut
  const QRect disc = Inked();
  EXPECT_TRUE(QRect(QPoint(20, 20), QPoint(59, 59)).contains(disc));
  EXPECT_GE(disc.width(), 39);
}

TEST_F(QtCanvasPixelTest, WordBreakTextStaysInsideItsRectangle) {
  QtCanvas canvas(Painter);
  canvas.SetFont("Arial", 10, false);
  canvas.SetFontColor(clBlack);
  canvas.TextRectWordBreak(TRect{10, 10, 90, 40}, "one two three four five six seven eight nine ten eleven");
  canvas.TextRectCentredLine(TRect{100, 100, 140, 140}, "a line far wider than its rectangle");
  // Ends at column and row 99, just short of the centred line's rectangle. The right and bottom of
  // a TRect are exclusive, so ink may reach 89 and 39 but not 90 and 40.
  const QRect broken = Inked(QRect(0, 0, 100, 100));
  EXPECT_GE(broken.left(), 10);
  EXPECT_GE(broken.top(), 10);
  EXPECT_LE(broken.right(), 89);
  EXPECT_LE(broken.bottom(), 39);
  EXPECT_GT(broken.height(), canvas.TextHeight("X"));  // more than one line
  // The centred line is cut on both sides, so its ink reaches both edges.
  EXPECT_EQ(Inked(QRect(95, 95, 105, 105)), Inked(QRect(100, 100, 40, 40)));
  // The rectangle's columns are 100 to 139. Two pixels are allowed at each edge, since the cut may
  // fall in a gap between letters.
  EXPECT_LE(Inked(QRect(100, 100, 40, 40)).left(), 102);
  EXPECT_GE(Inked(QRect(100, 100, 40, 40)).right(), 137);
}

TEST(QtCanvasTest, TextIsMeasuredInTheDevicesResolution) {
  QImage screen(10, 10, QImage::Format_RGB32);
  QImage printer(10, 10, QImage::Format_RGB32);
  // Qt keeps an image's resolution in dots per metre, and an inch is 0.0254 metres.
  printer.setDotsPerMeterX(qRound(600 / 0.0254));
  printer.setDotsPerMeterY(qRound(600 / 0.0254));
  QPainter onScreen(&screen);
  QPainter onPrinter(&printer);
  QtCanvas a(onScreen);
  QtCanvas b(onPrinter);
  a.SetFont("Arial", 20, false);
  b.SetFont("Arial", 20, false);
  // Arial (Liberation Sans) at 20 points on 96 dpi: 30 high.
  EXPECT_EQ(a.TextHeight("X"), 30);
  // One screen pixel is 6.25 printer pixels, so measures rounded to whole pixels on screen can
  // differ by about that much once scaled. The width is allowed about twice as much.
  EXPECT_NEAR(b.TextHeight("X"), 30 * 600 / 96, 6);
  EXPECT_NEAR(b.TextWidth("Satisfaction"), a.TextWidth("Satisfaction") * 600 / 96, 12);
}

// On screen texts and shapes are blended in from stored images of their ink;
// a printed page must keep them as text and outlines.
TEST(QtCanvasTest, OnAPrinterTextsAndShapesStayVectors) {
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the canvas, then the painter, then the writer, so the document is
    // finished before its bytes are searched.
    QPdfWriter writer(&pdf);
    QPainter painter(&writer);
    QtCanvas canvas(painter);
    canvas.SetFont("Arial", 9, true);
    canvas.TextOut(100, 100, "Satisfaction");
    canvas.SetBrushColor(clSilver);
    canvas.Polygon({{10, 10}, {200, 10}, {100, 200}});
    canvas.RoundRect(300, 300, 400, 400, 100, 100);
  }
  EXPECT_TRUE(pdf.data().contains("/Font"));
  EXPECT_FALSE(pdf.data().contains("/Subtype /Image"));
}

// The stored images are kept per text, font, colour and resolution: the
// same text in another colour or on another device is drawn afresh.
TEST(QtCanvasTest, AStoredTextImageServesOnlyItsOwnColourAndResolution) {
  const auto render = [](TColor color, int dpi) {
    QImage image(200, 60, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas canvas(painter);
    canvas.SetFont("Arial", 12, false);
    canvas.SetFontColor(color);
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    canvas.TextOut(5, 5, "Norm");
    painter.end();
    return image;
  };
  const QImage black = render(clBlack, 96);
  const QImage red = render(clRed, 96);
  // Rendered again after the red one, so ink found by text and font alone would come back red
  // here.
  EXPECT_EQ(render(clBlack, 96), black);
  EXPECT_NE(red, black);
  EXPECT_EQ(red.pixel(red.width() - 1, 0), qRgb(255, 255, 255));
  bool reddish = false;
  // Looks for a pixel whose red exceeds its green by more than 100. Black and grey have equal
  // channels and cannot pass.
  for (int y = 0; y < red.height(); ++y)
    for (int x = 0; x < red.width(); ++x) reddish = reddish || (qRed(red.pixel(x, y)) > qGreen(red.pixel(x, y)) + 100);
  EXPECT_TRUE(reddish);
  // At twice the resolution the em grows from 16 to 32 pixels, so ink kept for 96 dpi would be
  // visibly too small.
  EXPECT_NE(render(clBlack, 192), black);
}

// Text too large for Qt's glyph cache is filled from outlines that FreeType
// shifts by the sub-pixel offset of the last glyph Qt rendered from the same
// font file; its stored images must follow, wherever the text stands.
TEST(QtCanvasTest, LargeTextLooksAsQtDrawsItWhateverWasDrawnBefore) {
  const TFont large{"Arial", 60, false, clBlack, false};
  const char* text = "Satisfaction 4.25";
  const auto blank = [] {
    QImage image(800, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
  };
  // Size 12 comes twice, after 11 and after 14, so the same small text is also met with a
  // different history before it.
  for (int shiftingSize : {11, 12, 13, 14, 12}) {
    {
      QImage scratch = blank();
      QPainter painter(&scratch);
      // Taken from the large font and only resized, so that both use the same font file. The
      // scratch image is thrown away; the drawing matters for what it leaves behind in the font
      // engine.
      QFont small = QtCanvas::ToQFont(large);
      small.setPixelSize(shiftingSize);
      painter.setFont(small);
      painter.drawText(3, 20, "Sample Wqgy");
    }
    // The second place draws the same text again, so ink kept from the first must also fit
    // elsewhere.
    for (const QPoint at : {QPoint(7, 5), QPoint(20, 100)}) {
      QImage byCanvas = blank();
      {
        QPainter painter(&byCanvas);
        QtCanvas canvas(painter);
        canvas.AssignFont(large);
        canvas.SetBrushStyle(TBrushStyle::bsClear);
        canvas.TextOut(at.x(), at.y(), text);
      }
      QImage byQt = blank();
      {
        QPainter painter(&byQt);
        // The reference needs these hints, smooth text but hard-edged shapes, to match the canvas
        // pixel for pixel.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QFont font = QtCanvas::ToQFont(large);
        painter.setFont(font);
        // drawText takes the baseline and TextOut the top of the text, so the ascent, measured for
        // this image's resolution, is added.
        painter.drawText(at.x(), at.y() + QFontMetrics(font, &byQt).ascent(), text);
      }
      EXPECT_EQ(byCanvas, byQt) << "after text of " << shiftingSize << " pixels, at " << at.x() << ", " << at.y();
    }
  }
}

}  // namespace
}  // namespace vorn
