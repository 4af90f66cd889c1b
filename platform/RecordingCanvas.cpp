/*
 * Turns each drawing call into a stored primitive instead of pixels. The drawing methods go
 * through Record, which appends an entry to Drawn with the pen, brush and font of that moment, and
 * then add their own geometry or text. The queries scan Drawn in drawing order, and ReplayOn sends
 * the entries to another canvas through its public calls. Measuring leaves Drawn alone and works
 * from the current font and Dpi, so no device is needed.
 */
#include "platform/RecordingCanvas.h"

namespace vorn {

RecordingCanvas::RecordingCanvas(int dpi, TCanvasState state) : Canvas(std::move(state)), Dpi(dpi) {}

double RecordingCanvas::Em() const {
  return Font().Size * static_cast<double>(Dpi) / 72;
}

// The width of one character is truncated before it is multiplied, so widths add up exactly. At 96
// dpi a 12 point font has an em of 16: a character is 8 wide, or 9 in bold (from 9.6), and ten
// bold ones are 90, not 96.
int RecordingCanvas::TextWidth(std::string_view text) {
  int characters = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) != 0x80) ++characters;  // UTF-8 continuation bytes belong to the character before
  }
  return characters * Trunc(Em() * (Font().DrawnBold() ? 0.6 : 0.5));
}

int RecordingCanvas::TextHeight(std::string_view) {
  return Trunc(Em() * 1.15);
}

// The reference points into Drawn and holds only until the next primitive is appended, so callers
// fill in the entry at once.
TDrawnPrimitive& RecordingCanvas::Record(TDrawnPrimitive::TKind kind) {
  TDrawnPrimitive& drawn = Drawn.emplace_back();
  drawn.Kind = kind;
  drawn.Pen = Pen();
  drawn.Brush = Brush();
  drawn.Font = Font();
  return drawn;
}

void RecordingCanvas::DrawText(int x, int y, std::string_view text) {
  TDrawnPrimitive& drawn = Record(TDrawnPrimitive::TKind::Text);
  drawn.Points = {TPoint{x, y}};
  drawn.Text = std::string(text);
}

void RecordingCanvas::DrawLine(TPoint from, TPoint to) {
  Record(TDrawnPrimitive::TKind::Line).Points = {from, to};
}

void RecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Record(TDrawnPrimitive::TKind::Rectangle).Points = {TPoint{x1, y1}, TPoint{x2, y2}};
}

void RecordingCanvas::FillRect(int x1, int y1, int x2, int y2) {
  Record(TDrawnPrimitive::TKind::FillRect).Points = {TPoint{x1, y1}, TPoint{x2, y2}};
}

void RecordingCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  TDrawnPrimitive& drawn = Record(TDrawnPrimitive::TKind::RoundRect);
  drawn.Points = {TPoint{x1, y1}, TPoint{x2, y2}};
  drawn.Corner = TPoint{w, h};
}

// The points are copied, because the span only borrows the caller's memory while the entry
// outlives the call.
void RecordingCanvas::Polygon(std::span<const TPoint> points) {
  Record(TDrawnPrimitive::TKind::Polygon).Points.assign(points.begin(), points.end());
}

void RecordingCanvas::Polyline(std::span<const TPoint> points) {
  Record(TDrawnPrimitive::TKind::Polyline).Points.assign(points.begin(), points.end());
}

void RecordingCanvas::TextRectWordBreak(const TRect& rect, std::string_view text) {
  TDrawnPrimitive& drawn = Record(TDrawnPrimitive::TKind::TextRectWordBreak);
  drawn.Rect = rect;
  drawn.Text = std::string(text);
}

