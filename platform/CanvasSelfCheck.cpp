#include "platform/CanvasSelfCheck.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <utility>

#include "platform/FirstPaintExit.h"
#include "platform/QtCanvas.h"

namespace vorn {
namespace {

// Each probe draws one kind of stored ink as the charts use it, in a small
// image: prefilled white, or painted as the paint box is, its background left
// to the canvas. The stored probes take every path the canvas has, whatever
// the size (the deferred background and the streamed writes otherwise start
// at 4K), so that a small image sees them all.
struct TProbe {
  const char* Kind;
  bool PaintsBackground;
  void (*Draw)(Canvas& c);
};

constexpr TColor Peach = 0xBFD0EF;

void Texts(Canvas& c) {
  c.SetFont("Arial", 9, false);
  c.TextOut(4, 4, "Wxyzwxyz 4.0 Hears Well");
  c.SetFont("Arial", 12, true);
  c.SetFontColor(clRed);
  c.TextOut(4, 22, "6.5 NF PI Cost");
  c.SetFont("Arial", 10, true);
  c.MakeVerticalFont();
  c.SetFontColor(clBlue);
  c.TextOut(210, 130, "Satisfaction");
}

void ProbeText(Canvas& c) {
  c.SetBrushStyle(TBrushStyle::bsClear);  // over pixels the canvas does not know
  Texts(c);
}

void ProbeTextOverColour(Canvas& c) {
  c.SetBrushColor(Peach);
  c.FillRect(0, 0, 200, 110);  // large enough to be a known colour
  c.SetBrushStyle(TBrushStyle::bsClear);
  Texts(c);
  c.SetFont("Arial", 9, false);
  c.SetFontColor(clBlack);
  c.TextOut(4, 120, "Wxyz over the background");
  c.SetBrushColor(clSilver);  // a text cell filled first
  c.TextOut(120, 60, "2.0");
}

void ProbeLargeText(Canvas& c) {
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.SetFont("Arial", 60, false);  // 80 pixels: above the glyph cache's size
  c.TextOut(4, 0, "W4.0");
  c.SetFont("Arial", 54, true);
  c.SetFontColor(clRed);
  c.TextOut(60, 60, "x6");
}

void Shapes(Canvas& c) {
  c.SetPen(clBlack, 1);
  c.SetBrushColor(clRed);
  c.Polygon({{10, 10}, {40, 14}, {22, 44}});
  c.SetBrushColor(clBlue);
  c.RoundRect(50, 10, 80, 40, 30, 30);
  c.RoundRect(90, 10, 130, 40, 10, 10);
  c.SetPen(clGreen, 1, TPenStyle::psDot);
  c.Polyline({{10, 60}, {60, 90}, {110, 62}, {150, 95}});
  c.SetPen(clPurple, 3);
  c.MoveTo(10, 100);
  c.LineTo(120, 84);
}

void ProbeShapes(Canvas& c) {
  Shapes(c);
}

void ProbeShapesOverColour(Canvas& c) {
  c.SetBrushColor(Peach);
  c.FillRect(0, 0, 180, 110);
  Shapes(c);
  c.SetPen(clBlack, 1);
  c.SetBrushColor(clFuchsia);
  c.Polygon({{190, 10}, {230, 20}, {200, 50}});  // over the background
}

void ProbeFillsAndOutlines(Canvas& c) {
  c.SetPen(clBlack, 1);
  c.SetBrushColor(clSkyBlue);
  c.Rectangle(4, 4, 200, 120);
  c.SetBrushColor(clSkyBlue);
  c.FillRect(20, 20, 60, 60);  // its colour within it: nothing to write
  c.SetBrushColor(clWhite);
  c.FillRect(70, 20, 120, 60);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.Rectangle(130, 30, 190, 90);
  c.SetPen(clRed, 1);
  c.Rectangle(140, 100, 141, 118);  // one pixel wide
  c.SetBrushColor(clPaleYellow);
  c.FillRect(205, 4, 236, 136);
}

const TProbe Probes[] = {
    {"text", false, ProbeText},
    {"text over a colour", true, ProbeTextOverColour},
    {"large text", false, ProbeLargeText},
    {"shapes", false, ProbeShapes},
    {"shapes over a colour", true, ProbeShapesOverColour},
    {"fills and outlines", true, ProbeFillsAndOutlines},
};

QImage DrawProbe(const TProbe& probe, QtCanvas::TInk ink) {
  QImage image(240, 140, QImage::Format_RGB32);
  const int dotsPerMetre = qRound(96 / 0.0254);  // the screen's usual resolution
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  // Where the canvas paints the background, every pixel must be painted.
  image.fill(probe.PaintsBackground ? QColor(1, 2, 3) : QColor(Qt::white));
  QPainter painter(&image);
  QtCanvas canvas(painter, {}, ink);
  if (probe.PaintsBackground) canvas.PaintBackground(clWhite);
  probe.Draw(canvas);
  return image;
}

bool SamePixels(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if ((p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> StoredInkDifference() {
  for (const TProbe& probe : Probes) {
    // Large text's edge pixels depend on what FreeType rendered last: the
    // direct probe follows a stored one and the stored one compared follows
    // it, both after the same texts. The second also draws inks made before.
    DrawProbe(probe, QtCanvas::TInk::StoredOnEveryPath);
    const QImage direct = DrawProbe(probe, QtCanvas::TInk::Direct);
    const QImage stored = DrawProbe(probe, QtCanvas::TInk::StoredOnEveryPath);
    if (!SamePixels(stored, direct)) return probe.Kind;
  }
  return std::nullopt;
}

bool CheckStoredInk(const std::function<void(const std::string&)>& log) {
  const std::optional<std::string> kind = StoredInkDifference();
  if (!kind) return true;
  QtCanvas::DrawDirectlyFromNowOn();
  log("vorn: the charts are drawn directly from now on, more slowly: their stored " + *kind +
      " drew other pixels than drawing it directly on this Qt (" + qVersion() + ") and FreeType");
  return false;
}

namespace {

void CheckOnce() {
  static bool checked = false;
  if (std::exchange(checked, true)) return;
  CheckStoredInk([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

}  // namespace

void CheckStoredInkAfterFirstPaint(QWidget* window) {
  QtCanvas::CheckBeforeStoredInk(&CheckOnce);
  AfterFirstPaint(window, &CheckOnce, TAfterPaint::SelfCheck);
}

}  // namespace vorn
