/*
 * Gives radio buttons, check boxes and push buttons a look whose marks, gaps and focus frame all
 * scale with the height of the font. The size, rectangle and metric queries derive from the same
 * two helpers, MarkSide and FocusFrameWidth, so the room reserved for a control matches what is
 * later painted in it; change one and the others must still agree. Painting a radio button or
 * check box goes from drawControl to DrawMarkAndText, which asks subElementRect for the places,
 * has drawPrimitive paint the mark and leaves the label to the base style. No state is kept
 * between calls: everything comes from the option and the widget.
 */
#include "entry/PatientStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace vorn {

namespace {

const QColor DarkBackgroundFocus(255, 255, 0);  // yellow: stands out on navy and beside white text
const QColor Mark(Qt::black);

// The widget's own font wins over the option's. Without a widget the option must not be null.
QFontMetrics MetricsOf(const QStyleOption* option, const QWidget* widget) {
  if (widget) return widget->fontMetrics();
  return option->fontMetrics;
}

// The room left of the mark for the focus frame, and the frame's gap to it.
int FrameRoom(const QFontMetrics& metrics) {
  // The extra pixel is the gap: a font 16 high has a frame of 2 and so a room of 3, one 32 high a
  // frame of 4 and a room of 5.
  return TPatientPageStyle::FocusFrameWidth(metrics) + 1;
}

bool IsMarkMetric(QStyle::PixelMetric metric) {
  return metric == QStyle::PM_ExclusiveIndicatorWidth || metric == QStyle::PM_ExclusiveIndicatorHeight ||
         metric == QStyle::PM_IndicatorWidth || metric == QStyle::PM_IndicatorHeight;
}

// The square in the middle of a rectangle.
QRectF MiddleSquare(const QRect& rect) {
  // Dividing by 2.0 keeps half pixels, so the square is truly centred: a rectangle 21 by 14 gives
  // a side of 14, set in by 3.5 from the left.
  const qreal side = std::min(rect.width(), rect.height());
  return {rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side};
}

// White while it can be chosen; grey while pressed or disabled.
QColor MarkFill(QStyle::State state) {
  // Tested before the pressed state, so a disabled control gets the darker grey whatever else is
  // set.
  if (!(state & QStyle::State_Enabled)) return {200, 200, 200};
  if (state & QStyle::State_Sunken) return {225, 225, 225};
  return Qt::white;
}

}  // namespace

TPatientPageStyle::TPatientPageStyle() = default;

int TPatientPageStyle::MarkSide(const QFontMetrics& metrics) {
  // A font 20 high gives a mark of 20; one 10 high still gets 14.
  return std::max(14, metrics.height());
}

int TPatientPageStyle::FocusFrameWidth(const QFontMetrics& metrics) {
  // Whole-number division: heights up to 23 give 2 pixels, 24 gives 3.
  return std::max(2, metrics.height() / 8);
}

QColor TPatientPageStyle::FocusColour(const QColor& background) {
  // Navy (0, 0, 128) has a lightness of about 0.25 and gets yellow; white, at 1, gets black.
  // Exactly one half counts as light.
  return background.lightnessF() < 0.5 ? DarkBackgroundFocus : Mark;
}

int TPatientPageStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  // With neither option nor widget there is no font to measure, and MetricsOf would follow a null
  // pointer.
  if (!option && !widget) return QProxyStyle::pixelMetric(metric, option, widget);
  if (IsMarkMetric(metric)) return MarkSide(MetricsOf(option, widget));
  if (metric == PM_RadioButtonLabelSpacing || metric == PM_CheckBoxLabelSpacing)
    return MarkSide(MetricsOf(option, widget)) / 3;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect TPatientPageStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
  const QRect rect = QProxyStyle::subElementRect(element, option, widget);
  switch (element) {
    case SE_RadioButtonIndicator:
    case SE_CheckBoxIndicator:
      // The mark moves right without changing size, which leaves the strip at the left edge free
      // for the focus frame.
      return rect.translated(FrameRoom(MetricsOf(option, widget)), 0);
    case SE_RadioButtonContents:
    case SE_CheckBoxContents:
      // Only the left edge moves, by as much as the mark did, so the spacing between mark and text
      // is kept. The text's width shrinks by that amount, which sizeFromContents adds back.
      return rect.adjusted(FrameRoom(MetricsOf(option, widget)), 0, 0, 0);
    case SE_RadioButtonClickRect:
    case SE_CheckBoxClickRect:
      return option->rect;  // the whole answer, text and all, takes a click
    default:
      return rect;
  }
}

QSize TPatientPageStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                          const QWidget* widget) const {
  QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
  if (type != CT_RadioButton && type != CT_CheckBox) return size;
  const QFontMetrics metrics = MetricsOf(option, widget);
  const int room = FrameRoom(metrics);
  // Room on both sides of the contents: a font 20 high has a mark of 20 and a room of 3, so the
  // control is 6 wider than the base style asks and at least 26 high.
  return {size.width() + 2 * room, std::max(size.height(), MarkSide(metrics) + 2 * room)};
}

void TPatientPageStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
  switch (element) {
    case PE_IndicatorRadioButton:
      DrawCircle(option, painter);
      return;
    case PE_IndicatorCheckBox:
      DrawBox(option, painter);
      return;
    case PE_FrameFocusRect:
      return;  // the controls draw their own, thicker frame
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void TPatientPageStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  if (element == CE_RadioButton || element == CE_CheckBox) {
    DrawMarkAndText(element, option, painter, widget);
    return;
  }
  if (element == CE_PushButton) {
    QStyleOptionButton plain;
    if (auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
      plain = *button;
    else
      plain.QStyleOption::operator=(*option);
    // Cleared in the copy only, so the base style draws no focus of its own while the caller's
    // option still tells below whether the frame is due.
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawControl(element, &plain, painter, widget);
    // Inside the button's bevel, on its face.
    if (option->state & State_HasFocus)
      DrawFocusFrame(painter, option->rect.adjusted(2, 2, -2, -2), option->fontMetrics,
                     option->palette.color(QPalette::Button));
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

// A white circle with a black ring; a chosen answer fills six tenths of its width
// with a black dot.
void TPatientPageStyle::DrawCircle(const QStyleOption* option, QPainter* painter) const {
  const QRectF square = MiddleSquare(option->rect);
  const qreal ring = std::max<qreal>(2, square.width() / 12);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(Mark, ring));
  painter->setBrush(MarkFill(option->state));
  // A pen straddles its path, so the circle is drawn in by half the ring to keep the outer edge
  // within the square: a width of 48 gives a ring of 4 and an inset of 2.
  painter->drawEllipse(square.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
  if (option->state & State_On) {
    // With the ring's pen left on, the dot would grow by the pen's width.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Mark);
    painter->drawEllipse(square.center(), 0.3 * square.width(), 0.3 * square.width());
  }
  painter->restore();
}

// A white box with a black border and, when checked, a thick black tick.
void TPatientPageStyle::DrawBox(const QStyleOption* option, QPainter* painter) const {
  const QRectF square = MiddleSquare(option->rect);
  const qreal border = std::max<qreal>(2, square.width() / 12);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(Mark, border, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter->setBrush(MarkFill(option->state));
  painter->drawRect(square.adjusted(border / 2, border / 2, -border / 2, -border / 2));
  if (option->state & State_On) {
    const qreal s = square.width();
    QPainterPath tick;
    // In a square of side 20 at the origin the tick runs from (4.4, 10.4) down to (8.4, 14.4) and
    // up to (15.6, 5.6).
    tick.moveTo(square.left() + 0.22 * s, square.top() + 0.52 * s);
    tick.lineTo(square.left() + 0.42 * s, square.top() + 0.72 * s);
    tick.lineTo(square.left() + 0.78 * s, square.top() + 0.28 * s);
    painter->setPen(QPen(Mark, std::max<qreal>(2, s / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath fills even an open path as if it were closed, so the box's brush would paint the
    // wedge between the tick's arms.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tick);
  }
  painter->restore();
}

// The mark, the text beside it and, with the keyboard focus, a frame round
// both, whether or not the keyboard has been used yet: the patient sees where
// Space will answer.
void TPatientPageStyle::DrawMarkAndText(ControlElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const {
  auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (!button) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  const bool round = element == CE_RadioButton;
  // A copy whose rectangle is narrowed first to the mark, then to the text; the original keeps the
  // whole control's rectangle for the focus frame.
  QStyleOptionButton part = *button;
  part.rect = subElementRect(round ? SE_RadioButtonIndicator : SE_CheckBoxIndicator, button, widget);
  drawPrimitive(round ? PE_IndicatorRadioButton : PE_IndicatorCheckBox, &part, painter, widget);
  part.rect = subElementRect(round ? SE_RadioButtonContents : SE_CheckBoxContents, button, widget);
  QProxyStyle::drawControl(round ? CE_RadioButtonLabel : CE_CheckBoxLabel, &part, painter, widget);
  if (button->state & State_HasFocus)
    DrawFocusFrame(painter, button->rect, button->fontMetrics, button->palette.color(QPalette::Window));
}

void TPatientPageStyle::DrawFocusFrame(QPainter* painter, const QRect& rect, const QFontMetrics& metrics,
                                       const QColor& background) {
  const int width = FocusFrameWidth(metrics);
  const QColor colour = FocusColour(background);
  // Filled bars stay wholly inside the rectangle and leave the painter's pen and brush alone. The
  // corners are painted twice, which does not show because both focus colours are opaque.
  painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), width), colour);
  // QRect's bottom() is the last row inside, hence the 1: with top 0, height 26 and width 2 it is
  // 25, and the bar covers rows 24 and 25. The right-hand bar follows the same rule.
  painter->fillRect(QRect(rect.left(), rect.bottom() - width + 1, rect.width(), width), colour);
  painter->fillRect(QRect(rect.left(), rect.top(), width, rect.height()), colour);
  painter->fillRect(QRect(rect.right() - width + 1, rect.top(), width, rect.height()), colour);
}

}  // namespace vorn