int RecordingCanvas::WordBreakHeight(int width, std::string_view text) {
  int lines = 0;
  // The test is <= so that empty text, and the empty paragraph after a final line break, still
  // count as a line: "a\n" gives two.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    if (paragraph.ends_with('\r')) paragraph.remove_suffix(1);
    std::string line;
    ++lines;
    for (std::size_t at = 0; at < paragraph.size();) {
      std::size_t blank = paragraph.find(' ', at);
      if (blank == std::string_view::npos) blank = paragraph.size();
      const std::string word(paragraph.substr(at, blank - at));
      // The first word of a line is taken whatever its width, so an overlong word cannot add an
      // empty line before it. With characters 8 wide and a width of 40, "ab cd ef" keeps "ab cd"
      // (exactly 40) and moves "ef" to a second line.
      if (!line.empty() && TextWidth(line + " " + word) > width) {
        ++lines;
        line = word;
      } else {
        line += (line.empty() ? "" : " ") + word;
      }
      at = blank + 1;
    }
    // When no line break was left, end is the text's size, so this steps past it and ends the
    // loop.
    start = end + 1;
  }
  return lines * TextHeight("X");
}

void RecordingCanvas::TextRectCentredLine(const TRect& rect, std::string_view text) {
  TDrawnPrimitive& drawn = Record(TDrawnPrimitive::TKind::TextRectCentredLine);
  drawn.Rect = rect;
  drawn.Text = std::string(text);
}

std::vector<TDrawnPrimitive> RecordingCanvas::OfKind(TDrawnPrimitive::TKind kind) const {
  std::vector<TDrawnPrimitive> result;
  for (const TDrawnPrimitive& drawn : Drawn) {
    if (drawn.Kind == kind) result.push_back(drawn);
  }
  return result;
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> result;
  for (const TDrawnPrimitive& drawn : Drawn) {
    if (drawn.Kind == TDrawnPrimitive::TKind::Text) result.push_back(drawn.Text);
  }
  return result;
}

// The result points into Drawn, so recording more primitives may leave it dangling.
const TDrawnPrimitive* RecordingCanvas::FindText(std::string_view text) const {
  for (const TDrawnPrimitive& drawn : Drawn) {
    if (drawn.Kind == TDrawnPrimitive::TKind::Text && drawn.Text == text) return &drawn;
  }
  return nullptr;
}

namespace {

void ApplyState(const TDrawnPrimitive& drawn, Canvas& target) {
  target.SetPen(drawn.Pen.Color, drawn.Pen.Width, drawn.Pen.Style);
  // A clear brush passes on only its style, any other only its colour.
  if (drawn.Brush.Style == TBrushStyle::bsClear)
    target.SetBrushStyle(TBrushStyle::bsClear);
  else
    target.SetBrushColor(drawn.Brush.Color);
  target.AssignFont(drawn.Font);
}

}  // namespace

// The target must be a different canvas, since replaying onto this one would append to Drawn while
// it is being walked. Afterwards the target keeps the pen, brush and font of the last primitive.
void RecordingCanvas::ReplayOn(Canvas& target) const {
  using TKind = TDrawnPrimitive::TKind;
  for (const TDrawnPrimitive& drawn : Drawn) {
    ApplyState(drawn, target);
    const std::vector<TPoint>& p = drawn.Points;
    switch (drawn.Kind) {
      case TKind::Text:
        target.TextOut(p[0].X, p[0].Y, drawn.Text);
        break;
      case TKind::Line:
        // Both ends were stored, so the line does not depend on where the target's position was
        // left.
        target.MoveTo(p[0].X, p[0].Y);
        target.LineTo(p[1].X, p[1].Y);
        break;
      case TKind::Rectangle:
        target.Rectangle(p[0].X, p[0].Y, p[1].X, p[1].Y);
        break;
      case TKind::FillRect:
        target.FillRect(p[0].X, p[0].Y, p[1].X, p[1].Y);
        break;
      case TKind::RoundRect:
        target.RoundRect(p[0].X, p[0].Y, p[1].X, p[1].Y, drawn.Corner.X, drawn.Corner.Y);
        break;
      case TKind::Polygon:
        target.Polygon(std::span<const TPoint>(p));
        break;
      case TKind::Polyline:
        target.Polyline(std::span<const TPoint>(p));
        break;
      case TKind::TextRectWordBreak:
        target.TextRectWordBreak(drawn.Rect, drawn.Text);
        break;
      case TKind::TextRectCentredLine:
        target.TextRectCentredLine(drawn.Rect, drawn.Text);
        break;
    }
  }
}

}  // namespace vorn
